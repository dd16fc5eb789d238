#pragma once
// Test fixture: a private configuration root and a running application-server
// peer (appserver_peer from $VESTREL_BIN_DIR) on a free loopback port, with a
// fresh database made from the suite's schema and seed data.
//
//   TAppServerPeerProcess peer;            // starts it; VESTREL_ROOT now points at peer.Root()
//   TDCOMConnection c; c.SetServerName("KVestrel.KVestrelDmr"); c.Open();
//   peer.Calls();                           // what the server received
//
// Once started, the fixture logs in as the module does (user ADMIN, company 1):
// every connection of the test process to the peer carries that session.
// The destructor stops the peer and restores VESTREL_ROOT.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class TAppServerPeerProcess {
public:
    // `templateDb`: a database file to copy instead of creating a new one.
    // `extraArgs`: further command-line switches (e.g. {"--engine", "ORA"}).
    explicit TAppServerPeerProcess(const QString& templateDb = {}, const QStringList& extraArgs = {});
    ~TAppServerPeerProcess();
    TAppServerPeerProcess(const TAppServerPeerProcess&) = delete;
    TAppServerPeerProcess& operator=(const TAppServerPeerProcess&) = delete;

    bool Started() const { return FPort > 0; }
    QString Error() const { return FError; }
    int Port() const { return FPort; }
    QString BaseUrl() const;
    QString Root() const { return FRoot.path(); }
    QString DbFile() const { return FDbFile; }

    // Logs in again (a fresh session for the process), the calls cleared.
    void Login();

    // Test hooks of the peer.
    // Calls in arrival order: {"method", "args"} for late-bound methods (the
    // login's opaque values masked as "***"), {"method":"GetRecords", "provider",
    // "commandText", "params"}, {"method":"ApplyUpdates", "provider", "delta", "maxErrors"}.
    QJsonArray Calls();
    QJsonArray CallsOf(const QString& method);  // only those of one method (case-insensitive)
    void ClearCalls();
    void ScriptLogin(const QString& user, int result);
    void ClearLoginScript(const QString& user);
    void ScriptRaise(const QString& method, const QString& exceptionClass, const QString& message);
    void ClearRaise(const QString& method);

    // Direct access to the peer's database file (set-up and checks).
    void ExecSql(const QString& sql, const QVariantList& values = {});
    QVariantList QueryRow(const QString& sql, const QVariantList& values = {});  // first row, empty when none
    QVariant QueryValue(const QString& sql, const QVariantList& values = {});

    // A raw request to the peer: answer body as JSON (empty object on failure).
    QJsonObject Post(const QString& route, const QJsonObject& body);
    QJsonObject Get(const QString& route);

private:
    QByteArray Http(const QByteArray& method, const QString& route, const QByteArray& body);
    QSqlDatabase Db();

    QTemporaryDir FRoot;
    QString FDbFile;
    QString FConnName;
    std::unique_ptr<QProcess> FProcess;
    int FPort = 0;
    QString FError;
    QByteArray FOldRoot;
    bool FHadOldRoot = false;
};
