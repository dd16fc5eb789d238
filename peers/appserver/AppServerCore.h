#pragma once
// The application server's behaviour, independent of the HTTP transport:
// late-bound methods, providers, and the test hooks (call recording, scripted
// login answers, scripted failures).
#include "remote/DataPacket.h"
#include "peers/appserver/PacketWriter.h"
#include "peers/appserver/Providers.h"
#include "peers/appserver/Sqlite.h"

#include <QHash>
#include <chrono>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <mutex>
#include <vector>

struct TPeerSettings {
    QString engine = QStringLiteral("PG");
    QString databaseName;       // shown by clients after login
    QString serverName;         // likewise
    QString version = QStringLiteral("1.0.0.0");
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QStringList classes;        // class identifiers served (registry form)
    int statementBudgetMs = 10000;  // longest a request may keep the database busy
};

// A raised server error that goes back to the client typed.
struct TServerError {
    QString className;
    QString message;
};

class TAppServerPeer {
public:
    TAppServerPeer(sqlite3* db, TPeerSettings settings);

    // Route handlers: a JSON request and the session token it carried in, a
    // JSON answer out. Errors come back as {"error":{"class","message"}}.
    // Every call needs the token of a session that ProgramLogin started,
    // except Set_Appserver and ProgramLogin themselves; a successful login
    // answers its new token in "session".
    QJsonObject HandleCall(const QJsonObject& request, const QByteArray& session);
    // The packet is written when there is no error; with `flush`, its text
    // goes there block by block as the rows are read (see WritePacket) and
    // `packet` gets the rest.
    QJsonObject HandleRecords(const QJsonObject& request, const QByteArray& session, QByteArray* packet,
                              const TPacketFlush& flush = {});
    QJsonObject HandleParams(const QJsonObject& request, const QByteArray& session);
    QJsonObject HandleApply(const QJsonObject& request, const QByteArray& session);
    QJsonObject Identity() const;

    // Test hooks.
    QJsonObject Calls() const;
    void ClearCalls();
    void ScriptLogin(const QString& user, const QVariant& result);  // invalid QVariant: back to the stored answer
    void ScriptRaise(const QString& method, const QString& className, const QString& message);  // empty class: clear

    // The methods, callable directly.
    QVariant Call(const QString& method, QVariantList& args);
    // A provider over the client's command text remembers, per session, the
    // table its last read came from: ApplyUpdates writes that table.
    QByteArray GetRecords(const QString& provider, const std::vector<TParamValue>& params, const QString& commandText,
                          const QByteArray& session = {}, const TPacketFlush& flush = {});
    std::vector<TParamValue> GetParams(const QString& provider, const QString& commandText);
    std::vector<TApplyError> ApplyUpdates(const QString& provider, const TDelta& delta, int maxErrors,
                                          const QByteArray& session = {});

    // Session state the methods keep.
    int CurrentCompany() const { return FCompany; }
    // The user of the session the current request belongs to.
    const QString& SessionUser() const { return FUser; }

private:
    QVariant ProgramLogin(QVariantList& args);
    QVariant EjecutarSQL(QVariantList& args);
    QVariant Generic(QVariantList& args);
    void Record(const QString& method, const QJsonObject& details);
    // The database's progress callback: ends the running statement once the
    // request's budget is spent.
    static int Progress(void* self);
    // Raises the refusal unless the token belongs to a session; the
    // session's user becomes the current one.
    void RequireSession(const QByteArray& session);

    sqlite3* FDb;
    TPeerSettings FSettings;
    mutable std::mutex FLock;
    QJsonArray FCalls;
    QHash<QString, int> FLoginScript;        // upper-case user -> answer
    QHash<QString, TServerError> FRaise;     // upper-case method -> error
    int FCompany = 0;
    QString FProtocol, FServer, FUser;
    QHash<QByteArray, QString> FSessions;  // token -> user
    QHash<QString, QString> FScratchTables;  // session and provider -> table of the last read
    QByteArray FNewSession;                // handed out by the login being answered
    std::chrono::steady_clock::time_point FDeadline = std::chrono::steady_clock::time_point::max();
    friend struct TBudget;
};

// Joins items in the platform's comma-text form: items holding blanks,
// commas, quotes or nothing are double-quoted, inner quotes doubled.
QString CommaText(const QStringList& items);
