/*
 * Wraps the SQLite C interface so that statements are checked while they are compiled, values
 * travel as QVariant and failures become TSqliteError exceptions. TStatement installs Authorize
 * for the compile and leaves a trusted guard behind; after that come Bind, Step and Column, with
 * Reset before a rerun. ExecSql and QueryRows run one statement to its end on top of it.
 * InstallOwnRowView adds SQL functions and a temporary view to a connection, which show users
 * their own PAS_MBOX and NULL in the rows of others.
 */
#include "peers/appserver/Sqlite.h"

#include "peers/appserver/SqlText.h"
#include "core/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// Set while the server itself reads the logged-in user's own password.
bool sReadingOwnRow = false;

struct TGuardState {
    TSqlGuard guard;
    bool writes = false;
    QString violation;
};

// SQLite calls this while compiling a statement, not for each row. The hidden-column tests come
// before the guard test, so they bind Trusted statements too. SQLITE_IGNORE lets the statement
// compile but makes the column read as NULL, whereas SQLITE_DENY makes the compile fail.
int Authorize(void* user, int action, const char* a, const char* b, const char* database, const char*) {
    auto* st = static_cast<TGuardState*>(user);
    if (action == SQLITE_READ && IsSecretColumn(a, b)) return SQLITE_IGNORE;
    // A mailbox password is read only through the view that keeps it to its
    // own user (statements are prepared again under the server's own guard
    // before they run, so the rule holds for every statement alike).
    if (action == SQLITE_READ && !sReadingOwnRow && IsOwnRowColumn(a, b) &&
        !(database && qstricmp(database, "temp") == 0))
        return SQLITE_IGNORE;
    if (st->guard == TSqlGuard::Trusted) {
        if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) st->writes = true;
        return SQLITE_OK;
    }
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (st->guard == TSqlGuard::Dml) {
            // Writes into the database's own tables are never the client's.
            if (a && qstrnicmp(a, "sqlite_", 7) == 0) break;
            st->writes = true;
            return SQLITE_OK;
        }
        break;
    default:
        break;
    }
    // Kept so that the constructor can report this text in place of SQLite's own message.
    if (st->violation.isEmpty()) st->violation = QStringLiteral("Statement not allowed");
    return SQLITE_DENY;
}

void ResultText(sqlite3_context* c, const QVariant& v) {
    if (VarIsClear(v)) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray u = v.toString().toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool IsOwnRowColumn(const char* table, const char* column) {
    return table && column && qstricmp(table, "GN_USUAR") == 0 && qstricmp(column, "PAS_MBOX") == 0;
}

void InstallOwnRowView(sqlite3* db, const QString& (*user)(void*), void* context) {
    struct TSession {
        sqlite3* db;
        const QString& (*user)(void*);
        void* context;
    };
    // Both SQL functions share this object, but only the second registration passes a destructor,
    // so it is freed once. The context pointer is stored as it is and must stay valid while the
    // connection can run these functions.
    auto* session = new TSession{db, user, context};
    // The logged-in user, and that user's own password read by the server itself.
    sqlite3_create_function_v2(
        db, "peer_usuario_sesion", 0, SQLITE_UTF8, session,
        [](sqlite3_context* c, int, sqlite3_value**) {
            const auto* s = static_cast<const TSession*>(sqlite3_user_data(c));
            ResultText(c, s->user(s->context));
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "peer_clave_sesion", 0, SQLITE_UTF8, session,
        [](sqlite3_context* c, int, sqlite3_value**) {
            const auto* s = static_cast<const TSession*>(sqlite3_user_data(c));
            // The flag must be up before QueryRows compiles its SELECT, or Authorize would turn
            // PAS_MBOX into NULL. The catch ensures that it is lowered again after a failure too,
            // and keeps C++ exceptions out of SQLite's C code; the result is then NULL.
            sReadingOwnRow = true;
            std::vector<QVariantList> rows;
            try {
                rows = QueryRows(s->db,
                                        QStringLiteral("SELECT PAS_MBOX FROM main.GN_USUAR WHERE UPPER(COD_USUA) = UPPER(?)"),
                                        {s->user(s->context)});
            } catch (...) {
            }
            sReadingOwnRow = false;
            ResultText(c, rows.empty() ? QVariant() : rows.front().value(0));
        },
        nullptr, nullptr, [](void* p) { delete static_cast<TSession*>(p); });
    QStringList columns;
    for (const QVariantList& row : QueryRows(db, QStringLiteral("SELECT name FROM pragma_table_info('GN_USUAR')"))) {
        const QString name = row.value(0).toString();
        // With columns COD_USUA and PAS_MBOX the list becomes COD_USUA, CASE ... END AS PAS_MBOX.
        // The CASE has no ELSE, so rows of other users give NULL.
        columns << (IsOwnRowColumn("GN_USUAR", name.toUtf8().constData())
                        ? QStringLiteral("CASE WHEN UPPER(COD_USUA) = UPPER(peer_usuario_sesion()) "
                                         "THEN peer_clave_sesion() END AS %1")
                              .arg(name)
                        : name);
    }
    if (columns.isEmpty()) return;
    ExecSql(db, QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT %2 FROM main.GN_USUAR")
                    .arg(QString::fromLatin1(kOwnRowView), columns.join(QStringLiteral(", "))));
}

bool IsSecretColumn(const char* table, const char* column) {
    // Database passwords of the service rows and the DocuWare users' passwords:
    // no client reads them.
    static const struct {
        const char* table;
        const char* column;
    } secrets[] = {{"GN_WEBSE", "BDE_PASS"}, {"GN_ASUDK", "PAS_USDC"}};
    if (!table || !column) return false;
    for (const auto& s : secrets)
        if (qstricmp(table, s.table) == 0 && qstricmp(column, s.column) == 0) return true;
    return false;
}

// Gives ISO order, so stored texts sort by time. Milliseconds appear only when they are not zero:
// 07:08:09 stays as it is, and with 250 ms it becomes 07:08:09.250.
QString StoredDateText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

TStatement::TStatement(sqlite3* db, const QString& sql, TSqlGuard guard) : FDb(db) {
    TGuardState state{guard, false, {}};
    sqlite3_set_authorizer(db, &Authorize, &state);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &FStmt, &tail);
    // Between client statements the connection keeps hiding the secrets, also
    // when SQLite prepares a statement again after a schema change.
    static TGuardState trusted{TSqlGuard::Trusted, false, {}};
    // The first guard points at a local variable, so it has to be replaced before the constructor
    // ends, on the failing paths too. The replacement is static because SQLite keeps the pointer.
    sqlite3_set_authorizer(db, &Authorize, &trusted);
    if (rc != SQLITE_OK) {
        // Message and code are read before sqlite3_finalize, as later calls on the connection can
        // overwrite them.
        const QString msg = state.violation.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : state.violation;
        const int code = sqlite3_extended_errcode(db);
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw TSqliteError(msg, code);
    }
    // Text holding only blanks or comments compiles without error but yields no statement.
    if (!FStmt) throw TSqliteError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
    // SQLite compiles only the first statement and returns the rest as the tail. "SELECT 1; --
    // end" passes, "SELECT 1; SELECT 2" is refused. The destructor does not run when a constructor
    // throws, so the statement is finalized by hand.
    if (guard != TSqlGuard::Trusted && !OnlyBlanksOrComments(tail)) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw TSqliteError(QStringLiteral("Only one statement may be run"), SQLITE_MISUSE);
    }
    FWrites = state.writes;
}

TStatement::~TStatement() { sqlite3_finalize(FStmt); }

// Positions start at 1. Clear values are handled first, so they are stored as NULL and not as
// empty text.
void TStatement::Bind(int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (VarIsClear(v)) {
        rc = sqlite3_bind_null(FStmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(FStmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
            rc = sqlite3_bind_int64(FStmt, index, v.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(FStmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local buffer ends with this
            // block.
            rc = sqlite3_bind_blob64(FStmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime: {
            const QByteArray t = StoredDateText(v).toUtf8();
            rc = sqlite3_bind_text64(FStmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        default: {
            if (v.metaType().id() == QMetaType::QVariantList)
                throw TSqliteError(QStringLiteral("An array cannot be a parameter value"), SQLITE_MISMATCH);
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(FStmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK) throw TSqliteError(QString::fromUtf8(sqlite3_errmsg(FDb)), rc);
}

bool TStatement::Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw TSqliteError(QString::fromUtf8(sqlite3_errmsg(FDb)), sqlite3_extended_errcode(FDb));
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
// again is then NULL.
void TStatement::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

// The type follows the value in the current row, not the column's declaration, so dates written by
// Bind come back as text.
QVariant TStatement::Column(int i) const {
    switch (sqlite3_column_type(FStmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(FStmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(FStmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i)),
                                          sqlite3_column_bytes(FStmt, i)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(FStmt, i);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(FStmt, i)));
    }
    default:
        return Null();
    }
}

// Steps until the statement is done and discards any rows; values[0] goes to the first marker.
void ExecSql(sqlite3* db, const QString& sql, const QVariantList& values) {
    TStatement st(db, sql);
    for (qsizetype i = 0; i < values.size(); ++i) st.Bind(int(i + 1), values[i]);
    while (st.Step()) {
    }
}

// Loads the whole result into memory. No match gives an empty vector, and an error throws without
// partial rows.
std::vector<QVariantList> QueryRows(sqlite3* db, const QString& sql, const QVariantList& values) {
    TStatement st(db, sql);
    for (qsizetype i = 0; i < values.size(); ++i) st.Bind(int(i + 1), values[i]);
    std::vector<QVariantList> rows;
    while (st.Step()) {
        QVariantList r;
        for (int c = 0; c < st.ColumnCount(); ++c) r << st.Column(c);
        rows.push_back(std::move(r));
    }
    return rows;
}
