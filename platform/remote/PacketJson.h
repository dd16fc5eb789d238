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

QJsonArray ParamsToJson(const std::vector<TParamValue>& params);
std::vector<TParamValue> ParamsFromJson(const QJsonValue& v);

QJsonObject DeltaToJson(const TDelta& d);
TDelta DeltaFromJson(const QJsonObject& o);

QJsonArray ApplyErrorsToJson(const std::vector<TApplyError>& errors);
std::vector<TApplyError> ApplyErrorsFromJson(const QJsonValue& v);
