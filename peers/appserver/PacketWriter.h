#pragma once
// Streams the rows of a prepared query into the JSON data packet the
// connection reads (see platform/remote/PacketJson.h), with field metadata
// taken from the declared column types:
//   VARCHAR(n) ftString n, CHAR(n) ftFixedChar n (values blank padded to n),
//   NVARCHAR(n) ftWideString n, NCHAR(n) ftFixedWideChar n, SMALLINT ftSmallint,
//   INTEGER ftInteger, FLOAT/DOUBLE/REAL/NUMERIC/DECIMAL ftFloat, DATE ftDate,
//   TIME ftTime, DATETIME/TIMESTAMP ftDateTime, TEXT/CLOB ftMemo, NTEXT/NCLOB
//   ftWideMemo, BLOB ftBlob, BOOLEAN ftBoolean.
// Columns without a declared type (expressions) take the kind of their values.
#include "remote/DataPacket.h"
#include "peers/appserver/Sqlite.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

struct TColumnType {
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
};
TColumnType ColumnTypeFromDecl(const QString& declared);

struct TPacketOptions {
    QString mainTable;     // fields of other tables or expressions are read-only
    QStringList keyFields; // empty: the main table's primary key
};

// Writes the packet of every row of `st`: {"fields":[...],"rows":[...]}, or,
// when a column has no declared type, {"rows":[...],"fields":[...]} (its type
// is known once every value was seen). With `flush`, the text written so far
// is handed to it (and the buffer emptied) each time it holds a block's
// worth of whole rows; what is returned is the rest.
using TPacketFlush = std::function<void(QByteArray& text)>;
QByteArray WritePacket(sqlite3* db, TStatement& st, const TPacketOptions& options, const TPacketFlush& flush = {});
constexpr qsizetype kPacketFlushBytes = 256 * 1024;

// Column facts of a table: declared types, NOT NULL and primary key order.
struct TTableColumn {
    QString name;
    QString declared;
    bool notNull = false;
    int pk = 0;
};
std::vector<TTableColumn> TableColumns(sqlite3* db, const QString& table);
