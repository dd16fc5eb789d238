// The session start and the company change of the process form against the
// running application-server peer and its seeded database.
#include "tests/support/AppServerPeer.h"
#include "core/Dialogs.h"
#include "tests/support/HostSession.h"
#include "tests/support/SoapPeers.h"
#include "tests/support/WindowInput.h"
#include "remote/VariantJson.h"
#include "controls/KSDBQbe.h"
#include "controls/KNotas.h"
#include "controls/KsCmCod.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dialogs/UDlgDependInfo.h"
#include "dialogs/UDlgDigiflags.h"
#include "dialogs/UGnAcerc.h"
#include "forms/FormaProcesos.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

using namespace FormaProcesos;

namespace {

// Drives the process form against a real application-server process and its seeded database, so
// that login, company change, numbering, menus and closing cross the actual connection. Set-up
// needs the peer running first, then the form, then a query dataset that borrows the form's
// connection. A test sets the session globals it cares about, calls Iniciar, and compares what the
// peer recorded (Metodos, Args) and what the error library was told (ErroresMostrados) with the
// state of the form. Tests that look at one action clear the recorded calls after the start,
// because the start already makes calls of its own.
class FormaPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here ends SetUp and skips the test body, but TearDown still runs, with
        // forma and qbeDs still null.
        ASSERT_TRUE(peer.Started()) << peer.Error().toStdString();
        sesion.Begin(peer.Root() + "/siblings.log");
        gStPrograma = "KVestrel";
        forma = std::make_unique<TFrmFormaProcesos>(nullptr);
        forma->NotasCorvane->TituloForma = "Transferencia de Archivos Gestion Documental";
        qbeDs = std::make_unique<SClientDataSet>();
        qbeDs->ProviderName = "DtsPTemporal";
        qbeDs->SetRemoteServer(forma->DCOMCnction);
        // WHERE 1 = 0 returns no rows and gives the company condition a clause to be appended to,
        // as in "WHERE 1 = 0 AND COD_EMPR = 2".
        qbeDs->SetCommandText("SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0");
        forma->KSDBQbe1->SetDataset(qbeDs.get());
        forma->KSDBQbe1->Tag = 1;
    }
    void TearDown() override {
        // The form goes before the dataset because its query control holds a plain pointer to it.
        forma.reset();
        qbeDs.reset();
        sesion.End();
    }
    void Iniciar() {
        Application.Run([&] { forma->FormCreate(forma.get()); });
    }
    QStringList Metodos() {
        QStringList m;
        for (const auto& c : peer.Calls()) {
            const QString metodo = c.toObject()["method"].toString();
            // Dataset traffic is left out, so the remaining method names can be compared as one
            // exact, ordered list.
            if (metodo != "GetRecords" && metodo != "ApplyUpdates") m << metodo;
        }
        return m;
    }
    QVariantList Args(const QString& metodo) {
        // Takes the last call of the method. A method that was not called gives an empty list, so
        // the comparison fails instead of the access.
        const QJsonArray c = peer.CallsOf(metodo);
        return c.isEmpty() ? QVariantList() : JsonToVariantList(c.last().toObject()["args"]);
    }
    QStringList ErroresMostrados() const {
        QStringList r;
        // Joins kind and message, for example "X:Error al iniciar sesión: Clave de acceso
        // vencida".
        for (const auto& o : sesion.ErrorsShown()) r << o["kind"].toString() + ":" + o["message"].toString();
        return r;
    }

    // Declared first and therefore destroyed last, after the form and dataset that talk to it.
    TAppServerPeerProcess peer;
    THostSession sesion;
    std::unique_ptr<TFrmFormaProcesos> forma;
    std::unique_ptr<SClientDataSet> qbeDs;
    TRecordingResponder respuestas;
};

TEST_F(FormaPeerTest, StartListsCompaniesSelectsAndDescribesTheSession) {
    Iniciar();
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();
    EXPECT_EQ(Metodos(), QStringList({"ProgramLogin", "AsignaEmpresa"}));
    // The method has one argument, which is itself a list holding the company code; hence the
    // double nesting.
    EXPECT_EQ(Args("AsignaEmpresa"), QVariantList({QVariant(QVariantList{1})}));
    EXPECT_EQ(forma->cmbEmpresa->Codigos(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(forma->cmbEmpresa->Items().value(0), "Corvane Servicios S.A.");
    EXPECT_EQ(forma->cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(Application.Tag, 1);
    EXPECT_TRUE(forma->Vacio01->text().startsWith("    Motor :PG  Base: ")) << forma->Vacio01->text().toStdString();
    EXPECT_EQ(forma->PnlMotor->Color(), clGreen);
    // Must be fatal, since the next line dereferences the list.
    ASSERT_TRUE(gLsDigiflags);
    EXPECT_EQ(*gLsDigiflags, QStringList({"GDOCLOG", "GDOCMAX"}));
    EXPECT_EQ(forma->CdsGnEmpre->FieldByName("NOM_EMPR")->AsString(), "Corvane Servicios S.A.");
    EXPECT_TRUE(forma->BitBtnAcepta->isEnabled());
    EXPECT_FALSE(Application.Terminated);
}

TEST_F(FormaPeerTest, ConsecutiveNumbersReadAndGrowByPeriod) {
    Iniciar();
    // Read: the number in force, by the document type's consecutive and period.
    const struct {
        qint16 documento;
        QDate fecha;
        // Zero or more is the number itself, with 0 for a type that has no consecutive. Negative
        // results are reasons: -1 unknown type, -2 past the maximum, -3 no row for the period.
        int numero;
        const char* que;
    } lecturas[] = {
        {1, {2026, 5, 2}, 41, "running number"},
        {2, {2026, 5, 2}, 7, "yearly number"},
        {2, {2025, 5, 2}, -3, "year without a row"},
        {3, {2026, 3, 9}, 99, "monthly number within its maximum"},
        {3, {2026, 4, 9}, -2, "monthly number past its maximum"},
        {3, {2026, 6, 9}, -3, "month without a row"},
        {4, {2026, 5, 2}, 0, "type without consecutive"},
        {5, {2026, 5, 2}, -3, "consecutive without a row"},
        {9, {2026, 5, 2}, -1, "unknown document type"},
    };
    for (const auto& l : lecturas) EXPECT_EQ(forma->Leer_Consecutivo(1, l.documento, l.fecha), l.numero) << l.que;
    EXPECT_EQ(forma->Leer_Consecutivo(2, 1, {2026, 5, 2}), -1) << "another company's type";

    // Update: one more for the period in force, nothing past a maximum.
    EXPECT_TRUE(forma->Actualizar_Consecutivo(1, 1, {2026, 5, 2}));
    EXPECT_EQ(forma->Leer_Consecutivo(1, 1, {2026, 5, 2}), 42);
    EXPECT_TRUE(forma->Actualizar_Consecutivo(1, 2, {2026, 12, 31}));
    // Written with a December date and read with a January one: a yearly number depends on the
    // year alone, so 7 has become 8.
    EXPECT_EQ(forma->Leer_Consecutivo(1, 2, {2026, 1, 1}), 8);
    EXPECT_TRUE(forma->Actualizar_Consecutivo(1, 3, {2026, 3, 1}));
    EXPECT_EQ(forma->Leer_Consecutivo(1, 3, {2026, 3, 1}), 100);
    EXPECT_TRUE(forma->Actualizar_Consecutivo(1, 3, {2026, 4, 1}));  // past its maximum: unchanged
    // Leer_Consecutivo answers -2 for this month and would hide a change, so the stored 101 is
    // read straight from the table.
    EXPECT_EQ(peer.QueryValue("SELECT NUM_CONS FROM GN_PERCO WHERE COD_CONS = 30 AND MES_PERI = 4").toInt(), 101);
    EXPECT_TRUE(forma->Actualizar_Consecutivo(1, 4, {2026, 5, 2})) << "a type without consecutive";
    EXPECT_FALSE(forma->Actualizar_Consecutivo(1, 9, {2026, 5, 2})) << "an unknown type";
    EXPECT_FALSE(forma->Actualizar_Consecutivo(1, 6, {2026, 5, 2})) << "an unknown period letter";
    // Consecutive 10 went from 41 to 42 with the single update of type 1; a stray write by type 4
    // would show here.
    EXPECT_EQ(peer.QueryValue("SELECT NUM_CONS FROM GN_CONSE WHERE COD_CONS = 10").toInt(), 42) << "type 4 wrote nothing";
    // The scratch dataset must end up closed after the failed updates too.
    EXPECT_FALSE(forma->CdsTemporal->Active());
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();
}

// The number grows through the scratch dataset: one row read and applied
// back through the scratch provider, no statement of its own.
TEST_F(FormaPeerTest, ConsecutiveNumbersGrowThroughTheScratchDataset) {
    Iniciar();
    const struct {
        qint16 documento;
        QDate fecha;
        const char* tabla;
        int aplicados;
    } casos[] = {
        {1, {2026, 5, 2}, "GN_CONSE", 1},
        {2, {2026, 12, 31}, "GN_PERCO", 1},
        {3, {2026, 4, 1}, "GN_PERCO", 0},  // past its maximum: nothing to apply
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        peer.ClearCalls();
        EXPECT_TRUE(forma->Actualizar_Consecutivo(1, c.documento, c.fecha));
        EXPECT_TRUE(peer.CallsOf("EjecutarSQL").isEmpty());
        const QJsonArray lecturas = peer.CallsOf("GetRecords");
        ASSERT_FALSE(lecturas.isEmpty());
        EXPECT_EQ(lecturas.last().toObject()["provider"].toString(), "DtsPTemporal");
        EXPECT_TRUE(lecturas.last().toObject()["commandText"].toString().contains(c.tabla));
        const QJsonArray aplicados = peer.CallsOf("ApplyUpdates");
        ASSERT_EQ(aplicados.size(), c.aplicados);
        if (c.aplicados) EXPECT_EQ(aplicados[0].toObject()["provider"].toString(), "DtsPTemporal");
        EXPECT_FALSE(forma->CdsTemporal->Active());
    }
    EXPECT_EQ(forma->Leer_Consecutivo(1, 1, {2026, 5, 2}), 42);
    EXPECT_EQ(forma->Leer_Consecutivo(1, 2, {2026, 1, 1}), 8);
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();
}

// A user with a language and the translation service's address: the session
// start translates the texts of the form's own controls, as the user sees
// them (buttons, menus, menu items), from the service's dictionary; the
// form's caption stays.
TEST_F(FormaPeerTest, TheSessionStartTranslatesTheFormsControls) {
    TTranslationPeer traductor({{"&Aceptar", "&Accept"},
                                {"&Selección", "&Selection"},
                                {"Ay&uda", "&Help"},
                                {"&Cancelar", "&Cancel"},
                                {"E&xportar Datos", "E&xport Data"},
                                {"&Texto", "&Text"},
                                {"&Parámetros", "&Parameters"},
                                {"Librerías Vinculadas", "Linked Libraries"},
                                {"Procesos", "Processes"}});
    ASSERT_TRUE(traductor.Started());
    peer.ExecSql("UPDATE GN_USUAR SET COD_LANG = 3 WHERE COD_USUA = 'ADMIN'");
    peer.ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE TIP_SERV = 'EML'", {traductor.Url()});
    forma->SetCaption("Procesos");
    Iniciar();
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();
    EXPECT_EQ(forma->BitBtnAcepta->text(), "&Accept");
    EXPECT_EQ(forma->KSDBQbe1->text(), "&Selection");
    EXPECT_EQ(forma->BitBtnAyuda->text(), "&Help");
    EXPECT_EQ(forma->BitBtnCancela->text(), "&Cancel");
    QStringList menus;
    for (QAction* a : forma->MnMnuPrincipal->actions())
        if (a->menu()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"E&xport Data", "&Parameters"}));
    EXPECT_EQ(forma->Texto1->text(), "&Text");
    EXPECT_EQ(forma->XML1->text(), "&XML");
    EXPECT_EQ(forma->MnuIGnDigif->text(), "Digi&Flags");
    EXPECT_EQ(forma->MnuParametrosDependInfo->text(), "Linked Libraries");
    EXPECT_EQ(forma->Caption(), "Procesos");
    EXPECT_FALSE(traductor.Peer().LastRecord("GetEspecificactionByLenguage").isEmpty());
}

TEST_F(FormaPeerTest, CompanyChangeAgainstThePeer) {
    Iniciar();
    peer.ClearCalls();
    forma->cmbEmpresa->SetItemIndex(1);
    // Setting the index does not run the change handler, so the test calls it.
    forma->cmbEmpresaChange(forma->cmbEmpresa);
    EXPECT_EQ(Args("AsignaEmpresa"), QVariantList({QVariant(QVariantList{2})}));
    EXPECT_EQ(forma->CdsGnEmpre->FieldByName("NOM_EMPR")->AsString(), "Andina de Personal Ltda.");
    EXPECT_EQ(forma->PD->Color(), clInfoBk);
    bool vacia = false;
    // The company row and the digiflags are read through GetRecords as well, so the query is
    // searched for among all the reads.
    for (const auto& c : peer.CallsOf("GetRecords"))
        vacia = vacia || c.toObject()["commandText"].toString().contains("AND COD_EMPR = 2 And  1=0");
    EXPECT_TRUE(vacia);
    // The dataset is open but empty: the added 1=0 shows the columns without listing employees.
    EXPECT_TRUE(qbeDs->Active());
    EXPECT_EQ(qbeDs->RecordCount(), 0);
}

TEST_F(FormaPeerTest, ProductImageAndParametersMenuOpenTheirDialogs) {
    Iniciar();
    gStFechaCliente = "01/02/2026";
    gStVersionCliente = "4.2.0.1";
    forma->gStSvrVersion = "4.2.0.9";
    QStringList vistos;
    respuestas.Clear();
    respuestas.OnRequest = [&](const TDialogRequest& r) {
        if (r.kind != TDialogRequest::ModalForm) return;
        QString visto = r.formClass;
        if (auto* d = dynamic_cast<TDlgDigiflags*>(r.form)) visto += ":" + QString::number(d->QryGnDigif->RecordCount());
        if (auto* d = dynamic_cast<TDlgDependInfo*>(r.form)) visto += ":" + QString::number(d->cdsMain->RecordCount());
        if (auto* d = dynamic_cast<TFrmGnAcerc*>(r.form))
            visto += ":" + d->LblCaption->text() + "|" + d->lblArchivo->text() + "|" + d->nVersionCliente->text() + "|" +
                     d->nVersionServidor->text();
        vistos << visto;
    };
    forma->MnuIGnDigif->trigger();
    forma->MnuParametrosDependInfo->trigger();
    WindowInput::Clic(forma->ImgCorvanE);
    EXPECT_EQ(vistos, QStringList({"TDlgDigiflags:2", "TDlgDependInfo:7",
                                   "TFrmGnAcerc:Transferencia de Archivos Gestion Documental|KVestrel|4.2.0.1|4.2.0.9"}));
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();

    // Without digiflag codes the menu item opens nothing.
    gLsDigiflags->clear();
    vistos.clear();
    forma->MnuIGnDigif->trigger();
    EXPECT_TRUE(vistos.isEmpty());
}

TEST_F(FormaPeerTest, HostConditionFirstQueryAndLaterQueriesKeepTheCompany) {
    // Set before Iniciar, because the first query, made during the start, is the one that uses the
    // host's condition.
    gStFiltroHost = "AND COD_EMPL > 1001";
    qbeDs->SetCommandText("SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE COD_EMPL > 0");
    // The condition takes effect when it names a field of the dataset, so the fields have to exist
    // before the start.
    for (const char* n : {"COD_EMPR", "COD_EMPL"}) qbeDs->AddField(n, TFieldType::ftFloat);
    qbeDs->AddField("NOM_EMPL", TFieldType::ftString, 80);
    Iniciar();
    EXPECT_TRUE(ErroresMostrados().isEmpty()) << ErroresMostrados().join("|").toStdString();
    ASSERT_TRUE(qbeDs->Active());
    EXPECT_EQ(qbeDs->RecordCount(), 2);  // company 1, above 1001
    // The next run of the query-by-example button keeps the company's condition.
    forma->KSDBQbe1->Kquery("");
    // The extra row is one the host's condition had excluded; that condition has gone while the
    // company's remains.
    EXPECT_EQ(qbeDs->RecordCount(), 3);
    for (qbeDs->First(); !qbeDs->Eof(); qbeDs->Next()) EXPECT_EQ(qbeDs->FieldByName("COD_EMPR")->AsInteger(), 1);
}

TEST_F(FormaPeerTest, LoginPaths) {
    const struct {
        const char* name;
        QString usuario;
        QString parametro;   // left by the menu ("" none)
        QStringList errores;
        bool completa;
    } casos[] = {
        {"failure_with_text", "FALLA", "", {"X:Error al iniciar sesión: Clave de acceso vencida"}, false},
        {"two_without_value", "MENU", "",
         {"X:No ha ejecutado el programa a través del Menú CORVANE VUV o el tiempo de sesión ha sido superado."},
         false},
        {"two_with_value", "MENU", "KVestrel", {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        // The error log accumulates. Removing it, together with clearing the calls, lets one form
        // run all the cases independently.
        QFile::remove(sesion.LogFile());
        peer.ClearCalls();
        ResetSiblingLibraries();
        if (!c.parametro.isEmpty()) ZluSetParams(c.parametro);
        gStUsuarioHost = c.usuario;
        Iniciar();
        EXPECT_EQ(ErroresMostrados(), c.errores);
        EXPECT_EQ(Metodos().contains("AsignaEmpresa"), c.completa);
        bool cargada = false;
        // Blank in each case: either nothing was left by the menu or the start has consumed it.
        EXPECT_EQ(ZluGetParams(cargada), "");
    }
}

TEST_F(FormaPeerTest, BridgedProtocolCallsSetAppserverFirst) {
    gStProtocolo = "NET";
    Iniciar();
    const QStringList m = Metodos();
    ASSERT_GE(m.size(), 2);
    // Just the first two calls are compared, since a completed start goes on to the company calls.
    EXPECT_EQ(m.mid(0, 2), QStringList({"Set_Appserver", "ProgramLogin"}));
    EXPECT_EQ(Args("Set_Appserver"), QVariantList({"NET", "127.0.0.1"}));
}

TEST_F(FormaPeerTest, CloseRecordsTheProgramExit) {
    Iniciar();
    peer.ClearCalls();
    forma->Close();
    EXPECT_EQ(Args("ActualizarSalidas"), QVariantList{"KVestrel"});
}

}  // namespace
