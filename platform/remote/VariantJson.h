#pragma once
// Type-tagged JSON for variants, so every kind survives the wire:
//   Unassigned {"t":"empty"}        Null {"t":"null"}
//   16-bit {"t":"i2","v":n}          32-bit {"t":"i4","v":n}     64-bit {"t":"i8","v":"n"}
//   Boolean {"t":"bool","v":b}       float {"t":"f8","v":x} (non-finite: "nan", "inf", "-inf")
//   string {"t":"str","v":"..."}     bytes {"t":"bytes","v":"<base64>"}
//   date {"t":"date","v":"yyyy-MM-dd"}   time {"t":"time","v":"HH:mm:ss.zzz"}
//   date and time {"t":"datetime","v":"yyyy-MM-ddTHH:mm:ss.zzz[Z|±hh:mm]"}
//   array {"t":"array","v":[...]} (nested arrays allowed)
#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>
#include <QVariantList>

// Raises EConvertError for a kind that has no tag (maps, objects...).
QJsonValue VariantToJson(const QVariant& v);
// Raises EConvertError for malformed input.
QVariant JsonToVariant(const QJsonValue& j);

QJsonArray VariantListToJson(const QVariantList& list);
QVariantList JsonToVariantList(const QJsonValue& j);  // a JSON array of tagged values

// Text forms shared with the data packets.
QString DateTimeToWire(const QDateTime& dt);
QDateTime DateTimeFromWire(const QString& s);  // also accepts "yyyy-MM-dd HH:mm:ss[.zzz]"; invalid when unreadable
