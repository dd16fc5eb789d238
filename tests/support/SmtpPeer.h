#pragma once
// Test fixture: the loopback mail server (peers/smtp/smtp_peer.py under the
// system's /usr/bin/python3 with aiosmtpd) with a plain, a STARTTLS and an
// implicit-TLS listener on free ports, and a CA plus a server certificate
// for 127.0.0.1/localhost made with openssl for this fixture alone.
//
//   TSmtpPeerProcess mail;                // starts it
//   account.port = mail.StartTlsPort();  settings.caFile = mail.CaFile();
//   mail.Messages();                      // what it accepted, oldest first
//
// AUTH (over TLS, and on the open listener) accepts User()/Password();
// recipients starting with "refused" are refused. The server ends with the fixture, or by itself.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TSmtpPeerProcess {
public:
    TSmtpPeerProcess();
    ~TSmtpPeerProcess();
    TSmtpPeerProcess(const TSmtpPeerProcess&) = delete;
    TSmtpPeerProcess& operator=(const TSmtpPeerProcess&) = delete;

    bool Started() const { return FImplicit > 0; }
    QString Error() const { return FError; }
    quint16 PlainPort() const { return FPlain; }
    quint16 StartTlsPort() const { return FStartTls; }
    quint16 ImplicitPort() const { return FImplicit; }
    // Plain listeners: one that offers AUTH without TLS and SMTPUTF8, one
    // that reads the message and never answers it.
    quint16 OpenPort() const { return FOpen; }
    quint16 SilentPort() const { return FSilent; }
    QString CaFile() const { return FDir.filePath(QStringLiteral("certs/ca.pem")); }
    QString Folder() const { return FDir.path(); }
    static QString User() { return QStringLiteral("alertas@vestrel.test"); }
    static QString Password() { return QStringLiteral("clave-de-prueba"); }

    // Each accepted message: {"listener", "tls", "login", "mail_from",
    // "rcpt_tos", "data" (raw, base64), "parsed": {"subject", "from", "to",
    // "headers", "text", "text_charset", "attachments": [{"filename",
    // "content_type", "data" (base64)}]}}.
    QList<QJsonObject> Messages() const;
    // The raw data of a message as sent.
    static QByteArray Raw(const QJsonObject& message);

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    quint16 FPlain = 0, FStartTls = 0, FImplicit = 0, FOpen = 0, FSilent = 0;
    QString FError;
};
