/*
 * Checks the GUID text helpers and the machine identity helpers through their results alone. The
 * GUID tests match text against a fixed pattern, run values through both conversions and expect an
 * exception for malformed text. The machine values depend on the host, so that test mostly
 * compares results with one another instead of with constants.
 */
#include "core/Exceptions.h"
#include "system/Guids.h"
#include "system/Machine.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(GuidTest, NewGuidStringsAreUpperCaseWithoutBraces) {
    const QRegularExpression re("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString g = CreateGuidString();
        EXPECT_EQ(g.size(), 36);
        EXPECT_TRUE(re.match(g).hasMatch()) << g.toStdString();
        seen.insert(g);
    }
    // A set drops duplicates, so 50 entries after 50 inserts mean that no two strings were equal.
    EXPECT_EQ(seen.size(), 50);
}

TEST(GuidTest, RegistryFormRoundTrip) {
    // Lower-case input must parse, and the upper case comes from the formatter.
    const TGUID g = StringToGUID("{6a949c0c-ecc2-4919-8747-1e1c5927f499}");
    EXPECT_EQ(GUIDToString(g), "{6A949C0C-ECC2-4919-8747-1E1C5927F499}");
    EXPECT_EQ(StringToGUID(GUIDToString(g)), g);
    EXPECT_EQ(GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, MalformedTextRaisesConvertError) {
    const char* bad[] = {
        "",
        "6A949C0C-ECC2-4919-8747-1E1C5927F499",      // no braces
        "{6A949C0C-ECC2-4919-8747-1E1C5927F49}",     // short
        "{6A949C0C-ECC2-4919-8747-1E1C5927F4990}",   // long
        "{6A949C0C-ECC2-4919-8747-1E1C5927F49G}",    // not hexadecimal
        "{6A949C0CECC2-4919-8747-1E1C5927F499-}",    // dashes misplaced
        " {6A949C0C-ECC2-4919-8747-1E1C5927F499}",   // leading blank
    };
    for (const char* s : bad) EXPECT_THROW(StringToGUID(s), EConvertError) << s;
}

TEST(MachineTest, IdentityValues) {
    const QStringList all = GetIPv4Addresses();
    const QString first = GetFirstIPv4();
    // A host without an IPv4 address is accepted: the first address must then be an empty string.
    if (all.isEmpty()) {
        EXPECT_TRUE(first.isEmpty());
    } else {
        EXPECT_EQ(first, all.first());
        for (const QString& a : all) {
            QHostAddress h;
            EXPECT_TRUE(h.setAddress(a)) << a.toStdString();
            EXPECT_EQ(h.protocol(), QAbstractSocket::IPv4Protocol);
        }
        // Loopback addresses only come after the others.
        bool seenLoopback = false;
        for (const QString& a : all) {
            const bool lb = QHostAddress(a).isLoopback();
            // Fails for a non-loopback address after a loopback one, since the flag stays true
            // from the first loopback on.
            EXPECT_FALSE(seenLoopback && !lb);
            seenLoopback = seenLoopback || lb;
        }
    }
    const QString user = GetWindowsUserName();
    EXPECT_FALSE(user.isEmpty());
    EXPECT_LE(user.size(), 254);
    EXPECT_FALSE(GetComputerName().isEmpty());
    EXPECT_TRUE(GetTempDir().endsWith('/'));
}
