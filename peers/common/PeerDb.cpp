/*
 * Opens the SQLite file through Qt's driver and does the setup through the sqlite3 handle beneath
 * it, so Qt queries and C calls work on one connection and in one transaction. OpenPeerDatabase
 * prepares the connection first, then, when the file holds no table, runs the schema, the seed and
 * the attachment fill as a unit. Failures are raised as std::runtime_error with the database's
 * text.
 */
#include "peers/common/PeerDb.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace {

sqlite3* Handle(QSqlDatabase& db) {
    // The variant holds the pointer itself, so data() is the address of a sqlite3*; the type name
    // is checked before that cast. The Qt connection keeps ownership: callers must not close the
    // handle.
    QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("not an SQLite connection");
    sqlite3* h = *static_cast<sqlite3* const*>(v.data());
    if (!h) throw std::runtime_error("SQLite connection is not open");
    return h;
}

// CONCAT(a, b, ...): the arguments' texts joined; NULL counts as empty text,
// as the suite's other engines do.
void ConcatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
        const unsigned char* t = sqlite3_value_text(argv[i]);
        // The byte count is asked for after the text, because the conversion to text can change
        // it. CONCAT('A', NULL, 12) gives "A12".
        int n = sqlite3_value_bytes(argv[i]);
        if (t) out.append(reinterpret_cast<const char*>(t), size_t(n));
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, since out is gone on return.
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void Exec(sqlite3* h, const QString& script) {
    char* err = nullptr;
    QByteArray utf8 = script.toUtf8();
    if (sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before the buffer SQLite allocated for it is freed.
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

bool HasTables(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")) && q.next() &&
           q.value(0).toInt() > 0;
}

void FillAttachmentContents(QSqlDatabase& db) {
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SELECT f.COD_EMPR, f.RAD_CONT, f.ADJ_CONT, a.ADJ_NOMB FROM GN_ADJFI f "
                                   "JOIN GN_ADJUN a ON a.COD_EMPR = f.COD_EMPR AND a.RAD_CONT = f.RAD_CONT "
                                   "AND a.ADJ_CONT = f.ADJ_CONT")))
        throw std::runtime_error(names.lastError().text().toStdString());
    struct Row { QVariant e, r, a; QString name; };
    // The rows are read completely first, so no UPDATE runs while the SELECT is still walking the
    // same table.
    std::vector<Row> rows;
    while (names.next()) rows.push_back({names.value(0), names.value(1), names.value(2), names.value(3).toString()});
    QSqlQuery up(db);
    up.prepare(QStringLiteral("UPDATE GN_ADJFI SET ADJ_FILE = ? WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"));
    for (const Row& r : rows) {
        // Values bind by position, so this order must follow the question marks in the UPDATE.
        up.addBindValue(PeerSamplePdf(r.name));
        up.addBindValue(r.e);
        up.addBindValue(r.r);
        up.addBindValue(r.a);
        if (!up.exec()) throw std::runtime_error(up.lastError().text().toStdString());
    }
}

}  // namespace

void PreparePeerConnection(QSqlDatabase& db) {
    sqlite3* h = Handle(db);
    // -1 accepts any number of arguments. The function belongs to this connection alone; another
    // one needs its own call.
    if (sqlite3_create_function(h, "CONCAT", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ConcatFunction,
                                nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
    Exec(h, QStringLiteral("PRAGMA case_sensitive_like = ON;"));
    // A lock held by another connection is waited for up to 5 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(h, 5000);
}

// No transaction is opened here: statements before the failing one stay applied unless the script
// brackets itself.
void RunPeerScript(QSqlDatabase& db, const QString& script) { Exec(Handle(db), script); }

QSqlDatabase OpenPeerDatabase(const QString& file, const QString& connName) {
    if (QSqlDatabase::contains(connName)) QSqlDatabase::removeDatabase(connName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
    db.setDatabaseName(file);
    if (!db.open()) throw std::runtime_error(("cannot open database " + file + ": " + db.lastError().text()).toStdString());
    PreparePeerConnection(db);
    if (!HasTables(db)) {
        sqlite3* h = Handle(db);
        // SQLite can roll back table creation too, so a failed script leaves no tables and the
        // next open starts the creation again.
        Exec(h, QStringLiteral("BEGIN;"));
        try {
            Exec(h, PeerSchemaSql());
            Exec(h, PeerSeedSql());
            FillAttachmentContents(db);
            Exec(h, QStringLiteral("COMMIT;"));
        } catch (...) {
            // The result is ignored on purpose: Exec could throw here and hide the first error.
            sqlite3_exec(h, "ROLLBACK;", nullptr, nullptr, nullptr);
            throw;
        }
    }
    return db;
}

QByteArray PeerSamplePdf(const QString& title) {
    // Only printable ASCII goes into the content stream; parentheses and
    // backslashes are escaped as PDF strings require.
    QByteArray text;
    for (QChar c : title) {
        // Any other character becomes '?', so "Año" is shown as "A?o".
        char ch = (c.unicode() >= 32 && c.unicode() < 127) ? char(c.unicode()) : '?';
        if (ch == '(' || ch == ')' || ch == '\\') text += '\\';
        text += ch;
    }
    QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET\n";
    // Position decides the object number: index 0 is object 1, and references such as "4 0 R" rely
    // on this order.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Byte offset of each object for the table below; the first is 9, the length of the header
        // line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding and the space before the newline: 9
    // becomes "0000000009 00000 n ".
    for (qsizetype off : offsets) pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
