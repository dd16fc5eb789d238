/*
 * Rethrows a caught exception inside a local try, so that its type decides the message and the
 * outcome flag that the clients report.
 */
#include "services/ClientSupport.h"

#include "core/Exceptions.h"
#include "soap/SoapErrors.h"

namespace ServiceClients {

QString CaughtMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return x.Message();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler must stay ahead of the general
        // one to be reached.
        return QStringLiteral("Out of memory");
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool CaughtOutcomeUnknown(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const ESOAPOutcomeUnknown&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString NotAvailableText() { return QStringLiteral("Operación no disponible"); }

}  // namespace ServiceClients
