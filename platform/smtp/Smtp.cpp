#include "smtp/Smtp.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

using TStage = ESmtpError::TStage;

long EnvMs(const char* name, long def) {
    bool ok = false;
    const long v = qEnvironmentVariable(name).toLong(&ok);
    return ok && v > 0 ? v : def;
}

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control; }

// Header text on one line: CR, LF and every other control character become
// blanks, so nothing a user typed can start a header of its own.
QString OneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (IsControl(c)) c = QLatin1Char(' ');
    return out;
}

bool IsPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// UTF-16 units of the character at i (2 for a surrogate pair).
qsizetype CharLen(const QString& t, qsizetype i) { return t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1; }

// RFC 2047 encoded words ("=?UTF-8?B?...?="), one per folded line, each
// short enough to follow a header name. Words break after a blank where the
// text has one (readers that keep the folding blank between two words then
// show the text as well), else between whole characters.
QByteArray EncodedWords(const QString& text) {
    constexpr qsizetype kMaxBytes = 39;   // 52 base64 characters
    QList<QByteArray> chunks{QByteArray()};
    QByteArray piece;   // the text since the last blank
    auto place = [&](const QByteArray& p) {
        if (chunks.last().size() + p.size() <= kMaxBytes) {
            chunks.last() += p;
            return;
        }
        // Too long for a word of its own: split between characters.
        if (!chunks.last().isEmpty()) chunks.append(QByteArray());
        const QString t = QString::fromUtf8(p);
        for (qsizetype i = 0, n = 0; i < t.size(); i += n) {
            n = CharLen(t, i);
            const QByteArray ch = t.mid(i, n).toUtf8();
            if (chunks.last().size() + ch.size() > kMaxBytes) chunks.append(QByteArray());
            chunks.last() += ch;
        }
    };
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        n = CharLen(text, i);
        piece += text.mid(i, n).toUtf8();
        if (text.at(i) == QLatin1Char(' ')) {
            place(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty()) place(piece);
    QByteArray out;
    for (const QByteArray& chunk : chunks) {
        if (chunk.isEmpty()) continue;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    }
    return out;
}

// Plain ASCII header text folded before blanks so that no line passes 78
// characters (the header name's `used` characters included); empty when a
// single word is too long to fold.
QByteArray FoldedAscii(const QString& text, int used) {
    QByteArray out;
    int col = used;
    const QList<QByteArray> words = text.toLatin1().split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& w = words.at(i);
        if (w.size() > 70) return {};
        if (i > 0) {
            if (col + 1 + w.size() > 78) {
                out += "\r\n";
                col = 0;
            }
            out += ' ';
            ++col;
        }
        out += w;
        col += int(w.size());
    }
    return out;
}

// Unstructured header text (the subject): plain ASCII as it is, folded,
// anything else (or what only looks encoded) as encoded words.
QByteArray HeaderText(const QString& text, int used) {
    const QString line = OneLine(text);
    if (IsPrintableAscii(line) && !line.contains(QLatin1String("=?"))) {
        const QByteArray folded = FoldedAscii(line, used);
        if (!folded.isEmpty() || line.isEmpty()) return folded;
    }
    return EncodedWords(line);
}

// A display name: plain ASCII as an atom run or a quoted string, anything
// else as encoded words.
QByteArray DisplayName(const QString& name) {
    const QString line = OneLine(name).trimmed();
    if (line.isEmpty()) return {};
    if (!IsPrintableAscii(line) || line.contains(QLatin1String("=?")) || line.size() > 60) return EncodedWords(line);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool plain = true;
    for (QChar c : line)
        if (specials.contains(c)) plain = false;
    if (plain) return line.toLatin1();
    QByteArray q = "\"";
    for (QChar c : line) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) q += '\\';
        q += char(c.unicode());
    }
    return q + '"';
}

// A MIME parameter (file names): quoted ASCII, or RFC 2231 UTF-8 for the rest.
QByteArray MimeParam(const char* key, const QString& value) {
    const QString v = OneLine(value);
    if (IsPrintableAscii(v)) {
        QByteArray q;
        for (QChar c : v) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) q += '\\';
            q += char(c.unicode());
        }
        return QByteArray(key) + "=\"" + q + '"';
    }
    return QByteArray(key) + "*=UTF-8''" + v.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

// Quoted-printable (RFC 2045) of UTF-8 text with CRLF line ends.
QByteArray QuotedPrintable(const QString& text) {
    QString norm = text;
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QByteArray> lines = norm.toUtf8().split('\n');
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QByteArray& line = lines.at(li);
        int col = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto b = static_cast<unsigned char>(line.at(i));
            const bool last = i + 1 == line.size();
            QByteArray piece;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !last)) piece = QByteArray(1, char(b));
            else piece = QByteArray{"="} + hex[b >> 4] + hex[b & 15];
            if (col + piece.size() > 75) {
                out += "=\r\n";
                col = 0;
            }
            out += piece;
            col += int(piece.size());
        }
        if (li + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 38 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
}

QString FilePart(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')),
                                   std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))));
    return path.mid(cut + 1);
}

void CheckAddress(const QString& address, const char* role) {
    if (!SmtpAddressValid(address))
        throw ESmtpError(QStringLiteral("Invalid %1 address \"%2\"")
                             .arg(QLatin1String(role), OneLine(address)),
                         TStage::Send);
}

// --- libcurl -------------------------------------------------------------

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TUpload {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t n, void* user) {
    auto* u = static_cast<TUpload*>(user);
    const qsizetype room = qsizetype(size * n);
    const qsizetype len = std::min(room, u->data->size() - u->pos);
    if (len > 0) memcpy(buffer, u->data->constData() + u->pos, size_t(len));
    u->pos += len;
    return size_t(len);
}

// Adds the extra CA file to the certificates libcurl already trusts (the
// system's store), so both are accepted.
CURLcode AddExtraCa(CURL*, void* sslCtx, void* user) {
    const auto* file = static_cast<const QByteArray*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store || X509_STORE_load_file(store, file->constData()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

TStage StageOf(CURLcode rc, CURL* h) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_URL_MALFORMAT:
        return TStage::Connect;
    case CURLE_LOGIN_DENIED:
        return TStage::Send;
    default: {
        // No answer from the server at all: it never got as far as a greeting.
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code == 0 ? TStage::Connect : TStage::Send;
    }
    }
}

QByteArray EnvelopeAddress(const QString& address) { return "<" + address.trimmed().toUtf8() + ">"; }

// The server's side of the dialogue, as libcurl hands over each reply line
// (never what the client sends: the login stays out of it). It stops the
// dialogue before the login when the password would travel unencrypted, and
// before the envelope when an address needs SMTPUTF8 that the server does
// not offer.
struct TDialogue {
    bool loginInClear = false;   // a login is due and the connection stays unencrypted
    int ehloToCheck = 1;         // which EHLO reply is the last before the login and the envelope
    QString utf8Address;         // the first address with non-ASCII characters (empty: none)

    QList<QByteArray> lines;   // the reply being read
    int lastCode = 0;
    QByteArray lastReply;      // the last complete reply, its lines joined with blanks
    int ehloSeen = 0;
    bool afterGreeting = false;   // the previous reply was a 220 (greeting or STARTTLS)
    std::optional<ESmtpError> stop;

    // False stops the dialogue (libcurl then ends with a write error).
    bool Line(const QByteArray& raw) {
        QByteArray line = raw;
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines.append(line);
        if (line.size() > 3 && line.at(3) == '-') return true;   // more lines follow
        const QList<QByteArray> reply = std::exchange(lines, {});
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        // The answer to the closing QUIT says nothing about how the send went.
        if (ok && code == 221) return true;
        lastCode = ok ? code : -1;
        lastReply.clear();
        for (const QByteArray& l : reply) lastReply += (lastReply.isEmpty() ? "" : " ") + l.trimmed();
        const bool ehlo = afterGreeting && lastCode == 250;
        afterGreeting = lastCode == 220;
        if (ehlo && ++ehloSeen == ehloToCheck) return Capabilities(reply);
        return true;
    }

    bool Capabilities(const QList<QByteArray>& reply) {
        bool auth = false, utf8 = false;
        for (qsizetype i = 1; i < reply.size(); ++i) {
            const QByteArray cap = reply.at(i).mid(4).trimmed().toUpper();
            if (cap.startsWith("AUTH ") || cap.startsWith("AUTH=")) auth = true;
            if (cap == "SMTPUTF8") utf8 = true;
        }
        if (loginInClear && auth) {
            stop = ESmtpError(QStringLiteral("The mail server offers its login without TLS; the password is only "
                                             "sent over TLS (implicit TLS or STARTTLS)"),
                              TStage::Insecure);
            return false;
        }
        if (!utf8Address.isEmpty() && !utf8) {
            stop = ESmtpError(QStringLiteral("The mail server does not take addresses with non-ASCII characters "
                                             "(it offers no SMTPUTF8): \"%1\"")
                                  .arg(utf8Address),
                              TStage::Send);
            return false;
        }
        return true;
    }
};

size_t ReplyLine(char* buffer, size_t size, size_t n, void* user) {
    auto* d = static_cast<TDialogue*>(user);
    return d->Line(QByteArray(buffer, qsizetype(size * n))) ? size * n : 0;
}

// The whole-send bound, in every phase of the dialogue (libcurl's own
// time-out does not cover the wait for the reply to the data).
struct TDeadline {
    QElapsedTimer clock;
    long limitMs = 0;
    bool expired = false;
};

int CheckDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* d = static_cast<TDeadline*>(user);
    if (d->clock.elapsed() < d->limitMs) return 0;
    d->expired = true;
    return 1;
}

}  // namespace

TSmtpSettings SmtpSettings() {
    TSmtpSettings s;
    s.connectTimeoutMs = EnvMs("VESTREL_SMTP_CONNECT_TIMEOUT_MS", s.connectTimeoutMs);
    s.totalTimeoutMs = EnvMs("VESTREL_SMTP_TIMEOUT_MS", s.totalTimeoutMs);
    s.caFile = qEnvironmentVariable("VESTREL_SMTP_CA_FILE");
    return s;
}

bool SmtpAddressValid(const QString& address) {
    const QString a = address.trimmed();
    if (a.count(QLatin1Char('@')) != 1) return false;
    for (QChar c : a)
        if (IsControl(c) || c == QLatin1Char('<') || c == QLatin1Char('>')) return false;
    return true;
}

QByteArray SmtpBuildMessage(const TSmtpMessage& m, const QList<TSmtpPart>& files) {
    CheckAddress(m.fromAddress, "sender");
    if (m.to.isEmpty()) throw ESmtpError(QStringLiteral("The message has no recipient"), TStage::Send);
    for (const QString& r : m.to) CheckAddress(r, "recipient");

    QByteArray h;
    h += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    const QByteArray name = DisplayName(m.fromName);
    // The address goes on a line of its own after a long or encoded name.
    const QByteArray from = EnvelopeAddress(m.fromAddress);
    const qsizetype lastLine = name.size() - name.lastIndexOf('\n') - 1;
    h += "From: " + (name.isEmpty() ? QByteArray() : name + (lastLine + from.size() > 68 ? "\r\n " : " ")) + from + "\r\n";
    QByteArray to;
    for (const QString& r : m.to) to += (to.isEmpty() ? "" : ",\r\n ") + EnvelopeAddress(r);
    h += "To: " + to + "\r\n";
    h += "Subject: " + HeaderText(m.subject, 9) + "\r\n";
    const QString domain = m.fromAddress.trimmed().section(QLatin1Char('@'), 1);
    h += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         QUrl::toAce(domain) + ">\r\n";
    h += "X-Priority: " + QByteArray::number(std::clamp(m.priority, 1, 5)) + "\r\n";
    h += "MIME-Version: 1.0\r\n";

    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n";
    const QByteArray text = QuotedPrintable(m.body) + "\r\n";
    if (files.isEmpty()) return h + textHeaders + "\r\n" + text;

    // "=_" never occurs in quoted-printable or base64 text.
    const QByteArray boundary = "=_part_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    h += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    h += "This is a multi-part message in MIME format.\r\n";
    h += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;
    QMimeDatabase mimes;
    for (const TSmtpPart& f : files) {
        const QByteArray type = mimes.mimeTypeForFile(f.name, QMimeDatabase::MatchExtension).name().toLatin1();
        h += "--" + boundary + "\r\n";
        h += "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type) + ";\r\n " +
             MimeParam("name", f.name) + "\r\n";
        h += "Content-Transfer-Encoding: base64\r\n";
        h += "Content-Disposition: attachment;\r\n " + MimeParam("filename", f.name) + "\r\n\r\n";
        h += Base64Lines(f.data);
    }
    h += "--" + boundary + "--\r\n";
    return h;
}

void SmtpSend(const TSmtpAccount& account, const TSmtpMessage& message) { SmtpSend(account, message, SmtpSettings()); }

void SmtpSend(const TSmtpAccount& a, const TSmtpMessage& m, const TSmtpSettings& s) {
    const QString host = a.host.trimmed();
    if (host.isEmpty()) throw ESmtpError(QStringLiteral("No mail server is set"), TStage::Account);
    for (QChar c : host)
        if (IsControl(c) || c.isSpace() || QStringLiteral("/@?#[]\\").contains(c))
            throw ESmtpError(QStringLiteral("Invalid mail server name \"%1\"").arg(OneLine(host)), TStage::Account);
    if (a.port == 0) throw ESmtpError(QStringLiteral("No port is set for the mail server %1").arg(host), TStage::Account);
    if (a.tls != TSmtpTls::None && !s.caFile.isEmpty() && !QFileInfo(s.caFile).isReadable())
        throw ESmtpError(QStringLiteral("The trusted-CA file %1 cannot be read").arg(s.caFile), TStage::Account);

    // Every attachment is read before connecting: a missing file sends nothing.
    QList<TSmtpPart> files;
    for (const TSmtpAttachment& at : m.attachments) {
        QFile f(at.path);
        if (!QFileInfo(at.path).isFile() || !f.open(QIODevice::ReadOnly))
            throw ESmtpError(QStringLiteral("The attached file %1 cannot be read").arg(OneLine(at.path)), TStage::Send);
        files.append({at.name.trimmed().isEmpty() ? FilePart(at.path) : at.name.trimmed(), f.readAll()});
    }
    const QByteArray data = SmtpBuildMessage(m, files);

    GlobalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    if (!h) throw ESmtpError(QStringLiteral("Cannot create a mail session"), TStage::Connect);
    CURL* c = h.get();
    const QString hostPart = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(a.tls == TSmtpTls::Implicit ? QLatin1String("smtps") : QLatin1String("smtp"),
                                    hostPart)
                               .arg(a.port)
                               .toUtf8();
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_USE_SSL, a.tls == TSmtpTls::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(s.caFile);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caFile);
    }
    // A login needs an account; without one the message goes without login.
    const bool login = a.authenticate && !a.username.isEmpty();
    const QByteArray user = a.username.toUtf8();
    QByteArray pass = a.password.toUtf8();
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    }
    TDialogue dialogue;
    dialogue.loginInClear = login && a.tls == TSmtpTls::None;
    dialogue.ehloToCheck = a.tls == TSmtpTls::StartTls ? 2 : 1;
    for (const QString& address : QStringList{m.fromAddress} + m.to)
        if (dialogue.utf8Address.isEmpty() && !IsPrintableAscii(address.trimmed()))
            dialogue.utf8Address = OneLine(address.trimmed());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &ReplyLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &dialogue);
    TDeadline deadline;
    deadline.limitMs = s.totalTimeoutMs;
    deadline.clock.start();
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckDeadline);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &deadline);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, std::max(1L, (s.totalTimeoutMs + 999) / 1000));
    const QByteArray from = EnvelopeAddress(m.fromAddress);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpts(nullptr, &curl_slist_free_all);
    for (const QString& r : m.to) {
        const QByteArray to = EnvelopeAddress(r);
        rcpts.reset(curl_slist_append(rcpts.release(), to.constData()));
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpts.get());
    TUpload upload{&data};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));

    const CURLcode rc = curl_easy_perform(c);
    // The password leaves memory with the session.
    curl_easy_setopt(c, CURLOPT_PASSWORD, nullptr);
    pass.fill('\0');
    if (rc == CURLE_OK) return;
    const QString where = QStringLiteral("Mail server %1 port %2: ").arg(host).arg(a.port);
    if (dialogue.stop) throw ESmtpError(where + dialogue.stop->Message(), dialogue.stop->Stage());
    const TStage stage = StageOf(rc, c);
    if (deadline.expired || rc == CURLE_OPERATION_TIMEDOUT)
        throw ESmtpError(where + QStringLiteral("no answer within %1 ms").arg(s.totalTimeoutMs), stage);
    // A refusal says why in the server's own reply.
    if (dialogue.lastCode >= 400 || dialogue.lastCode < 0)
        throw ESmtpError(where + OneLine(QString::fromUtf8(dialogue.lastReply)), stage);
    const QString reason = QString::fromUtf8(curl_easy_strerror(rc));
    const QString detail = QString::fromUtf8(errbuf).trimmed();
    throw ESmtpError(where + (detail.isEmpty() || detail == reason ? reason
                                                                   : reason + QStringLiteral(" (") + detail +
                                                                         QStringLiteral(")")),
                     stage);
}
