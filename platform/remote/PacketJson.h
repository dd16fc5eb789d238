#pragma once
// JSON forms of the data packet, parameters, deltas and apply errors as they
// travel between the connection and the application server.
//
// Packet: {"fields":[{"name","type","size","required","key","readOnly"}...],
//          "rows":[[cell,...],...]}
// A cell is JSON null for a null value, otherwise the plain JSON form of its
// field's type (strings, numbers, true/false, dates as "yyyy-MM-dd", times as
// "HH:mm:ss.zzz", date-times as "yyyy-MM-ddTHH:mm:ss.zzz", blobs in base64),
// or a tagged variant (see VariantJson.h) for anything else.
#include "remote/DataPacket.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>
#include <vector>

QJsonObject FieldMetaToJson(const TFieldMeta& f);
TFieldMeta FieldMetaFromJson(const QJsonObject& o);
QJsonArray FieldsToJson(const std::vector<TFieldMeta>& fields);
std::vector<TFieldMeta> FieldsFromJson(const QJsonValue& v);

QJsonValue CellToJson(const QVariant& value, TFieldType type);
QVariant CellFromJson(const QJsonValue& cell, TFieldType type);  // raises EConvertError

QByteArray PacketToJson(const TDataPacket& p);
TDataPacket PacketFromJson(const QByteArray& json);  // raises EConvertError
TDataPacket PacketFromJson(const QJsonObject& o);

// Reads a packet while its text arrives. With the fields first, each whole
// row becomes values as soon as its text is in, and the text read is let go;
// any other text (rows first, an error answer) is kept whole and read at the
// end. Append raises EConvertError on a malformed row, Finish on a malformed
// or unfinished packet.
class TPacketStream {
public:
    TPacketStream();
    ~TPacketStream();
    TPacketStream(const TPacketStream&) = delete;
    TPacketStream& operator=(const TPacketStream&) = delete;
    void Append(const char* data, qsizetype size);
    // Whether the text is kept whole so far; Text() is then all of it.
    bool Whole() const;
    const QByteArray& Text() const;
    TDataPacket Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

QJsonArray ParamsToJson(const std::vector<TParamValue>& params);
std::vector<TParamValue> ParamsFromJson(const QJsonValue& v);

QJsonObject DeltaToJson(const TDelta& d);
TDelta DeltaFromJson(const QJsonObject& o);

QJsonArray ApplyErrorsToJson(const std::vector<TApplyError>& errors);
std::vector<TApplyError> ApplyErrorsFromJson(const QJsonValue& v);
