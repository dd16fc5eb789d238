#pragma once
// Test fixture for the SOAP peers: starts store_peer, integration_peer and
// translation_peer from VESTREL_BIN_DIR on free loopback ports, over one
// fresh database in a temporary folder, and stops them on destruction.
// Scripting and the request records go through each peer's admin endpoint.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class TSoapPeer {
public:
    // Starts VESTREL_BIN_DIR/<program> with args and waits for portLines
    // "PORT n" lines. Started() is false when it did not come up.
    TSoapPeer(const QString& program, const QStringList& args, int portLines = 1);
    ~TSoapPeer();
    TSoapPeer(const TSoapPeer&) = delete;
    TSoapPeer& operator=(const TSoapPeer&) = delete;

    bool Started() const { return !FPorts.empty(); }
    int Port(int i = 0) const { return FPorts.at(size_t(i)); }
    QString Url(const QString& path, int i = 0) const;

    // Scripts an operation (see peers/soap/SoapPeer.h for the modes).
    void Script(const QString& op, const QString& mode, int code = 0, const QString& text = QString(), int delayMs = 0);
    void Reset();
    QJsonArray Records() const;
    // The last record of an operation (empty when none).
    QJsonObject LastRecord(const QString& op) const;
    // The header elements of a record as "NAME=text" strings, in order.
    static QStringList HeaderOf(const QJsonObject& record);

private:
    QProcess FProcess;
    std::vector<int> FPorts;
};

class TSoapPeers {
public:
    // Starts the peers named (any of "store", "integration", "translation"),
    // on `dbFile` when given (e.g. the application server's), else on a
    // fresh database of their own.
    explicit TSoapPeers(const QStringList& which = {"store", "integration", "translation"}, const QString& dbFile = {});
    QString DbFile() const { return FDbFile; }

    QString StoreUrl() const;       // http://127.0.0.1:<p>/SMTOMServiceManager.svc
    QString ManagerUrl() const;     // manager port, manager path
    QString ControllerUrl() const;  // controller port, controller path
    QString TranslationUrl() const; // http://127.0.0.1:<p>/SKWsQuilm.svc/soap

    std::unique_ptr<TSoapPeer> Store;
    std::unique_ptr<TSoapPeer> Integration;  // port 0 manager, port 1 controller
    std::unique_ptr<TSoapPeer> Translation;

private:
    QTemporaryDir FDir;
    QString FDbFile;
};

// A translation service that answers one dictionary for every language and
// program: the "texto" and "campo" sections from (original, translation)
// pairs.
class TTranslationPeer {
public:
    using TPairs = QList<QPair<QString, QString>>;
    explicit TTranslationPeer(const TPairs& texto, const TPairs& campo = {});
    bool Started() const { return FPeer && FPeer->Started(); }
    QString Url() const;  // http://127.0.0.1:<p>/SKWsQuilm.svc/soap
    QString Dictionary() const { return FDictionary; }
    TSoapPeer& Peer() { return *FPeer; }

private:
    QTemporaryDir FDir;
    QString FDictionary;
    std::unique_ptr<TSoapPeer> FPeer;
};
