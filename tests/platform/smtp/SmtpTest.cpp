#include "smtp/Smtp.h"
#include "tests/support/SmtpPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TStage = ESmtpError::TStage;

class SmtpTest : public ::testing::Test {
protected:
    // The peer is started once and shared, so every test of the suite sees the messages of those
    // before it.
    static void SetUpTestSuite() { Peer = std::make_unique<TSmtpPeerProcess>(); }
    static void TearDownTestSuite() { Peer.reset(); }

    // The ASSERTs stop a test before its body runs when the peer or the temporary directory is not
    // usable. Settings is a member of the per-test fixture object, so changes made by one test do
    // not reach the next.
    void SetUp() override {
        ASSERT_TRUE(Peer->Started()) << Peer->Error().toStdString();
        ASSERT_TRUE(Files.isValid());
        Settings.caFile = Peer->CaFile();
        Settings.connectTimeoutMs = 5000;
        Settings.totalTimeoutMs = 20000;
        // Must come after the Started check. NewMessages skips this many entries, which hides what
        // earlier tests delivered.
        Before = Peer->Messages().size();
    }

    // Builds an account the peer should accept. Each TLS mode has its own listener, so the port
    // follows from `tls`; a test that wants a mismatch overwrites the port afterwards. The
    // credentials are filled in even when `authenticate` is false.
    TSmtpAccount Account(TSmtpTls tls, bool authenticate) const {
        TSmtpAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.tls = tls;
        a.port = tls == TSmtpTls::None ? Peer->PlainPort()
                 : tls == TSmtpTls::StartTls ? Peer->StartTlsPort() : Peer->ImplicitPort();
        a.authenticate = authenticate;
        a.username = TSmtpPeerProcess::User();
        a.password = TSmtpPeerProcess::Password();
        return a;
    }

    // A minimal valid message with non-ASCII text in the sender's name and the subject. Tests copy
    // it and change just the field they are about.
    static TSmtpMessage Message() {
        TSmtpMessage m;
        m.fromName = QStringLiteral("Ana Pérez");
        m.fromAddress = QStringLiteral("ana@vestrel.test");
        m.to = {QStringLiteral("luis@vestrel.test")};
        m.subject = QStringLiteral("Revisión de contrato");
        m.body = QStringLiteral("\r\nPrioridad: Alta\r\n");
        return m;
    }

    // The file lives in the fixture's temporary directory and is removed with it. The QFile closes
    // on return, which flushes the data before SmtpSend reads the path.
    QString WriteFile(const QString& name, const QByteArray& data) const {
        const QString path = Files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // What the server accepted since the test began.
    QList<QJsonObject> NewMessages() const { return Peer->Messages().mid(Before); }

    // Sends and expects a refusal at `stage`; the text is checked for the password.
    ESmtpError SendFails(const TSmtpAccount& a, const TSmtpMessage& m, TStage stage) const {
        try {
            SmtpSend(a, m, Settings);
        } catch (const ESmtpError& e) {
            EXPECT_EQ(int(e.Stage()), int(stage)) << e.Message().toStdString();
            // Runs for every expected failure, so no error text checked through here may quote the
            // peer's password. A test that uses another password has to check for that one itself.
            EXPECT_FALSE(e.Message().contains(TSmtpPeerProcess::Password())) << e.Message().toStdString();
            EXPECT_EQ(e.ClassName(), QStringLiteral("ESmtpError"));
            return e;
        }
        // ADD_FAILURE records the failure and goes on, as ASSERT macros cannot be used in a
        // function that returns a value. The caller then gets a default ESmtpError, and its own
        // checks may fail as well.
        ADD_FAILURE() << "the send succeeded";
        return ESmtpError();
    }

    static inline std::unique_ptr<TSmtpPeerProcess> Peer;
    QTemporaryDir Files;
    TSmtpSettings Settings;
    // Index in the peer's list of the first message that belongs to this test.
    qsizetype Before = 0;
};

TEST_F(SmtpTest, EachTlsModeWithAndWithoutLoginDeliversTheWholeMessage) {
    const struct {
        TSmtpTls tls;
        bool authenticate;
        const char* listener;
    } cases[] = {
        {TSmtpTls::None, false, "plain"},         {TSmtpTls::StartTls, false, "starttls"},
        {TSmtpTls::StartTls, true, "starttls"},   {TSmtpTls::Implicit, false, "implicit"},
        {TSmtpTls::Implicit, true, "implicit"},
    };
    QByteArray binary;
    // 7 and 256 share no factor, so any 256 consecutive steps give every byte value once, among
    // them zero, CR and LF. 5000 bytes also spread over many base64 lines.
    for (int i = 0; i < 5000; ++i) binary.append(char(i * 7 % 256));
    const QByteArray text = "línea uno\r\nlínea dos\r\n";

    TSmtpMessage m = Message();
    m.to = QStringList{QStringLiteral("luis@vestrel.test"), QStringLiteral("marta@vestrel.test")};
    // 30 times 8 characters less the trimmed blank gives 239, far past the line limit checked
    // below, so the line has to be wrapped for transport and rejoined by the reader.
    const QString longLine = QString(QStringLiteral("palabra ")).repeated(30).trimmed();
    // The body collects what transport tends to damage: a leading empty line, trailing blanks, a
    // line with a single dot, which ends the data in SMTP unless it is escaped, and a last line
    // without a line break.
    m.body = QStringLiteral("\r\nFecha: 26/12/2026\r\nPrioridad: Alta\r\n\r\n1: Ñandú   \r\n.\r\n") + longLine +
             QStringLiteral("\r\n\r\nArchivo: x.pdf\r\nContrato");
    m.priority = 1;
    // The first attachment leaves its name empty and must arrive under the file's own name. The
    // second overrides it with a name that has a blank and a non-ASCII letter.
    m.attachments = {{WriteFile(QStringLiteral("x.pdf"), binary), {}},
                     {WriteFile(QStringLiteral("notas.txt"), text), QStringLiteral("notas de año.txt")}};

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listener) + (c.authenticate ? " with login" : " without login"));
        // Counted anew in each round, because the fixture's Before would also include the messages
        // of earlier rounds.
        const qsizetype before = Peer->Messages().size();
        ASSERT_NO_THROW(SmtpSend(Account(c.tls, c.authenticate), m, Settings));
        const QList<QJsonObject> got = Peer->Messages().mid(before);
        ASSERT_EQ(got.size(), 1);
        const QJsonObject msg = got.first();
        EXPECT_EQ(msg.value("listener").toString(), QLatin1String(c.listener));
        // The peer reports the state of the connection itself, so a silent fall back to plain text
        // would show here.
        EXPECT_EQ(msg.value("tls").toBool(), c.tls != TSmtpTls::None);
        EXPECT_EQ(msg.value("login").toString(), c.authenticate ? TSmtpPeerProcess::User() : QString());
        EXPECT_EQ(msg.value("mail_from").toString(), QStringLiteral("ana@vestrel.test"));
        EXPECT_EQ(msg.value("rcpt_tos").toArray(),
                  (QJsonArray{QStringLiteral("luis@vestrel.test"), QStringLiteral("marta@vestrel.test")}));

        const QJsonObject p = msg.value("parsed").toObject();
        EXPECT_EQ(p.value("subject").toString(), QStringLiteral("Revisión de contrato"));
        EXPECT_EQ(p.value("from").toString(), QStringLiteral("Ana Pérez <ana@vestrel.test>"));
        EXPECT_EQ(p.value("text_charset").toString(), QStringLiteral("utf-8"));
        // Line ends are unified first, so the comparison does not depend on which form the parser
        // returns.
        const QStringList lines =
            p.value("text").toString().replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.mid(0, 8), (QStringList{QString(), QStringLiteral("Fecha: 26/12/2026"),
                                                QStringLiteral("Prioridad: Alta"), QString(),
                                                QStringLiteral("1: Ñandú   "), QStringLiteral("."), longLine,
                                                QString()}));
        // value() gives an empty string past the end, so a body that arrives too short fails the
        // check instead of stopping the program.
        EXPECT_EQ(lines.value(8), QStringLiteral("Archivo: x.pdf"));
        EXPECT_EQ(lines.value(9), QStringLiteral("Contrato"));

        const QJsonArray files = p.value("attachments").toArray();
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(files[0].toObject().value("filename").toString(), QStringLiteral("x.pdf"));
        EXPECT_EQ(files[0].toObject().value("content_type").toString(), QStringLiteral("application/pdf"));
        // Compared as decoded bytes, so the way the base64 text was broken into lines does not
        // matter.
        EXPECT_EQ(QByteArray::fromBase64(files[0].toObject().value("data").toString().toLatin1()), binary);
        EXPECT_EQ(files[1].toObject().value("filename").toString(), QStringLiteral("notas de año.txt"));
        EXPECT_EQ(QByteArray::fromBase64(files[1].toObject().value("data").toString().toLatin1()), text);

        const QByteArray raw = TSmtpPeerProcess::Raw(msg);
        EXPECT_TRUE(raw.contains("\r\nX-Priority: 1\r\n"));
        // Splitting at LF leaves the CR on the line, and it counts towards the 78 here.
        for (const QByteArray& line : raw.split('\n')) EXPECT_LE(line.size(), 78) << line.toStdString();
    }
}

TEST_F(SmtpTest, ThePasswordNeverTravelsWithoutTlsAndNoLoginOfferedSendsWithout) {
    const struct {
        const char* name;
        bool openServer;   // offers AUTH on the plain connection
        bool authenticate;
        QString user;
        bool delivered;
    } cases[] = {
        {"server offers no login", false, true, TSmtpPeerProcess::User(), true},
        {"login offered without TLS", true, true, TSmtpPeerProcess::User(), false},
        {"no account set", true, true, QString(), true},
        {"no login asked", true, false, TSmtpPeerProcess::User(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSmtpAccount a = Account(TSmtpTls::None, c.authenticate);
        if (c.openServer) a.port = Peer->OpenPort();
        a.username = c.user;
        const qsizetype before = Peer->Messages().size();
        if (c.delivered) {
            ASSERT_NO_THROW(SmtpSend(a, Message(), Settings));
            const QList<QJsonObject> got = Peer->Messages().mid(before);
            ASSERT_EQ(got.size(), 1);
            EXPECT_TRUE(got[0].value("login").isNull()) << got[0].value("login").toString().toStdString();
        } else {
            const ESmtpError e = SendFails(a, Message(), TStage::Insecure);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("TLS"))) << e.Message().toStdString();
            EXPECT_EQ(Peer->Messages().size(), before);
        }
    }
}

TEST_F(SmtpTest, NonAsciiAddressesTravelOnlyWithSmtpUtf8) {
    TSmtpMessage m = Message();
    m.to = QStringList{QStringLiteral("josé@vestrel.test")};
    TSmtpAccount open = Account(TSmtpTls::None, false);
    open.port = Peer->OpenPort();
    ASSERT_NO_THROW(SmtpSend(open, m, Settings));
    const QList<QJsonObject> got = NewMessages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].value("rcpt_tos").toArray(), QJsonArray{QStringLiteral("josé@vestrel.test")});

    // A server without SMTPUTF8 gets no envelope at all; the text names the address.
    for (const bool sender : {false, true}) {
        SCOPED_TRACE(sender ? "sender" : "recipient");
        TSmtpMessage n = Message();
        (sender ? n.fromAddress : n.to[0]) = QStringLiteral("josé@vestrel.test");
        const ESmtpError e = SendFails(Account(TSmtpTls::StartTls, true), n, TStage::Send);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"josé@vestrel.test\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SMTPUTF8")));
    }
    EXPECT_EQ(NewMessages().size(), 1);
}

TEST_F(SmtpTest, AServerThatNeverAnswersTheDataEndsWithinTheWholeSendBound) {
    TSmtpAccount silent = Account(TSmtpTls::None, false);
    silent.port = Peer->SilentPort();
    Settings.totalTimeoutMs = 1500;
    QElapsedTimer clock;
    clock.start();
    const ESmtpError e = SendFails(silent, Message(), TStage::Send);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("1500 ms"))) << e.Message().toStdString();
}

TEST_F(SmtpTest, ServerRefusalsFailTheSend) {
    // Each refusal shows the server's own code and text.
    TSmtpAccount wrong = Account(TSmtpTls::StartTls, true);
    wrong.password = QStringLiteral("otra-clave");
    ESmtpError e = SendFails(wrong, Message(), TStage::Send);
    EXPECT_FALSE(e.Message().contains(QStringLiteral("otra-clave")));
    EXPECT_TRUE(e.Message().contains(QStringLiteral(": 535 "))) << e.Message().toStdString();

    TSmtpMessage m = Message();
    m.to = QStringList{QStringLiteral("luis@vestrel.test"), QStringLiteral("refused@vestrel.test")};
    e = SendFails(Account(TSmtpTls::Implicit, true), m, TStage::Send);
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": 550 5.1.1 Recipient refused"))) << e.Message().toStdString();
    EXPECT_TRUE(NewMessages().isEmpty());
}

TEST_F(SmtpTest, UnreachableOrUntrustedServersFailAtConnect) {
    // Listening first obtains a free port from the system. Closing it again leaves a port number
    // where the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    TSmtpAccount refused = Account(TSmtpTls::None, false);
    refused.port = closed.serverPort();
    closed.close();
    ESmtpError e = SendFails(refused, Message(), TStage::Connect);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("127.0.0.1"))) << e.Message().toStdString();

    // A server that accepts the connection but never greets ends at the time-out.
    QTcpServer silent;
    // Nothing accepts the connection in code, but the system completes it from the listen queue,
    // so the client connects and then waits for a greeting that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TSmtpAccount mute = Account(TSmtpTls::None, false);
    mute.port = silent.serverPort();
    // Only the total limit is lowered; the connect limit stays at 5000 ms. Finishing in under 5000
    // ms therefore shows that the total limit also covers the wait for the greeting.
    Settings.totalTimeoutMs = 500;
    QElapsedTimer clock;
    clock.start();
    SendFails(mute, Message(), TStage::Connect);
    EXPECT_LT(clock.elapsed(), 5000);
    // Restored so that the TLS cases below fail for their own reason and not for lack of time.
    Settings.totalTimeoutMs = 20000;

    // Our own CA is trusted only through the setting.
    Settings.caFile.clear();
    SendFails(Account(TSmtpTls::StartTls, true), Message(), TStage::Connect);
    SendFails(Account(TSmtpTls::Implicit, false), Message(), TStage::Connect);
    // STARTTLS is required: a server that does not offer it gets nothing.
    Settings.caFile = Peer->CaFile();
    TSmtpAccount noStartTls = Account(TSmtpTls::StartTls, true);
    // Keeps the StartTls mode but points at the plain listener. With a login requested, going on
    // without TLS would expose the password.
    noStartTls.port = Peer->PlainPort();
    SendFails(noStartTls, Message(), TStage::Connect);
    // The certificate names 127.0.0.1 and localhost only.
    TSmtpAccount otherName = Account(TSmtpTls::Implicit, false);
    // The port and the CA file are those of a working account, so the host name is the only
    // difference.
    otherName.host = QStringLiteral("127.0.0.2");
    SendFails(otherName, Message(), TStage::Connect);
    EXPECT_TRUE(NewMessages().isEmpty());
}

// Each account has a single defect and must fail at the Account stage, not at Connect. The last
// case has a sound account; there the CA file in the settings does not exist.
TEST_F(SmtpTest, AccountsThatCannotBeUsedAreRefusedBeforeConnecting) {
    TSmtpAccount noHost = Account(TSmtpTls::None, false);
    noHost.host.clear();
    SendFails(noHost, Message(), TStage::Account);
    TSmtpAccount noPort = Account(TSmtpTls::None, false);
    noPort.port = 0;
    SendFails(noPort, Message(), TStage::Account);
    TSmtpAccount badHost = Account(TSmtpTls::None, false);
    badHost.host = QStringLiteral("127.0.0.1/x");
    SendFails(badHost, Message(), TStage::Account);
    Settings.caFile = Files.filePath(QStringLiteral("missing.pem"));
    SendFails(Account(TSmtpTls::Implicit, false), Message(), TStage::Account);
}

// CR and LF each turn into one blank, which is why the expected subject has two blanks after
// "Hola". The added text stays visible in the subject but starts no header line, and the recipient
// list keeps its single address.
TEST_F(SmtpTest, HeaderInjectionStaysInsideItsHeader) {
    TSmtpMessage m = Message();
    m.subject = QStringLiteral("Hola\r\nBcc: evil@attacker.test");
    m.fromName = QStringLiteral("Ana\nX-Evil: 1");
    ASSERT_NO_THROW(SmtpSend(Account(TSmtpTls::None, false), m, Settings));
    const QList<QJsonObject> got = NewMessages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].value("rcpt_tos").toArray(), QJsonArray{QStringLiteral("luis@vestrel.test")});
    const QByteArray raw = TSmtpPeerProcess::Raw(got[0]);
    EXPECT_FALSE(raw.contains("\nBcc:"));
    EXPECT_FALSE(raw.contains("\nX-Evil:"));
    EXPECT_EQ(got[0].value("parsed").toObject().value("subject").toString(),
              QStringLiteral("Hola  Bcc: evil@attacker.test"));
}

TEST_F(SmtpTest, LongAndSpecialHeaderTextIsEncodedAndFolded) {
    const struct {
        QString fromName, subject, shownFrom;
    } cases[] = {
        {QStringLiteral("Pérez, \"Ana\""), QString(QStringLiteral("Revisión añual ")).repeated(12).trimmed(),
         QStringLiteral("\"Pérez, \\\"Ana\\\"\" <ana@vestrel.test>")},
        {QStringLiteral("Ana (RR.HH.)"), QString(QStringLiteral("plain ascii words ")).repeated(10).trimmed(),
         QStringLiteral("\"Ana (RR.HH.)\" <ana@vestrel.test>")},
        {QStringLiteral("=?UTF-8?B?QQ==?="), QStringLiteral("=?UTF-8?B?QQ==?= 😀"),
         QStringLiteral("=?UTF-8?B?QQ==?= <ana@vestrel.test>")},
        {QString(QStringLiteral("Departamento de Gestión Humana ")).repeated(3), QStringLiteral("x"),
         QString(QStringLiteral("Departamento de Gestión Humana ")).repeated(3).trimmed() +
             QStringLiteral(" <ana@vestrel.test>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        TSmtpMessage m = Message();
        m.fromName = c.fromName;
        m.subject = c.subject;
        const qsizetype before = Peer->Messages().size();
        ASSERT_NO_THROW(SmtpSend(Account(TSmtpTls::None, false), m, Settings));
        const QList<QJsonObject> got = Peer->Messages().mid(before);
        ASSERT_EQ(got.size(), 1);
        const QJsonObject p = got[0].value("parsed").toObject();
        EXPECT_EQ(p.value("subject").toString(), c.subject);
        // Some readers keep the folding blank between two encoded words.
        EXPECT_EQ(p.value("from").toString().simplified(), c.shownFrom) << p.value("from").toString().toStdString();
        for (const QByteArray& line : TSmtpPeerProcess::Raw(got[0]).split('\n'))
            EXPECT_LE(line.size(), 79) << line.toStdString();   // 78 and the CR
    }
}

TEST_F(SmtpTest, BadAddressesAndMissingFilesSendNothing) {
    // Line breaks, angle brackets and tabs would alter the SMTP command the address is placed in.
    // The others lack an @, have two, or are empty.
    const QString bad[] = {
        QStringLiteral("luis@vestrel.test\r\nRCPT TO:<evil@attacker.test>"),
        QStringLiteral("luis@vestrel.test>"),
        QStringLiteral("<luis@vestrel.test"),
        QStringLiteral("luis.vestrel.test"),
        QStringLiteral("luis@vestrel@test"),
        QString(),
        QStringLiteral("luis\t@vestrel.test"),
    };
    for (const QString& address : bad) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(SmtpAddressValid(address));
        TSmtpMessage to = Message();
        // Every bad address is tried as recipient and as sender, since either one ends up in a
        // command of its own. Both fail at the Send stage.
        to.to = QStringList{address};
        SendFails(Account(TSmtpTls::None, false), to, TStage::Send);
        TSmtpMessage from = Message();
        from.fromAddress = address;
        SendFails(Account(TSmtpTls::None, false), from, TStage::Send);
    }
    TSmtpMessage none = Message();
    none.to.clear();
    SendFails(Account(TSmtpTls::None, false), none, TStage::Send);

    TSmtpMessage missing = Message();
    missing.attachments = {{Files.filePath(QStringLiteral("no-such.pdf")), {}}};
    const ESmtpError e = SendFails(Account(TSmtpTls::None, false), missing, TStage::Send);
    // The text must name the file so that the user can tell which attachment is at fault.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no-such.pdf"))) << e.Message().toStdString();
    // One check for the whole test: none of the sends above may have left a message at the peer.
    EXPECT_TRUE(NewMessages().isEmpty());
}

TEST(SmtpSettingsTest, EnvironmentOverridesTheDefaults) {
    qunsetenv("VESTREL_SMTP_CONNECT_TIMEOUT_MS");
    // A value that is not a number counts like an unset one, so the total limit is 120000, just as
    // the unset connect limit is 15000.
    qputenv("VESTREL_SMTP_TIMEOUT_MS", "abc");
    qputenv("VESTREL_SMTP_CA_FILE", "/tmp/ca.pem");
    TSmtpSettings s = SmtpSettings();
    EXPECT_EQ(s.connectTimeoutMs, 15000);
    EXPECT_EQ(s.totalTimeoutMs, 120000);
    EXPECT_EQ(s.caFile, QStringLiteral("/tmp/ca.pem"));
    qputenv("VESTREL_SMTP_CONNECT_TIMEOUT_MS", "250");
    qputenv("VESTREL_SMTP_TIMEOUT_MS", "900");
    // The second call has to see the new values, so the settings may not be cached from the first.
    s = SmtpSettings();
    EXPECT_EQ(s.connectTimeoutMs, 250);
    EXPECT_EQ(s.totalTimeoutMs, 900);
    // The environment belongs to the process, and values left behind would reach later tests that
    // call SmtpSettings.
    qunsetenv("VESTREL_SMTP_CONNECT_TIMEOUT_MS");
    qunsetenv("VESTREL_SMTP_TIMEOUT_MS");
    qunsetenv("VESTREL_SMTP_CA_FILE");
}

}  // namespace
