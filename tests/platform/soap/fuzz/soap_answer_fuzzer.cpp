// Feeds arbitrary bytes to the answer reader as the body of an HTTP 200 and
// of an HTTP 500 answer. Any exception of the SOAP layer is a fine outcome;
// a crash, a hang, a leak or another exception type is not.
#include "soap/SoapEnvelope.h"
#include "soap/SoapErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    for (long status : {200L, 500L}) {
        Soap::THttpAnswer answer{status, "text/xml; charset=utf-8", body};
        try {
            const Soap::TSoapNode n = Soap::ReadSoapResponse(answer, QStringLiteral("GetInterfaceInstalledOnServer"));
            (void)n.Child(u"GetInterfaceInstalledOnServerResult");
        } catch (const ESOAPHTTPException&) {
        } catch (const ERemotableException&) {
        }
    }
    return 0;
}
