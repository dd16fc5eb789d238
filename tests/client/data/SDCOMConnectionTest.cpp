// SDCOMConnection: the bridged identity and its class-registry look-ups,
// and the message of a failed connection.
#include "tests/client/data/PeerFixture.h"
#include "data/SDCOMConnection.h"
#include <gtest/gtest.h>

namespace {

// The tests expect these two to be registered to each other, so setting either one must yield the
// other.
const char* kNetClass = "{6A949C0C-ECC2-4919-8747-1E1C5927F499}";
const char* kNetProgId = "KVestrelBD.KVestrel";

// SetUpTestSuite touches the peer once before the tests run. The ASSERT in SetUp skips a test's
// body when the peer did not start and prints the peer's own error.
struct ConnectionFixture : ::testing::Test {
    static void SetUpTestSuite() { SharedPeer(); }
    void SetUp() override { ASSERT_TRUE(SharedPeer().Started()) << SharedPeer().Error().toStdString(); }
};

TEST_F(ConnectionFixture, BridgedIdentityLooksUpTheClassRegistry) {
    SDCOMConnection c(nullptr, "DCOMCnction");
    EXPECT_EQ(c.ServerGUIDNet(), QString());
    c.SetServerNameNet(kNetProgId);
    EXPECT_EQ(c.ServerGUIDNet(), kNetClass);
    c.SetServerNameNet("No.Registrado");
    EXPECT_EQ(c.ServerGUIDNet(), QString()) << "an unknown name clears the identifier";
    EXPECT_EQ(c.ServerNameNet(), "No.Registrado");
    // The name is still "No.Registrado" here, so reading back the registered name proves that the
    // reverse look-up replaced it.
    c.SetServerGUIDNet(kNetClass);
    EXPECT_EQ(c.ServerNameNet(), kNetProgId);
    EXPECT_THROW(c.SetServerGUIDNet("{not-a-guid}"), EConvertError);
    c.SetServerGUIDNet("");
    EXPECT_EQ(c.ServerGUIDNet(), QString());
    c.Loading = true;
    // The identifier was just cleared. A different name first makes the registered one a real
    // change, so an identifier that stays empty shows that no look-up ran.
    c.SetServerNameNet("Otra.Cosa");
    c.SetServerNameNet(kNetProgId);
    EXPECT_EQ(c.ServerGUIDNet(), QString()) << "no look-up while loading";
    c.SetPublicKeyToken("abc123");
    EXPECT_EQ(c.PublicKeyToken(), "abc123");
}

TEST_F(ConnectionFixture, FailureMessageNamesTheComputerAndTheServer) {
    // An empty or blank computer name must be reported as LocalMachine.
    const struct { const char* computer; const char* line; } cases[] = {
        {"", "ComputerName: LocalMachine"},
        {"   ", "ComputerName: LocalMachine"},
        {"SERVIDOR1", "ComputerName: SERVIDOR1"},
    };
    for (const auto& c : cases) {
        SDCOMConnection conn(nullptr, "DCOMCnction");
        conn.ComputerName = c.computer;
        conn.SetServerName("No.Registrado");
        QString inner;
        // The qualified call runs the base class's connect and keeps its error text. The override
        // must wrap the same text, so the expected message does not depend on the system's
        // wording.
        try {
            conn.TDCOMConnection::SetConnected(true);
        } catch (const Exception& e) {
            inner = e.Message();
        }
        ASSERT_FALSE(inner.isEmpty());
        try {
            conn.SetConnected(true);
            FAIL() << "connected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), "Exception");
            // Lines are separated by carriage returns alone, which the check for '\n' below
            // confirms.
            EXPECT_EQ(e.Message(), QString("SDCOM DCOMCnction. Non successful connection Server!\r\r") + c.line +
                                       "\rServer Name: No.Registrado\r\rError message:\r" + inner);
            EXPECT_FALSE(e.Message().contains('\n'));
        }
        EXPECT_FALSE(conn.Connected());
    }
}

TEST_F(ConnectionFixture, ConnectsToThePeerByItsProgId) {
    SDCOMConnection conn(nullptr, "DCOMCnction");
    conn.SetServerName("KVestrel.KVestrelDmr");
    conn.SetConnected(true);
    EXPECT_TRUE(conn.Connected());
    conn.SetConnected(false);
    EXPECT_FALSE(conn.Connected());
}

}  // namespace
