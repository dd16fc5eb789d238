#pragma once
// An in-process application server for the ancestor's tests: answers the
// scratch provider from canned packets chosen by command text, and Generic
// from a scripted answer; records what it was asked.
#include "remote/RemoteServer.h"
#include "core/Exceptions.h"
#include <QMap>
#include <functional>

class TFakeServer : public IAppServer {
public:
    struct TOpen {
        QString provider, commandText;
        std::vector<TParamValue> params;
    };
    // command text -> packet (missing: an empty packet with no fields)
    QMap<QString, TDataPacket> packets;
    std::vector<TOpen> opens;
    // Generic: the request seen, and what to answer.
    QVariantList lastArgs;
    QVariant genericResult = 0;
    QVariant genericAnswer;
    std::function<void()> genericThrows;
    int calls = 0;

    QVariant Call(const QString& method, QVariantList& args) override {
        ++calls;
        if (method != "Generic") throw Exception("unexpected method " + method);
        lastArgs = args;
        if (genericThrows) genericThrows();
        if (args.size() > 1) args[1] = genericAnswer;
        return genericResult;
    }
    TDataPacket GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                           const QString& commandText) override {
        opens.push_back({provider, commandText, params});
        return packets.value(commandText);
    }
    std::vector<TApplyError> ApplyUpdates(const QString&, const TDelta&, int) override { return {}; }
};

inline TDataPacket Packet(const QString& column, TFieldType type, const QVariantList& values) {
    TDataPacket p;
    p.fields.push_back({column, type, type == TFieldType::ftString ? 200 : 0});
    for (const QVariant& v : values) p.rows.push_back({v});
    return p;
}

#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }
