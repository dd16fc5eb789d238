#pragma once
// The notes tests' shared set-up: one application-server peer for the
// suite, empty notes tables before each test, a connection, a host form
// (so that no notes form becomes the main form) and the dialog recorder.
#include "tests/support/AppServerPeer.h"
#include "core/Dialogs.h"
#include "core/Forms.h"
#include "tests/support/HostSession.h"
#include "data/SDCOMConnection.h"

#include <gtest/gtest.h>
#include <memory>

class NotasPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sPeer = new TAppServerPeerProcess(); }
    static void TearDownTestSuite() {
        delete sPeer;
        sPeer = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sPeer->Started()) << sPeer->Error().toStdString();
        sesion.Begin(sPeer->Root() + "/siblings.log");
        for (const char* t : {"GN_NOTAS", "GN_NFILE", "GN_CONOT"}) sPeer->ExecSql(QStringLiteral("DELETE FROM ") + t);
        sPeer->ExecSql("DROP TRIGGER IF EXISTS notas_bloqueadas");
        host = std::make_unique<TForm>(nullptr);
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
    }
    void TearDown() override {
        conn.reset();
        host.reset();
        sesion.End();
    }
    // A note row: form, number, user, type ("U"/"G"), field and value (empty: none), topic.
    static void Nota(const QString& forma, int numero, const QString& usuario, const QString& tipo,
                     const QString& campo, const QString& valor, const QString& tema) {
        sPeer->ExecSql("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, USU_NOTA, TIP_ALER, CAM_NOTA, CON_CAMP, TEM_NOTA, "
                       "ALE_NOTA, MOS_NOTA) VALUES (?, ?, ?, ?, ?, ?, ?, 'N', 'S')",
                       {forma, numero, usuario, tipo, campo.isEmpty() ? QVariant() : QVariant(campo),
                        valor.isEmpty() ? QVariant() : QVariant(valor), tema});
    }
    static int Cuenta(const QString& sql) { return sPeer->QueryValue(sql).toInt(); }

    static inline TAppServerPeerProcess* sPeer = nullptr;
    THostSession sesion;
    std::unique_ptr<TForm> host;
    std::unique_ptr<SDCOMConnection> conn;
    TRecordingResponder r;
};
