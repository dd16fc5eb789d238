#pragma once
// An application server for the transfer tests: forwards to a real server
// (the peer) when it has one, records what the module sends, and can answer
// late-bound calls or fail provider reads as a test scripts it.
#include "core/Exceptions.h"
#include "remote/RemoteServer.h"

#include <QString>
#include <QVariantList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class TRecordingServer : public IAppServer {
public:
    explicit TRecordingServer(IAppServer* inner = nullptr) : FInner(inner) {}

    struct TCall {
        QString method;
        QVariantList args;  // as sent
    };
    struct TRead {
        QString provider;
        std::vector<TParamValue> params;
        QString commandText;
    };
    std::vector<TCall> Calls;
    std::vector<TRead> Reads;

    // Answers of the next late-bound calls (an error message throws instead).
    struct TAnswer {
        QVariant result;
        QString error;
    };
    std::deque<TAnswer> Answers;
    // Provider reads for which this answers true fail with a database error.
    std::function<bool(const TRead&)> FailRead;

    QVariant Call(const QString& method, QVariantList& args) override {
        Calls.push_back({method, args});
        if (!Answers.empty()) {
            const TAnswer a = Answers.front();
            Answers.pop_front();
            if (!a.error.isEmpty()) throw Exception(a.error);
            return a.result;
        }
        if (FInner) return FInner->Call(method, args);
        return 0;
    }

    TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                           const QString& commandText) override {
        const TRead r{provider, params, commandText};
        Reads.push_back(r);
        if (FailRead && FailRead(r)) throw EDatabaseError(QStringLiteral("Error de lectura simulado"));
        if (!FInner) throw EDatabaseError(QStringLiteral("Sin servidor"));
        return FInner->GetRecords(provider, params, commandText);
    }

    std::vector<TApplyError> ApplyUpdates(const QString& provider, const TDelta& delta, int maxErrors) override {
        if (!FInner) throw EDatabaseError(QStringLiteral("Sin servidor"));
        return FInner->ApplyUpdates(provider, delta, maxErrors);
    }

    std::vector<TParamValue> GetParams(const QString& provider, const QString& commandText) override {
        return FInner ? FInner->GetParams(provider, commandText) : std::vector<TParamValue>{};
    }

    // The reads of one provider, in order.
    std::vector<TRead> ReadsOf(const QString& provider) const {
        std::vector<TRead> out;
        for (const TRead& r : Reads)
            if (r.provider.compare(provider, Qt::CaseInsensitive) == 0) out.push_back(r);
        return out;
    }

private:
    IAppServer* FInner;
};
