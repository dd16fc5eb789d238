#include "forms/Session.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionString, TypeLetterCompanyAndPosition) {
    const struct { const char* session; const char* empresa; const char* tipo; short pos; } cases[] = {
        {"12D", "12", "D", 3},
        {"7ASC", "7AS", "C", 4},   // a "C" anywhere wins over an earlier "D" or "A"
        {"1AD", "1A", "D", 3},     // "D" wins over an earlier "A"
        {"5A", "5", "A", 2},
        {"305CSN", "305", "C", 4},
        {"C", "", "C", 1},
        {"", "", "", 0},           // empty: company and type stay empty
        {"123", "", "", 0},        // no type letter at all
        {"12c", "", "", 0},        // letters are upper case only
    };
    for (const auto& c : cases) {
        const TSessionLayout l = ParseSessionString(QString::fromLatin1(c.session));
        EXPECT_EQ(l.empresa, QString::fromLatin1(c.empresa)) << c.session;
        EXPECT_EQ(l.tipo, QString::fromLatin1(c.tipo)) << c.session;
        EXPECT_EQ(l.posicion, c.pos) << c.session;
    }
}

TEST(SessionString, PermissionLettersFollowTheHostPosition) {
    const struct { const char* permisos; short pos; const char* p1; const char* p2; } cases[] = {
        {"12DSN", 3, "S", "N"},
        {"1C4DSNXX", 3, "D", "S"},  // the host position decides, not this string's own letter
        {"12DS", 3, "S", ""},       // past the end: empty
        {"12D", 3, "", ""},
        {"", 3, "", ""},
        {"7ASCNS", 4, "N", "S"},
        {"AB", 0, "A", "B"},
    };
    for (const auto& c : cases) {
        QString p1 = QStringLiteral("?"), p2 = QStringLiteral("?");
        PermisosDesde(QString::fromLatin1(c.permisos), c.pos, p1, p2);
        EXPECT_EQ(p1, QString::fromLatin1(c.p1)) << c.permisos;
        EXPECT_EQ(p2, QString::fromLatin1(c.p2)) << c.permisos;
    }
}

TEST(SessionState, ResetReturnsEveryValueToItsStateAtLoad) {
    gStProtocolo = QStringLiteral("DCOM");
    gStSesionHost = QStringLiteral("12D");
    gStPrograma = QStringLiteral("KVestrel");
    gStEmpresa = QStringLiteral("12");
    gSmPosTipoUsuario = 3;
    gBoUsuarioTipoA = true;
    gBoFiltroHostCampo = true;
    gLsDigiflags = std::make_unique<QStringList>(QStringList{QStringLiteral("FLAG")});
    ResetSessionState();
    EXPECT_TRUE(gStProtocolo.isEmpty());
    EXPECT_TRUE(gStSesionHost.isEmpty());
    EXPECT_TRUE(gStPrograma.isEmpty());
    EXPECT_TRUE(gStEmpresa.isEmpty());
    EXPECT_EQ(gSmPosTipoUsuario, 0);
    EXPECT_FALSE(gBoUsuarioTipoA);
    EXPECT_FALSE(gBoFiltroHostCampo);
    EXPECT_EQ(gLsDigiflags, nullptr);
}

}  // namespace
