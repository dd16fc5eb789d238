#pragma once
// An in-process application server for tests: records every method call and
// provider read, and answers through handlers the test sets.
#include "remote/RemoteServer.h"

#include <QString>
#include <functional>
#include <ostream>
#include <vector>

struct TLecturaProveedor {
    QString provider;
    std::vector<TParamValue> params;
    QString commandText;
};

class TFakeAppServer : public IAppServer {
public:
    std::vector<std::pair<QString, QVariantList>> calls;  // method and the arguments as sent
    std::vector<TLecturaProveedor> reads;
    std::function<QVariant(const QString& method, QVariantList& args)> onCall;
    std::function<TDataPacket(const TLecturaProveedor&)> onGetRecords;

    QVariant Call(const QString& method, QVariantList& args) override {
        calls.emplace_back(method, args);
        return onCall ? onCall(method, args) : QVariant(0);
    }
    TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                           const QString& commandText) override {
        reads.push_back({provider, params, commandText});
        return onGetRecords ? onGetRecords(reads.back()) : TDataPacket{};
    }
    std::vector<TApplyError> ApplyUpdates(const QString&, const TDelta&, int) override { return {}; }

    QStringList Methods() const {
        QStringList m;
        for (const auto& c : calls) m << c.first;
        return m;
    }
};

// A packet with the given columns and no rows.
inline TDataPacket PacketOf(std::vector<TFieldMeta> fields, std::vector<QVariantList> rows = {}) {
    TDataPacket p;
    p.fields = std::move(fields);
    p.rows = std::move(rows);
    return p;
}

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
