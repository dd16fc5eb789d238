#pragma once
// The application server as the client sees it: late-bound methods called by
// name with every argument by reference, and named providers.
#include "remote/DataPacket.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class IAppServer {
public:
    virtual ~IAppServer() = default;

    // A late-bound method: `args` are passed by reference and come back with
    // what the server wrote into them. Raises Exception on a transport failure,
    // or the server's exception class (EDatabaseError...) with its message.
    virtual QVariant Call(const QString& method, QVariantList& args) = 0;

    // Opens a provider: its named parameters, and the client's command text
    // where the provider accepts one (empty otherwise).
    virtual TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                                   const QString& commandText) = 0;

    // Applies a delta; returns the rejected rows (at most maxErrors+1 are
    // tried past the first error when maxErrors >= 0; -1 = no limit).
    virtual std::vector<TApplyError> ApplyUpdates(const QString& provider, const TDelta& delta,
                                                  int maxErrors) = 0;

    // The provider's parameter definitions (names in order of appearance and
    // their types; ftUnknown when the provider does not declare one). For a
    // provider that takes the client's command text, the parameters of that text.
    virtual std::vector<TParamValue> GetParams(const QString& provider, const QString& commandText) {
        (void)provider;
        (void)commandText;
        return {};
    }
};
