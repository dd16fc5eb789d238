#pragma once
// The host session a form under test runs in: the globals the host program
// sets before it loads the module, the sibling libraries' call log, and the
// resets between tests. Header-only, so that it builds with the client
// library of the test that includes it.
#include "core/Application.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <vector>

class THostSession {
public:
    // A fresh session, sibling libraries and application, the sibling
    // libraries logging into logFile, and the host's globals for user ADMIN
    // (session "1D") on `servidor` through DCOM, with the server's identity.
    void Begin(const QString& logFile, const QString& servidor = QStringLiteral("127.0.0.1")) {
        FLog = logFile;
        qputenv("VESTREL_SIBLING_LOG", FLog.toUtf8());
        ResetSessionState();
        ResetSiblingLibraries();
        Application.Reset();
        gStProtocolo = QStringLiteral("DCOM");
        gStServidor = servidor;
        gStUsuarioHost = QStringLiteral("ADMIN");
        gStSesionHost = QStringLiteral("1D");
        gStServerGUID = ServerIdentity::kGUID;
        gStServerName = ServerIdentity::kName;
        gStServerGUIDNet = ServerIdentity::kGUIDNet;
        gStServerNameNet = ServerIdentity::kNameNet;
        gStPublicKeyToken = ServerIdentity::kPublicKeyToken;
    }

    // Undoes Begin once the forms are gone.
    void End() {
        ResetSiblingLibraries();
        Application.Reset();
        ResetSessionState();
        qunsetenv("VESTREL_SIBLING_LOG");
    }

    QString LogFile() const { return FLog; }

    // The lines of the sibling libraries' call log, in order; only those of
    // `call` when given.
    std::vector<QJsonObject> SiblingCalls(const QString& call = QString()) const {
        std::vector<QJsonObject> r;
        QFile f(FLog);
        if (!f.open(QIODevice::ReadOnly)) return r;
        for (const QByteArray& l : f.readAll().split('\n')) {
            if (l.trimmed().isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(l).object();
            if (call.isEmpty() || o[QStringLiteral("call")].toString() == call) r.push_back(o);
        }
        return r;
    }

    // The errors handed to the error library.
    std::vector<QJsonObject> ErrorsShown() const { return SiblingCalls(QStringLiteral("PGnMostrarError")); }

private:
    QString FLog;
};
