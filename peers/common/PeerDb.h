#pragma once
// The peers' shared SQLite database: opened (and, when the file is new,
// created with the suite's schema and the demo/test data) for one connection.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// Opens `file` under the connection name `connName` (replacing a connection of
// that name). A missing or empty file is created with schema.sql and seed.sql.
// The connection has CONCAT(...) registered and case-sensitive LIKE switched on.
// Raises std::runtime_error when the file cannot be opened or created.
QSqlDatabase OpenPeerDatabase(const QString& file, const QString& connName);

// Registers CONCAT and sets the LIKE mode on an already open SQLite connection.
void PreparePeerConnection(QSqlDatabase& db);

// A small, valid one-page PDF document showing `title`.
QByteArray PeerSamplePdf(const QString& title);

// The schema and the seed script the database is created from.
QString PeerSchemaSql();
QString PeerSeedSql();

// Runs a script of ';'-separated statements (no ';' inside literals). Raises
// std::runtime_error with the database's text on the first failure.
void RunPeerScript(QSqlDatabase& db, const QString& script);
