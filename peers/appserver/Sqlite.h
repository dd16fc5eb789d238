#pragma once
// Thin helpers over the sqlite3 C interface for the application-server peer.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

// A failure the database reported: its text and extended error code.
struct TSqliteError : std::runtime_error {
    TSqliteError(const QString& message, int code) : std::runtime_error(message.toStdString()), text(message), code(code) {}
    QString text;
    int code;
};

// What statements prepared while an authorizer is installed may do.
enum class TSqlGuard {
    Trusted,     // the server's own statements: everything, secrets hidden
    SelectOnly,  // client text: one read-only query
    Dml,         // client text: one INSERT, UPDATE or DELETE
};

class TStatement {
public:
    TStatement(sqlite3* db, const QString& sql, TSqlGuard guard = TSqlGuard::Trusted);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    sqlite3_stmt* Handle() const { return FStmt; }
    int ParamCount() const { return sqlite3_bind_parameter_count(FStmt); }
    void Bind(int index, const QVariant& value);  // 1-based
    bool Step();                                   // true while a row is there
    void Reset();
    int ColumnCount() const { return sqlite3_column_count(FStmt); }
    QVariant Column(int i) const;  // storage class value: qlonglong, double, QString, QByteArray, Null()
    // Whether the statement wrote (INSERT/UPDATE/DELETE) anything at prepare time.
    bool WroteTable() const { return FWrites; }

private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
    bool FWrites = false;
};

// Runs one of the server's own statements with positional values.
void ExecSql(sqlite3* db, const QString& sql, const QVariantList& values = {});
std::vector<QVariantList> QueryRows(sqlite3* db, const QString& sql, const QVariantList& values = {});

// Columns that never leave the server: read as NULL by every statement.
bool IsSecretColumn(const char* table, const char* column);

// Columns that leave the server only in the row of the user logged in on it
// (GN_USUAR.PAS_MBOX). InstallOwnRowView puts a temporary view of that name
// in front of the table: it shows such a column in the row whose COD_USUA is
// `user(context)` and NULL in every other; a client's read of the table's
// own column gives NULL.
inline constexpr const char* kOwnRowView = "GN_USUAR";
bool IsOwnRowColumn(const char* table, const char* column);
void InstallOwnRowView(sqlite3* db, const QString& (*user)(void*), void* context);

// The value's text form as the database stores it (dates "yyyy-MM-dd",
// date-times "yyyy-MM-dd HH:mm:ss[.zzz]", times "HH:mm:ss[.zzz]").
QString StoredDateText(const QVariant& v);
