// The DocuWare data module and the document-type chooser against the
// application-server peer.
#include "tests/support/AppServerPeer.h"
#include "controls/Captura.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "dms/DocuWareData.h"
#include "transfer/DtmVestrel.h"
#include "dms/FrmDocumento.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One server process serves the whole suite, with the extra rows inserted once, while the
// connection and both data modules are made anew for each test. The tests therefore share the
// database but not the position or state of a data set.
class DocuWareTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sPeer = new TAppServerPeerProcess();
        // Without a server there is nothing to fill; SetUp then fails each test with the server's
        // error text.
        if (!sPeer->Started()) return;
        // A second association of the same user, a second division, a type of
        // that division and a type whose division is not listed.
        sPeer->ExecSql("INSERT INTO GN_ASUDK (COD_EMPR, RMT_ASOC, USU_DOCU, COD_USUA, USU_SISO, IND_ACTI) VALUES "
                       "(1, 2, 'dw_otro', 'ADMIN', 'S', 'A')");
        // Type 9 belongs to association 2, type 3 to the division 20 added below, and type 4 names
        // division 99, which gets no row.
        sPeer->ExecSql("INSERT INTO GN_TIDTL (COD_EMPR, RMT_ASOC, RMT_TIPO, COD_DIVI, NOM_TIPO) VALUES "
                       "(1, 2, 9, 10, 'De la otra asociacion'), (1, 1, 3, 20, 'Nomina'), (1, 1, 4, 99, 'Sin division')");
        sPeer->ExecSql("INSERT INTO GN_DTDTL (COD_EMPR, RMT_ASOC, COD_DIVI, NOM_DIVI) VALUES (1, 1, 20, 'Nomina')");
    }
    static void TearDownTestSuite() {
        delete sPeer;
        sPeer = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sPeer->Started()) << sPeer->Error().toStdString();
        Application.Tag = 1;
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        DtmVestrel = new TDtmVestrel(nullptr);
        // The connection is already open when the modules receive it, and they get a plain pointer
        // while conn keeps the ownership.
        DtmVestrel->SetRemoteServer(conn.get());
        DtmDocuWareData = new TDtmDocuWareData(nullptr);
        DtmDocuWareData->SetRemoteServer(conn.get());
    }
    void TearDown() override {
        delete FrmDocumento;
        delete DtmDocuWareData;
        delete DtmVestrel;
        DtmVestrel = nullptr;
        delete Captura;
        Captura = nullptr;
        // Released after the modules, which were given its plain pointer.
        conn.reset();
        Application.Tag = 0;
    }
    // Reading the list moves the current type, so it ends back on the first record to leave a
    // known position.
    QList<int> Tipos() {
        QList<int> r;
        SClientDataSet* t = DtmDocuWareData->SClntDtStGnTidtl;
        for (t->First(); !t->Eof(); t->Next()) r << t->FieldByName("RMT_TIPO")->AsInteger();
        t->First();
        return r;
    }
    static TAppServerPeerProcess* sPeer;
    std::unique_ptr<SDCOMConnection> conn;
    TRecordingResponder r;
};
TAppServerPeerProcess* DocuWareTest::sPeer = nullptr;

TEST_F(DocuWareTest, AssociationTypesAndDivisions) {
    TDtmDocuWareData* d = DtmDocuWareData;
    EXPECT_EQ(d->OpenDataForIntegration(1), 0);
    // An unknown user gives 1 and a known one 0. After the 1, opening the types still returns 0
    // but leaves both data sets closed, so that return value alone does not tell whether there are
    // types.
    EXPECT_EQ(d->OpenDataPermissionsByUser(1, "NADIE"), 1);
    EXPECT_EQ(d->OpenDataTypesByUser(), 0);
    EXPECT_FALSE(d->SClntDtStGnTidtl->Active());
    EXPECT_FALSE(d->SClntDtStGnDtdtl->Active());

    EXPECT_EQ(d->OpenDataPermissionsByUser(1, "ADMIN"), 0);
    d->OpenDataTypesByUser();
    // Type 9 is absent because it hangs from association 2.
    EXPECT_EQ(Tipos(), QList<int>({1, 2, 3, 4}));  // the first association only
    EXPECT_EQ(d->SClntDtStGnTidtl->FieldByName("RMT_TIPO")->DisplayLabel(), "Secuencial Tipo");
    EXPECT_EQ(d->SClntDtStGnDtdtl->FieldByName("NOM_DIVI")->DisplayLabel(), "Nombre División");

    // The order matters: types 3, 1 and 3 move the divisions to 20, 10 and 20 again. Type 4 then
    // finds no division 99 and the position stays at 20; straight after type 1 it would have
    // stayed at 10.
    struct Case {
        int tipo, division;
    } cases[] = {{3, 20}, {1, 10}, {3, 20}, {4, 20}};  // a type without its division leaves the divisions where they were
    for (const Case& c : cases) {
        ASSERT_TRUE(d->SClntDtStGnTidtl->Locate("RMT_TIPO", c.tipo));
        EXPECT_EQ(d->SClntDtStGnDtdtl->FieldByName("COD_DIVI")->AsInteger(), c.division) << c.tipo;
    }
    // Opening the integration data again must close the divisions left open by the previous user's
    // types.
    d->OpenDataForIntegration(1);
    EXPECT_FALSE(d->SClntDtStGnDtdtl->Active());
    // Calls the handler directly, so the closed data sets can be checked while the module still
    // exists; TearDown deletes it.
    d->DataModuleDestroy(d);
    EXPECT_FALSE(d->SClntDtStGnAsudk->Active());
    EXPECT_FALSE(d->SClntDtStGnTidtl->Active());
}

TEST_F(DocuWareTest, ChooserAndItsEmployeeList) {
    DtmDocuWareData->OpenDataPermissionsByUser(1, "ADMIN");
    DtmDocuWareData->OpenDataTypesByUser();
    FrmDocumento = new TFrmDocumento(nullptr);
    EXPECT_EQ(FrmDocumento->Caption(), "Tabla de Retención Documental");
    TKPField* b = FrmDocumento->KPFldCodEmpl;

    // Sending an existing attachment: the employee document is not inserted.
    b->click();
    // The query is prepared even so, but no list opens, since there is no row in insertion to
    // receive the employee.
    EXPECT_TRUE(r.Requests().empty());
    // The comparison is exact, including the trailing space of the first line and the padding of
    // the second to 72 characters.
    EXPECT_EQ(b->SQL, QStringList({"SELECT COD_EMPL,APE_EMPL || ' ' || NOM_EMPL NOM_EMPL ",
                                   QString("FROM   BI_EMPLE").leftJustified(72), "WHERE  COD_EMPR = 1"}));

    // A direct load: the employee chosen in the list fills the field.
    SClientDataSet* emp = DtmVestrel->SClntDtStBiEmpdo;
    emp->Open();
    // This is the state in which the chooser fills the field; the first click, without it, opened
    // nothing.
    emp->Insert();
    r.OnRequest = [](const TDialogRequest& q) {
        if (q.form != Captura) return;
        ASSERT_TRUE(Captura->CdsTmp->Locate("COD_EMPL", 1002.0));
        // The surnames come first because the query joins APE_EMPL, a space and NOM_EMPL.
        EXPECT_EQ(Captura->CdsTmp->FieldByName("NOM_EMPL")->AsString(), "Gomez Suarez Ana Maria");
        Captura->BitBtnAceptar->click();
    };
    b->click();
    EXPECT_EQ(emp->FieldByName("cod_empl")->AsFloat(), 1002.0);
    // Drops the row so that the dialogs below do not run with an insertion pending.
    emp->Cancel();

    // "Integración" closes with OK on the current type; "Cancelar" with cancel.
    r.OnRequest = [](const TDialogRequest& q) {
        if (auto* f = dynamic_cast<TFrmDocumento*>(q.form)) f->BitBtn2->click();
    };
    // The handler presses the button while the form is being shown, so it must be installed before
    // this call, which would otherwise have nobody to close it.
    EXPECT_EQ(FrmDocumento->ShowModal(), mrOk);
    r.OnRequest = [](const TDialogRequest& q) {
        if (auto* f = dynamic_cast<TFrmDocumento*>(q.form)) f->BitBtn1->click();
    };
    EXPECT_EQ(FrmDocumento->ShowModal(), mrCancel);
}

// Every column of both grids shows its whole title and every text in it,
// without an ellipsis, for the short names of the first association and the
// long one of the second.
TEST_F(DocuWareTest, ColumnsFitTheirTitlesAndTexts) {
    for (int asociacion : {1, 2}) {
        SCOPED_TRACE(asociacion);
        DtmDocuWareData->OpenDataPermissionsByUser(1, "ADMIN");
        // The types are opened for the association that is current, so it has to be located before
        // they are.
        ASSERT_TRUE(DtmDocuWareData->SClntDtStGnAsudk->Locate("RMT_ASOC", asociacion));
        DtmDocuWareData->OpenDataTypesByUser();
        FrmDocumento = new TFrmDocumento(nullptr);
        // Counts the cells measured; without it, empty grids would pass with nothing checked.
        int revisadas = 0;
        // The widths are measured from inside the dialog request, when the form is being shown and
        // its columns have their sizes.
        r.OnRequest = [&](const TDialogRequest& q) {
            auto* f = dynamic_cast<TFrmDocumento*>(q.form);
            if (!f) return;
            for (TDBGrid* g : {f->DBGrid2, f->DBGrid1}) {
                QHeaderView* h = g->horizontalHeader();
                // The style's margin applies on both sides of a title, hence twice.
                const int margenTitulo = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
                // Each side of a cell takes the focus frame margin plus one pixel: a margin of 2
                // asks for 2 * (2 + 1) = 6 pixels beyond the text.
                const int margenCelda = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
                // Titles and cells may use different fonts, so each is measured with its own.
                const QFontMetrics titulo(h->font()), celda(g->font());
                QAbstractItemModel* m = g->model();
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QString t = m->headerData(c, Qt::Horizontal).toString();
                    EXPECT_GE(g->columnWidth(c), titulo.horizontalAdvance(t) + margenTitulo) << t.toStdString();
                    // Goes through the rows of the model, so texts scrolled out of view are
                    // measured too.
                    for (int row = 0; row < m->rowCount(); ++row) {
                        const QString v = m->data(m->index(row, c)).toString();
                        EXPECT_GE(g->columnWidth(c), celda.horizontalAdvance(v) + margenCelda) << v.toStdString();
                        ++revisadas;
                    }
                }
            }
            // Closes the form with cancel, the result expected from ShowModal below.
            f->BitBtn1->click();
        };
        EXPECT_EQ(FrmDocumento->ShowModal(), mrCancel);
        EXPECT_GT(revisadas, 0);
        delete FrmDocumento;
    }
}

}  // namespace
