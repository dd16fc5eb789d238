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

struct TColumnType {
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
};
TColumnType ColumnTypeFromDecl(const QString& declared);

struct TPacketOptions {
    QString mainTable;     // fields of other tables or expressions are read-only
    QStringList keyFields; // empty: the main table's primary key
};

// Writes {"rows":[...],"fields":[...]} for every row of `st`.
QByteArray WritePacket(sqlite3* db, TStatement& st, const TPacketOptions& options);

// Column facts of a table: declared types, NOT NULL and primary key order.
struct TTableColumn {
    QString name;
    QString declared;
    bool notNull = false;
    int pk = 0;
};
std::vector<TTableColumn> TableColumns(sqlite3* db, const QString& table);
