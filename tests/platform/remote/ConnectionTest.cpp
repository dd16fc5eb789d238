/*
 * Tests a client connection against a server process that the fixture starts for each test. A
 * connection gets its server class by ProgID or GUID, looks up the other identity and the address
 * in the class registry, and then passes calls with a QVariantList that carries arguments out and
 * results back. Server errors are scripted on the peer before the call that should meet them, and
 * must return as the matching exception class. The final test does without the peer and uses a
 * bare listening socket to measure how long a call can hang.
 */
#include "tests/support/AppServerPeer.h"
#include "system/ClassRegistry.h"
#include "remote/DCOMConnection.h"
#include "remote/RemoteAppServer.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// These pair with the registered names: the identity test expects this one for
// KVestrel.KVestrelDmr and the next for KVestrelBD.KVestrel.
const char* kDcomGuid = "{1204DC2F-6F3C-4ED3-B880-54AE50B05F1D}";
const char* kNetGuid = "{6A949C0C-ECC2-4919-8747-1E1C5927F499}";

class ConnectionTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so a peer that did not start is
    // reported once with its own error rather than as a string of failed calls.
    void SetUp() override { ASSERT_TRUE(peer.Started()) << peer.Error().toStdString(); }
    TAppServerPeerProcess peer;
};

}  // namespace

TEST_F(ConnectionTest, FindsTheServerByProgIDOrClassIdentifier) {
    // Each row sets either the GUID or the name, and the null one skips its setter. Empty, blank,
    // "localhost" and loopback computer names must all reach the local peer, and the lower-case
    // ProgID shows that the look-up ignores case.
    struct Case {
        const char* computer;
        const char* guid;
        const char* name;
    } cases[] = {
        {"", nullptr, "KVestrel.KVestrelDmr"},
        {"   ", nullptr, "kvestrelbd.kvestrel"},
        {"localhost", kDcomGuid, nullptr},
        {"127.0.0.1", kNetGuid, nullptr},
    };
    for (const Case& c : cases) {
        TDCOMConnection conn(nullptr, "DCOMCnction");
        conn.ComputerName = c.computer;
        if (c.guid) conn.SetServerGUID(c.guid);
        if (c.name) conn.SetServerName(c.name);
        conn.Open();
        EXPECT_TRUE(conn.Connected()) << c.computer;
        QVariantList none;
        EXPECT_EQ(conn.AppServer().Call("BuscarFechaServidor", none).metaType().id(), QMetaType::QDateTime);
        conn.Close();
        EXPECT_FALSE(conn.Connected());
    }
}

TEST_F(ConnectionTest, IdentityLookUpsFollowTheClassRegistry) {
    TDCOMConnection conn;
    conn.SetServerGUID(kNetGuid);
    EXPECT_EQ(conn.ServerName(), "KVestrelBD.KVestrel");
    conn.SetServerName("KVestrel.KVestrelDmr");
    EXPECT_EQ(conn.ServerGUID(), kDcomGuid);
    // An unregistered name is accepted here and only empties the GUID; the refusal comes at Open,
    // as the next test shows. A malformed GUID, by contrast, is rejected by the setter itself.
    conn.SetServerName("Not.Registered");
    EXPECT_EQ(conn.ServerGUID(), "");
    EXPECT_THROW(conn.SetServerGUID("{not a guid}"), EConvertError);
    conn.SetServerGUID("");
    EXPECT_EQ(conn.ServerGUID(), "");
}

TEST_F(ConnectionTest, FailuresRaiseAndLeaveTheConnectionClosed) {
    // A port where nothing listens: bind one, then free it.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before the close, because a QTcpServer that no longer listens reports port 0.
    const quint16 deadPort = probe.serverPort();
    probe.close();
    const TGUID dead = CreateGUID();
    RegisterClass(dead, "Dead.Server", QString("127.0.0.1:%1").arg(deadPort));
    // A class the running server does not serve, registered at its port.
    const TGUID foreign = CreateGUID();
    // The address is a bare port here, where the dead server above was given host and port. Since
    // the peer does listen on it, the connection gets through and only the check of the class can
    // fail.
    RegisterClass(foreign, "Foreign.Server", QString::number(peer.Port()));

    // The rows fail at different stages, and the expected words in the message tell which stage
    // refused. Without them, a mistyped name would pass as a dead port.
    struct Case {
        const char* label;
        const char* name;
        const char* expectInMessage;
    } cases[] = {
        {"unregistered ProgID", "Nobody.Here", "not registered"},
        {"nobody listening", "Dead.Server", "failed"},
        {"class not served there", "Foreign.Server", "does not serve"},
        {"no identity at all", "", "No server class"},
    };
    for (const Case& c : cases) {
        TDCOMConnection conn;
        conn.Timeouts.connectMs = 2000;
        conn.SetServerName(c.name);
        try {
            conn.Open();
            ADD_FAILURE() << c.label << ": opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.expectInMessage)) << c.label << ": " << e.Message().toStdString();
        }
        EXPECT_FALSE(conn.Connected()) << c.label;
        // A failed Open must not leave a half-made server object that a caller could still fetch.
        EXPECT_THROW(conn.AppServer(), Exception) << c.label;
    }
}

TEST_F(ConnectionTest, EveryVariantKindRoundTripsThroughTheServer) {
    TDCOMConnection conn;
    conn.SetServerName("KVestrel.KVestrelDmr");
    // The values sit where a careless encoding would lose something. The magnitude
    // 9007199254740993 is 2^53 + 1, which a double rounds to ...992; the times carry 7 and 1
    // milliseconds; the bytes include a zero and 0xff, which is not valid UTF-8; and the last list
    // nests another one with a null in it.
    QVariantList values{Unassigned(),
                        Null(),
                        QVariant::fromValue(short(-12345)),
                        QVariant(int(2000000000)),
                        QVariant(qlonglong(-9007199254740993LL)),
                        QVariant(80123456789.123),
                        QVariant(0.1),
                        QVariant(QString::fromUtf8("Gestión Documental €")),
                        QVariant(true),
                        QVariant(false),
                        QVariant(QDate(2026, 3, 5)),
                        QVariant(QTime(23, 59, 58, 7)),
                        QVariant(QDateTime(QDate(2025, 1, 15), QTime(8, 0, 0, 1))),
                        QVariant(QByteArray("%PDF\x00\xff", 6)),
                        QVariant(QVariantList{QVariant::fromValue(short(1)), QVariantList{QString("x"), Null()}})};
    QVariantList request{QString("ECO")};
    request += values;
    // The second argument is an output slot: the call replaces the empty list with the answer,
    // which is why the arguments live in a named variable.
    QVariantList args{request, QVariantList()};
    // No Open comes before this, so GetServer has to bring up the connection by itself.
    const QVariant r = conn.GetServer().Call("Generic", args);
    EXPECT_EQ(r, QVariant(0));
    const QVariantList answer = args[1].toList();
    // The answer starts with one extra element, an empty text, so value i is found at i + 1: 15
    // values give 16 elements.
    ASSERT_EQ(answer.size(), values.size() + 1);
    EXPECT_EQ(answer[0], QVariant(QString()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The type is compared separately because QVariant equality converts between numeric
        // types, so a short that came back as an int of the same value would still compare equal.
        EXPECT_EQ(answer[i + 1].metaType(), values[i].metaType()) << i;
        EXPECT_EQ(answer[i + 1], values[i]) << i;
    }
}

TEST_F(ConnectionTest, ServerErrorsComeBackTyped) {
    TDCOMConnection conn;
    conn.SetServerName("KVestrel.KVestrelDmr");
    conn.Open();
    peer.ScriptRaise("EjecutarSQL", "EDatabaseError", "ORA-00942: table or view does not exist");
    QVariantList args{QVariantList{QString("DELETE FROM GN_SALID"), Unassigned()}, QVariantList(), QString()};
    try {
        conn.AppServer().Call("EjecutarSQL", args);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-00942: table or view does not exist");
    }
    peer.ScriptRaise("AsignaEmpresa", "EConvertError", "bad");
    QVariantList company{QVariantList{1}};
    EXPECT_THROW(conn.AppServer().Call("AsignaEmpresa", company), EConvertError);
    // A class name the client does not know must arrive as a plain Exception with its message
    // kept. The EDatabaseError handler below has to stay ahead of the general one, or a wrong
    // mapping would be caught there and not be reported as such.
    peer.ScriptRaise("ActualizarSalidas", "ESomethingElse", "odd");
    QVariantList prog{QString("KVestrel")};
    try {
        conn.AppServer().Call("ActualizarSalidas", prog);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError&) {
        ADD_FAILURE() << "unknown class must not map to a database error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), "odd");
    }
    QVariantList none;
    EXPECT_THROW(conn.AppServer().Call("NoSuchMethod", none), Exception);
}

// A server that takes the connection and never answers holds a call no
// longer than the connection's bound; no setting removes the bound.
TEST(ConnectionBounds, FrozenServerIsCutWithinTheCallBound) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // The port stays zero, so bind lets the kernel pick a free one. getsockname then writes it
    // back into this structure in network byte order, hence the ntohs when the address is built.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Listening without ever accepting: the kernel completes the connection.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(a.sin_port));

    TRemoteAppServer s(url, THttpTimeouts{1000, 1500});
    QVariantList args{QStringLiteral("x")};
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(s.Call(QStringLiteral("BuscarFechaServidor"), args), Exception);
    // The two bounds given above add up to 2500 ms. The limit of 5000 leaves room for a slow
    // machine and still fails if the call is held without a bound.
    EXPECT_LT(t.elapsed(), 5000);
    ::close(fd);

    EXPECT_GT(THttpTimeouts().totalMs, 0);
    EXPECT_LE(THttpTimeouts().totalMs, 120000);
    // The variable is set only while the connection is constructed, and a zero must fall back to
    // the default bound instead of switching it off. It is removed before the check so that later
    // tests in the same process do not inherit it.
    qputenv("VESTREL_CALL_TIMEOUT_MS", "0");
    TDCOMConnection c;
    qunsetenv("VESTREL_CALL_TIMEOUT_MS");
    EXPECT_EQ(c.Timeouts.totalMs, THttpTimeouts().totalMs);
}
