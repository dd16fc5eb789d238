// The lookup dialog against the application-server peer: the empty first
// open, the accept rules, titles, the incremental search and what a call
// leaves behind.
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "tests/client/data/PeerFixture.h"
#include "controls/Captura.h"
#include "controls/KPField.h"
#include "controls/KsCmCod.h"
#include "controls/UCorvaneDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dataset/DBClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Types the text into the edit one key at a time, as the user would.
void Teclear(QLineEdit* e, const QString& texto) {
    // sendEvent returns after the edit has handled the key, so each character is processed before
    // the next one. The key code is 0 and the character travels in the event's text. Using setText
    // instead would skip the key handling that the incremental search tests exercise.
    for (QChar c : texto) {
        QKeyEvent ev(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &ev);
    }
}

const QStringList kEmpleados = {"SELECT COD_EMPL, NOM_EMPL, APE_EMPL", "FROM   BI_EMPLE", "WHERE  COD_EMPR = 1"};

// Each test configures the button, sets enDialogo and calls FboCapturaKPField. The modal request
// for the dialog arrives at r.OnRequest, which runs enDialogo while the dialog is open, so checks
// on the dialog's live state belong in that function.
class CapturaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedPeer().Started()) << SharedPeer().Error().toStdString();
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        // The dialog is a global owned by Application and outlives a single test, so state left in
        // it carries over to the next one. It is created here only when none exists.
        if (!Captura) Captura = new TCaptura(&Application);
        // Cleared after connecting, so that Comandos lists just the statements sent by the test
        // itself.
        SharedPeer().ClearCalls();

        destino.FieldDefs.Add("IDE_RESP", TFieldType::ftFloat);
        destino.FieldDefs.Add("NOMBRE", TFieldType::ftString, 40);
        destino.CreateDataSet();
        destino.AppendRecord({1.0, QString("antes")});
        // Makes the appended row part of the base data instead of a pending change. Each test
        // starts on the record (1, "antes").
        destino.MergeChangeLog();
        destino.First();

        boton = std::make_unique<TKPField>(nullptr);
        boton->Name = "KPFldResp";
        boton->Servidor = conn.get();
        boton->DataSet = &destino;
        boton->SQL = kEmpleados;
        // The trailing space and lower case here, and "nombre" in Destino, exercise the name
        // matching: the accept tests still find COD_EMPL and NOMBRE through them.
        boton->Variables = {"cod_empl ", "NOM_EMPL"};
        boton->Destino = {"IDE_RESP", "nombre"};
        boton->Titulos = {"Identificación", "Nombres", "Apellidos"};
        // The lookup dialog runs the test's actions and is then cancelled
        // unless they closed it; any other form (the query-by-example
        // dialog) is cancelled.
        r.OnRequest = [this](const TDialogRequest& q) {
            // Message boxes are not modal forms and get no action here; the tests read their texts
            // from r afterwards.
            if (q.kind != TDialogRequest::ModalForm || !q.form) return;
            if (q.form != Captura) {
                q.form->ModalResult = mrCancel;
                return;
            }
            if (enDialogo) enDialogo();
            // Reached with mrNone when the actions did not close the dialog, for example after a
            // refused accept. Cancelling then ends the call with false.
            if (Captura->ModalResult == mrNone) Captura->BitBtn2->click();
        };
    }
    void TearDown() override {
        // The button holds a plain pointer to the connection, so it is destroyed first.
        boton.reset();
        conn.reset();
    }
    // Moves the list to the row of an employee and presses "Aceptar".
    void Aceptar(double empleado) {
        enDialogo = [this, empleado] {
            // A failed ASSERT leaves this lambda only, not the test. The accept button is then not
            // pressed and the responder cancels the dialog.
            ASSERT_TRUE(Captura->CdsTmp->Locate("COD_EMPL", empleado));
            Captura->BitBtnAceptar->click();
            // Read straight after the click, before the responder can cancel. This is how a test
            // tells a refused accept (mrNone) from a completed one (mrOk).
            resultadoModal = Captura->ModalResult;
        };
    }
    // Returns the statements in call order since the last ClearCalls, so index 0 is the first
    // query a dialog call sent.
    QStringList Comandos() {
        QStringList r;
        for (const auto& c : SharedPeer().CallsOf("GetRecords")) r << c.toObject()["commandText"].toString();
        return r;
    }

    std::unique_ptr<SDCOMConnection> conn;
    TClientDataSet destino;
    std::unique_ptr<TKPField> boton;
    TRecordingResponder r;
    std::function<void()> enDialogo;
    int resultadoModal = -1;
};

// The dialog first opens the query with a condition that matches no rows. The condition is joined
// with AND when some line already has a WHERE, in upper or lower case, and starts a WHERE of its
// own otherwise.
TEST_F(CapturaTest, EmptyFirstOpenDependsOnWhereInAnyLine) {
    struct Case {
        QStringList sql;
        const char* sufijo;
    } cases[] = {
        {{"SELECT COD_EMPL FROM BI_EMPLE"}, " WHERE 1=0"},
        {{"SELECT COD_EMPL", "FROM BI_EMPLE", "where COD_EMPR = 1"}, " AND 1=0"},
        {{"SELECT COD_EMPL FROM BI_EMPLE Where COD_EMPR = 1"}, " AND 1=0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCaptura::CondicionVacia(c.sql), c.sufijo);
        SharedPeer().ClearCalls();
        boton->SQL = c.sql;
        // False because enDialogo is not set in this test, so the responder cancels the dialog.
        EXPECT_FALSE(FboCapturaKPField(boton.get()));
        const QStringList cmds = Comandos();
        // The first statement is the empty open and the second the full list, so both must exist
        // before they are indexed.
        ASSERT_GE(cmds.size(), 2);
        EXPECT_TRUE(cmds[0].trimmed().endsWith(QString(c.sufijo).trimmed())) << cmds[0].toStdString();
        EXPECT_FALSE(cmds[1].contains("1=0")) << "Tag 0 shows the whole list";
    }
}

TEST_F(CapturaTest, AcceptCopiesIntoValoresAndIntoFieldsOnlyWhileEditing) {
    // In browse state the chosen row reaches Valores alone; the fields and LookUpValue keep what
    // they had. Edit and insert states also assign those.
    struct Case {
        TDataSetState estado;
        bool asignado;
    } cases[] = {{dsBrowse, false}, {dsEdit, true}, {dsInsert, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.estado);
        // Drops the edit or insert left open by the previous case, so that each case sets its own
        // state from browse.
        destino.Cancel();
        destino.First();
        if (c.estado == dsEdit) destino.Edit();
        if (c.estado == dsInsert) destino.Insert();
        const QString antes = destino.FieldByName("NOMBRE")->AsString();
        // A nonzero Tag must come back unchanged after the call, because the dialog marks fields
        // through Tag while it fills them.
        destino.FieldByName("IDE_RESP")->Tag = 7;
        boton->LookUpField = "APE_EMPL";
        boton->LookUpValue = "previo";
        int tagEnValidacion = -1;
        // Captures the Tag at the moment of validation. NOMBRE has Tag 0, so the 1000 expected
        // below is the mark the dialog adds; -1 would mean that validation never ran.
        destino.FieldByName("NOMBRE")->OnValidate = [&](TField* f) { tagEnValidacion = f->Tag; };
        Aceptar(1002);
        EXPECT_TRUE(FboCapturaKPField(boton.get()));
        EXPECT_EQ(resultadoModal, mrOk);
        EXPECT_EQ(boton->Valores, QStringList({"1002", "Ana Maria"}));
        EXPECT_EQ(boton->Variables, QStringList({"cod_empl ", "NOM_EMPL"})) << "the caller's list is not changed";
        EXPECT_EQ(destino.FieldByName("IDE_RESP")->Tag, 7);
        if (c.asignado) {
            EXPECT_EQ(destino.FieldByName("IDE_RESP")->AsFloat(), 1002.0);
            EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), "Ana Maria");
            EXPECT_EQ(tagEnValidacion, 1000);
            EXPECT_EQ(boton->LookUpValue, "Gomez Suarez");
        } else {
            EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), antes);
            EXPECT_EQ(boton->LookUpValue, "previo");
        }
        EXPECT_EQ(gKPFieldActivo, nullptr);
        // The handler refers to tagEnValidacion, which dies with this iteration, while the field
        // lives on into the next case.
        destino.FieldByName("NOMBRE")->OnValidate = nullptr;
    }
}

TEST_F(CapturaTest, DefinitionErrorsCloseWithOkAndKeepTheLinesBefore) {
    struct Case {
        QStringList variables, destino;
        QString mensaje;
        QStringList valores;  // what the button's Valores hold after the call
        QString nombre;       // the second target field after the call
    } cases[] = {
        {{"COD_EMPL", " "}, {"IDE_RESP", "NOMBRE"}, "[Error en VARIABLES][Linea (2) vacia ]", {"1002"}, "antes"},
        {{"COD_EMPL", "NOM_XXXX"}, {"IDE_RESP", "NOMBRE"},
         "[Error en VARIABLES][no existe variable <NOM_XXXX> en Query ]", {"1002"}, "antes"},
        {{"COD_EMPL", "NOM_EMPL"}, {"IDE_RESP"}, "[Error en DESTINO][Linea (2) vacia ]", {"1002", "Ana Maria"},
         "antes"},
        {{" ", "NOM_EMPL"}, {"IDE_RESP", "NOMBRE"}, "[Error en VARIABLES][Linea (1) vacia ]", {"viejo"}, "antes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mensaje.toStdString());
        destino.Cancel();
        destino.First();
        destino.Edit();
        boton->Variables = c.variables;
        boton->Destino = c.destino;
        boton->LookUpField = "APE_EMPL";
        boton->LookUpValue = "previo";
        boton->Valores = {"viejo"};
        r.Clear();
        Aceptar(1002);
        EXPECT_TRUE(FboCapturaKPField(boton.get()));
        EXPECT_EQ(resultadoModal, mrOk) << "the dialog closes with OK after the message";
        EXPECT_EQ(r.Texts().value(0), c.mensaje);
        const bool primeraCopiada = c.valores != QStringList({"viejo"});
        EXPECT_EQ(destino.FieldByName("IDE_RESP")->AsFloat(), primeraCopiada ? 1002.0 : 1.0);
        EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), c.nombre);
        EXPECT_EQ(boton->Valores, c.valores);
        EXPECT_EQ(boton->LookUpValue, primeraCopiada ? "Gomez Suarez" : "previo");
    }
    // A double click goes the same way and closes too.
    destino.Cancel();
    destino.First();
    destino.Edit();
    boton->Variables = {"COD_EMPL", " "};
    boton->Destino = {"IDE_RESP", "NOMBRE"};
    enDialogo = [this] {
        ASSERT_TRUE(Captura->CdsTmp->Locate("COD_EMPL", 1003.0));
        Captura->DBGrid1DblClick(Captura);
        resultadoModal = Captura->ModalResult;
    };
    EXPECT_TRUE(FboCapturaKPField(boton.get()));
    EXPECT_EQ(resultadoModal, mrOk);
    EXPECT_EQ(boton->Valores, QStringList({"1003"}));
}

TEST_F(CapturaTest, AMissingLookUpFieldColumnIsReportedAndTheFieldsAreStillAssigned) {
    destino.Cancel();
    destino.First();
    destino.Edit();
    // Unlike a wrong name in Variables, a wrong LookUpField does not block the accept: the message
    // is shown, the fields and Valores are filled, and LookUpValue keeps "previo".
    boton->LookUpField = "NO_EXISTE";
    boton->LookUpValue = "previo";
    r.Clear();
    Aceptar(1002);
    EXPECT_TRUE(FboCapturaKPField(boton.get()));
    EXPECT_EQ(resultadoModal, mrOk);
    const QString mensaje =
        " Error de parametrización de componente [KPFldResp] campo LookUpField [NO_EXISTE] no encontrado en query de consulta ";
    EXPECT_TRUE(r.Texts().contains(mensaje)) << r.Texts().join(" | ").toStdString();
    EXPECT_EQ(destino.FieldByName("IDE_RESP")->AsFloat(), 1002.0);
    EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), "Ana Maria");
    EXPECT_EQ(boton->Valores, QStringList({"1002", "Ana Maria"}));
    EXPECT_EQ(boton->LookUpValue, "previo");
}

TEST_F(CapturaTest, CancelTitlesAndWhatACallLeavesBehind) {
    FormatSettings.ShortDateFormat = "";
    boton->Titulos = {"Identificación", "Nombres"};
    Captura->CdsTmp->SetIndexFieldNames("NOM_EMPL");
    QStringList items;
    QString version;
    bool aceptarHabilitado = false;
    enDialogo = [&] {
        items = Captura->CmbCampos->Items();
        version = Captura->LblVersion->text();
        aceptarHabilitado = Captura->BitBtnAceptar->isEnabled();
    };
    destino.Edit();
    EXPECT_FALSE(FboCapturaKPField(boton.get()));
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(items, QStringList({"Identificación", "Nombres", "APE_EMPL"}));
    EXPECT_EQ(version, TCaptura::TextoVersion(QDate::currentDate()));
    EXPECT_EQ(TCaptura::TextoVersion(QDate(2024, 5, 1)), "Versión 24.0 2024");
    EXPECT_TRUE(aceptarHabilitado);
    int titulos = 0;
    for (const QString& t : r.Texts()) titulos += t == "[Error en TITULOS][Falta definicion de titulos]";
    EXPECT_EQ(titulos, 2);  // after the empty open and after the list
    EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), "antes");
    EXPECT_FALSE(Captura->CdsTmp->Active());
    EXPECT_EQ(Captura->CdsTmp->IndexFieldNames(), "NOM_EMPL") << "the caller's order stays";
    Captura->CdsTmp->SetIndexFieldNames("");
    EXPECT_EQ(gKPFieldActivo, nullptr);
    EXPECT_TRUE(Captura->CdsTmp->ReadOnly);
    EXPECT_FALSE(Captura->ImgCorvane->pixmap().isNull());  // the branding picture
    EXPECT_EQ(Captura->ImgCorvane->toolTip(), "Acerca de CorvanE");
}

TEST_F(CapturaTest, QueryByExampleFirstAndDoubleClickOnEmptyList) {
    boton->Tag = 1;  // the query-by-example dialog first; cancelled here, so the list stays empty
    // Starts false so that the later check also fails if the lookup dialog never opened and this
    // function never ran.
    bool vacia = false;
    enDialogo = [&] {
        vacia = Captura->CdsTmp->RecordCount() == 0;
        // With no current row, a double click must not count as an accept: the result stays mrNone
        // and the responder cancels.
        Captura->DBGrid1DblClick(Captura);
        EXPECT_EQ(Captura->ModalResult, mrNone);
        EXPECT_FALSE(Captura->BitBtnAceptar->isEnabled());
    };
    EXPECT_FALSE(FboCapturaKPField(boton.get()));
    EXPECT_TRUE(vacia) << Comandos().join(" | ").toStdString();
    EXPECT_FALSE(gBoAceptado);
}

TEST_F(CapturaTest, DoubleClickAcceptsTheCurrentRow) {
    enDialogo = [&] {
        ASSERT_TRUE(Captura->CdsTmp->Locate("COD_EMPL", 1003.0));
        Captura->DBGrid1DblClick(Captura);
    };
    // Insert state is needed for the accept to write to the field; in browse state NOMBRE would
    // not receive "Luis".
    destino.Insert();
    EXPECT_TRUE(FboCapturaKPField(boton.get()));
    EXPECT_EQ(destino.FieldByName("NOMBRE")->AsString(), "Luis");
}

TEST_F(CapturaTest, IncrementalSearch) {
    enDialogo = [&] {
        auto* e = Captura->edtBusqueda;
        Captura->CmbCampos->SetItemIndex(1);  // NOM_EMPL
        // Two lower-case letters land on "Ana Maria", so the search matches the start of the text
        // without regard to case.
        Teclear(e, "an");
        EXPECT_EQ(Captura->CdsTmp->FieldByName("NOM_EMPL")->AsString(), "Ana Maria");
        Captura->CmbCampos->SetItemIndex(0);  // COD_EMPL, a number
        // The handler is called directly. Changing the search column clears the text typed for the
        // previous one.
        Captura->CmbCamposClick(Captura);
        EXPECT_EQ(e->text(), "");
        Teclear(e, "100");
        // Fills the second box to show that the next key empties it, even though "x" is rejected
        // for a numeric column and the search text stays "100".
        Captura->edtValor->setText("algo");
        Teclear(e, "x");
        EXPECT_EQ(e->text(), "100");
        EXPECT_EQ(Captura->edtValor->text(), "");
        Captura->edtValor->setText("1003");
        // The button copies the value from edtValor into the search box and moves the list to that
        // row, without typing.
        Captura->SpeedButton1->click();
        EXPECT_EQ(e->text(), "1003");
        EXPECT_EQ(Captura->CdsTmp->FieldByName("COD_EMPL")->AsFloat(), 1003.0);
    };
    EXPECT_FALSE(FboCapturaKPField(boton.get()));
}

TEST(CapturaLifetime, FreedDialogLeavesNoDanglingReference) {
    // The application frees what it owns (at shutdown or a reset): the next
    // call must make a new dialog, not reach the freed one.
    delete Captura;
    // Owned by Application just as in the fixture. Reset frees it, and the global must then be
    // null because the fixture's creation test relies on that to know a new dialog is needed.
    Captura = new TCaptura(&Application);
    Application.Reset();
    EXPECT_EQ(Captura, nullptr);
}

}  // namespace

