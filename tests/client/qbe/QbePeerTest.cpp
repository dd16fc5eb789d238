// The query-by-example button and its dialog against the application-server
// peer: what the user types reaches the server only as literals or checked
// expressions, company filters hold, the join path runs, and the lookup
// dialog's query-first path opens the dialog.
#include "core/Dialogs.h"
#include "tests/client/data/PeerFixture.h"
#include "controls/Captura.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/UGNDLG.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include "tests/client/qbe/QtPrint.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Bare form that owns the button and the dataset of the fixture, so destroying it takes both with
// it.
class TFrmPrueba : public TForm {
public:
    VESTREL_COMPONENT(TFrmPrueba)
    TFrmPrueba() : TForm(&Application) {}
};

class QbePeerTest : public ::testing::Test {
protected:
    // Builds the chain from the server outwards: the connection is opened first, the dataset is
    // then pointed at it, and the button gets the dataset before Inicializar and Kquery run. The
    // first Kquery adds a condition that is false for any row, so a test starts with an empty
    // result. ClearCalls comes after it, which keeps the setup traffic out of what Enviado reads.
    void SetUp() override {
        ASSERT_TRUE(SharedPeer().Started()) << SharedPeer().Error().toStdString();
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        forma = std::make_unique<TFrmPrueba>();
        cds = new SClientDataSet(forma.get());
        cds->ProviderName = "DtsPTemporal";
        cds->SetRemoteServer(conn.get());
        cds->SetCommandText("SELECT COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL FROM BI_EMPLE");
        qbe = new TKSDBQbe(forma.get());
        qbe->SetDataset(cds);
        qbe->Inicializar(false);
        qbe->FCodEmpr = "1";
        qbe->Kquery(" And  1=0");
        SharedPeer().ClearCalls();
        // Stands in for the user: only a modal request whose form is the global KQBE is handled,
        // so message questions pass through untouched. The test's hook runs first. Accept is
        // clicked only if the hook left ModalResult at mrNone, so a hook that cancels is not
        // overruled.
        r.OnRequest = [this](const TDialogRequest& q) {
            if (q.kind != TDialogRequest::ModalForm || !KQBE || q.form != KQBE) return;
            if (enDialogo) enDialogo(KQBE);
            if (KQBE->ModalResult == mrNone) KQBE->SpdBttnAceptar->click();
        };
    }
    // The form goes first because the dataset it owns still points at the connection; the other
    // order would leave that pointer dangling during the dataset's destruction.
    void TearDown() override {
        forma.reset();
        conn.reset();
    }
    // Runs the button with `criterio` typed in the row of `campo`.
    void Correr(const QString& campo, const QString& criterio) {
        // Captures by copy because the hook stays stored in enDialogo after Correr returns. Rows
        // count from 1, cell column 3 holds the field name and column 1 the criterion; endsWith
        // lets NOM_EMPL also match a name with a table in front.
        enDialogo = [campo, criterio](TKQBE* d) {
            for (int i = 1; i <= d->Filas(); ++i)
                if (d->Celda(3, i).endsWith(campo)) d->SetCelda(1, i, criterio);
        };
        qbe->Click();
    }
    // Takes the last GetRecords call since the log was cleared, or empty text if there was none.
    // Trimming drops line ends around the command, so callers can compare the rest exactly.
    QString Enviado() {
        const QJsonArray c = SharedPeer().CallsOf("GetRecords");
        return c.isEmpty() ? QString() : c.last().toObject()["commandText"].toString().trimmed();
    }
    // Walks the dataset in its own order, so comparisons with the list also check the row order.
    // The company check sits here so that each test reading the rows also proves that none belongs
    // to another company.
    QList<double> Empleados() {
        QList<double> l;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            EXPECT_EQ(cds->FieldByName("COD_EMPR")->AsInteger(), 1) << "another company's row";
            l << cds->FieldByName("COD_EMPL")->AsFloat();
        }
        return l;
    }

    QTemporaryDir raiz;
    std::unique_ptr<SDCOMConnection> conn;
    std::unique_ptr<TFrmPrueba> forma;
    // Raw pointers because the form owns both objects; they are invalid once TearDown has reset
    // it.
    SClientDataSet* cds = nullptr;
    TKSDBQbe* qbe = nullptr;
    TRecordingResponder r;
    // What the test does inside the open dialog. It must be set before Click, since the dialog is
    // answered while Click is still running.
    std::function<void(TKQBE*)> enDialogo;
};

// Checks both sides of each criterion: the exact text sent and the rows that come back. For
// example, 1003 is a number and goes in bare, while "1 OR 1=1" is not, so it becomes one quoted
// literal that matches no code. A refused EXPR leaves no condition at all, so the company's three
// employees return.
TEST_F(QbePeerTest, CriteriaReachTheServerAsTheirConditions) {
    // The company condition is not in the dataset's command; it is derived from FCodEmpr, which
    // SetUp puts at 1.
    const QString base = "SELECT COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL FROM BI_EMPLE WHERE COD_EMPR = 1";
    // cola is the text expected after base, and filas the employee codes expected in dataset
    // order.
    const struct {
        const char* campo;
        QString criterio;
        QString cola;
        QList<double> filas;
    } casos[] = {
        {"NOM_EMPL", "ana%", " and (UPPER(BI_EMPLE.NOM_EMPL) like UPPER('ana%'))", {1002}},
        {"COD_EMPL", "1003", " and (BI_EMPLE.COD_EMPL=1003)", {1003}},
        {"COD_EMPL", "between 1001 and 1002", " and (BI_EMPLE.COD_EMPL between 1001 and 1002)", {1001, 1002}},
        {"COD_EMPL", "EXPR(COD_EMPL > 1001 AND UPPER(NOM_EMPL) LIKE 'L%')",
         " and (COD_EMPL > 1001 AND UPPER(NOM_EMPL) LIKE 'L%')", {1003}},
        // Attempts to reach the other company's rows or the schema.
        {"NOM_EMPL", "x') OR 1=1 OR ('", " and (UPPER(BI_EMPLE.NOM_EMPL) like UPPER('x'') OR 1=1 OR ('''))", {}},
        {"COD_EMPL", "1 OR 1=1", " and (BI_EMPLE.COD_EMPL='1 OR 1=1')", {}},
        {"COD_EMPL", "> 0 OR COD_EMPR = 2", " and (BI_EMPLE.COD_EMPL = '> 0 OR COD_EMPR = 2')", {}},
        {"COD_EMPL", "EXPR(COD_EMPL > 0) OR (COD_EMPL > 0)", " and ((COD_EMPL > 0) OR (COD_EMPL > 0))",
         {1001, 1002, 1003}},
        {"COD_EMPL", "EXPR(COD_EMPL > 0) OR COD_EMPR = 2",
         " and (BI_EMPLE.COD_EMPL = 'EXPR(COD_EMPL > 0) OR COD_EMPR = 2')", {}},
        {"COD_EMPL", "EXPR(COD_EMPL > 0 OR COD_EMPR = 2)", "", {1001, 1002, 1003}},
        {"COD_EMPL", "EXPR(COD_EMPL IN (SELECT COD_EMPL FROM BI_EMPLE))", "", {1001, 1002, 1003}},
        {"COD_EMPL", "EXPR(1=1); DELETE FROM BI_EMPLE", "", {1001, 1002, 1003}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.criterio.toStdString());
        r.Push(mrOk);
        r.Push(mrYes);  // the all-records question when nothing usable is left
        Correr(c.campo, c.criterio);
        EXPECT_EQ(Enviado(), base + c.cola);
        EXPECT_EQ(Empleados(), c.filas);
        // Drops answers the case did not use, such as the mrYes when a condition was sent;
        // otherwise they would answer a dialog of the next case.
        r.Clear();
        // The next run starts from an empty grid.
        for (auto& campo : qbe->gArCampos()) campo.lStValoCampo.clear();
    }
    // The cases above see at most three employees, so the fourth row is outside company 1.
    // Counting all four at the end shows that the typed DELETE never ran as a statement.
    EXPECT_EQ(SharedPeer().QueryValue("SELECT COUNT(*) FROM BI_EMPLE").toInt(), 4);
}

// The status box and a grid criterion are used together. The status must arrive as a list on
// NM_CONTR, and the grid's condition must close the text, after the join filters.
TEST_F(QbePeerTest, StatusFilterRunsTheJoinedQuery) {
    qbe->PermiteFiltro = true;
    enDialogo = [](TKQBE* d) {
        d->CBIndActiA->setChecked(true);
        for (int i = 1; i <= d->Filas(); ++i)
            if (d->Celda(3, i) == "NOM_EMPL") d->SetCelda(1, i, "ana%");
    };
    qbe->Click();
    EXPECT_EQ(qbe->FStValorIndicador, "A");
    const QString enviado = Enviado();
    EXPECT_TRUE(enviado.contains("AND NM_CONTR.IND_ACTI in ('A')")) << enviado.toStdString();
    EXPECT_TRUE(enviado.endsWith(" and (UPPER(BI_EMPLE.NOM_EMPL) like UPPER('ana%'))")) << enviado.toStdString();
    EXPECT_EQ(Empleados(), QList<double>({1002}));
}

// Reloads the company's rows first, because SetUp leaves the dataset empty and an empty result
// could not show that cancelling kept anything. After the cancel no new request may exist, the
// three rows must remain and the global KQBE must be null again.
TEST_F(QbePeerTest, CancelKeepsTheDatasetAndTheDialogGoes) {
    qbe->Kquery("");
    SharedPeer().ClearCalls();
    enDialogo = [](TKQBE* d) { d->SpdBttnCancelar->click(); };
    qbe->Click();
    EXPECT_TRUE(SharedPeer().CallsOf("GetRecords").isEmpty());
    EXPECT_EQ(Empleados().size(), 3);
    EXPECT_EQ(KQBE, nullptr);
}

TEST_F(QbePeerTest, LookupQueryFirstOpensTheDialog) {
    // The global lookup form is created only when missing and is owned by Application, so it
    // outlives this test.
    if (!Captura) Captura = new TCaptura(&Application);
    TClientDataSet destino;
    destino.FieldDefs.Add("IDE_RESP", TFieldType::ftFloat);
    destino.CreateDataSet();
    TKPField boton(nullptr);
    boton.Name = "KPFldResp";
    boton.Servidor = conn.get();
    boton.DataSet = &destino;
    boton.SQL = {"SELECT COD_EMPL, NOM_EMPL", "FROM   BI_EMPLE", "WHERE  COD_EMPR = 1"};
    boton.Variables = {"COD_EMPL"};
    boton.Destino = {"IDE_RESP"};
    boton.Titulos = {"Identificación", "Nombres"};
    boton.Tag = 1;
    bool dialogo = false;
    QList<double> vistos;
    // Replaces the fixture's handler because two forms appear in one call: the query dialog, which
    // gets the criterion, and then the lookup form, whose rows are recorded before it is closed.
    // The return after the first branch keeps one request from being handled twice.
    r.OnRequest = [&](const TDialogRequest& q) {
        if (q.kind != TDialogRequest::ModalForm) return;
        if (KQBE && q.form == KQBE) {
            dialogo = true;
            for (int i = 1; i <= KQBE->Filas(); ++i)
                if (KQBE->Celda(3, i).endsWith("NOM_EMPL")) KQBE->SetCelda(1, i, "luis");
            KQBE->SpdBttnAceptar->click();
            return;
        }
        if (q.form == Captura) {
            for (Captura->CdsTmp->First(); !Captura->CdsTmp->Eof(); Captura->CdsTmp->Next())
                vistos << Captura->CdsTmp->FieldByName("COD_EMPL")->AsFloat();
            Captura->BitBtn2->click();
        }
    };
    // Closing the lookup through BitBtn2 makes the call return false. The single code 1003 shows
    // that the criterion typed beforehand had already narrowed the list to luis.
    EXPECT_FALSE(FboCapturaKPField(&boton));
    EXPECT_TRUE(dialogo);
    EXPECT_EQ(vistos, QList<double>({1003}));
}

}  // namespace
