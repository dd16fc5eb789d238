#pragma once
// The mail client: one message per call, over SMTP (libcurl), in plain text,
// with implicit TLS (smtps) or with STARTTLS (required, never opportunistic).
// Server certificates are always verified against the system's store plus
// the extra CA file of the settings. Nothing is ever written to a log; the
// password goes only to the server, and only over TLS. A login is made when
// the account asks for one, has a user name and the server offers it; a
// server that offers none gets the message without login. Addresses with
// non-ASCII characters travel with SMTPUTF8, for a server that offers it.
//
// Settings (environment, read on every send):
//   VESTREL_SMTP_CONNECT_TIMEOUT_MS  connection time-out (default 15000)
//   VESTREL_SMTP_TIMEOUT_MS          whole-send time-out, every phase of the
//                                    dialogue included (default 120000)
//   VESTREL_SMTP_CA_FILE             a PEM file of further trusted CAs (default none)
#include "core/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class TSmtpTls { None, Implicit, StartTls };

struct TSmtpAccount {
    QString host;
    quint16 port = 0;
    TSmtpTls tls = TSmtpTls::None;
    bool authenticate = false;
    QString username;
    QString password;
};

struct TSmtpAttachment {
    QString path;   // read when the message is sent
    QString name;   // the name the recipient sees; empty: the file name of `path`
};

struct TSmtpMessage {
    QString fromName, fromAddress;
    QStringList to;
    QString subject;
    QString body;
    int priority = 3;   // 1 (highest) .. 5 (lowest), 3 normal
    QList<TSmtpAttachment> attachments;
};

struct TSmtpSettings {
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 120000;
    QString caFile;   // extra trusted CAs (PEM), beside the system's store
};

// The settings as the environment gives them (defaults for what is unset or invalid).
TSmtpSettings SmtpSettings();

// A failed send. Stage() tells where it failed:
//   Account  the account cannot be used as given (no server, port 0, an
//            unreadable CA file); nothing was tried;
//   Insecure the server offers its login on a connection without TLS: the
//            dialogue stopped before the login, nothing was sent;
//   Connect  the server could not be reached, or its greeting, STARTTLS, the
//            TLS handshake or its certificate failed;
//   Send     the message was refused: a bad address or an unreadable
//            attachment (found before connecting), an address with non-ASCII
//            characters for a server without SMTPUTF8 (found before the
//            envelope is sent), or the server refused the login, the sender,
//            a recipient or the data.
// A refusal's text holds the server's reply (code and text). The text never
// holds the password.
class ESmtpError : public Exception {
public:
    enum class TStage { Account, Insecure, Connect, Send };
    explicit ESmtpError(QString message = {}, TStage stage = TStage::Send)
        : Exception(std::move(message)), FStage(stage) {}
    TStage Stage() const { return FStage; }
    QString ClassName() const override { return QStringLiteral("ESmtpError"); }
    Exception* Clone() const override { return new ESmtpError(*this); }
    [[noreturn]] void Raise() const override { throw *this; }

private:
    TStage FStage;
};

// Sends one message; raises ESmtpError when it is not accepted.
void SmtpSend(const TSmtpAccount& account, const TSmtpMessage& message);
void SmtpSend(const TSmtpAccount& account, const TSmtpMessage& message, const TSmtpSettings& settings);

// The message as it goes on the wire (headers, MIME parts, CRLF line ends),
// built from attachment contents already read. Raises ESmtpError (Send) on
// a bad address. Exposed for the tests of the message layout.
struct TSmtpPart {
    QString name;
    QByteArray data;
};
QByteArray SmtpBuildMessage(const TSmtpMessage& message, const QList<TSmtpPart>& files);

// True when `address` may travel in an envelope or header: exactly one "@",
// no control character, no "<" or ">".
bool SmtpAddressValid(const QString& address);
