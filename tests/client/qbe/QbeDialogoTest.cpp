// The query-by-example dialog as a form: a run from the button's arguments to
// the built text, the restricted and all-records checks, the operator, date
// and sort helpers, and the saved queries on real files under a temporary
// configuration root.
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "controls/KsCmCod.h"
#include "controls/KsFecha.h"
#include "controls/UGNDLG.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include "tests/client/qbe/QtPrint.h"
#include "tests/support/WindowInput.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The form a query-by-example button sits on; its class names the folder.
class TFrmPrueba : public TForm {
public:
    // Carpeta and Llenar spell this class name out as text, so renaming the class means changing
    // both.
    VESTREL_COMPONENT(TFrmPrueba)
    TFrmPrueba() : TForm(&Application) {}
};

// The order fixes the grid rows, which are counted from 1 because row 0 holds the headings:
// NOM_EMPL is row 1, FEC_INGR row 3. The labels matter too, as the search test looks for parts of
// them.
std::vector<TArCampos> Campos() {
    return {{"NOM_EMPL", "Nombres", "S", ""},
            {"COD_EMPL", "Código", "I", ""},
            {"FEC_INGR", "Fecha de Ingreso", "D", ""},
            {"OBS_ERVA", "Observaciones", "M", ""}};
}

// A file that can't be opened reads as empty text. Line ends are reduced to a single newline so
// that the expected contents are the same on every platform.
QString Leer(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll()).replace("\r\n", "\n");
}

// Creates the folder first, since a test may write a query before the dialog has saved one. A
// failed ASSERT leaves only this helper; the calling test goes on and is reported as failed.
void Escribir(const QString& archivo, const QString& texto) {
    QDir().mkpath(QFileInfo(archivo).path());
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
}

// Runs the dialog without a user. Each test has its own configuration root, and a responder
// answers every request in place of a person, while enDialogo plays the part of the clicks and
// typing.
class QbeDialogoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        viejaRaiz = qgetenv("VESTREL_ROOT");
        // Set before the form and the dialog are created, so that whatever they look up under the
        // root lands in the temporary folder.
        qputenv("VESTREL_ROOT", raiz.path().toUtf8());
        // The date format is global to the process and a run changes it. It is kept here and put
        // back in TearDown so that one test can't affect the next.
        viejoFormato = FormatSettings.ShortDateFormat;
        forma = std::make_unique<TFrmPrueba>();
        dlg = new TKQBE(forma.get());
        r.OnRequest = [this](const TDialogRequest& q) {
            // Only the request for this form runs the scripted actions. A message box raised by
            // one of those actions is a request too, and without this test it would start them a
            // second time. Llenar sets no actions, hence the check for an empty function.
            if (q.kind == TDialogRequest::ModalForm && q.form == dlg && enDialogo) enDialogo();
        };
    }
    void TearDown() override {
        // The dialog was built on the form, so it goes first, while the form still exists.
        delete dlg;
        forma.reset();
        FormatSettings.ShortDateFormat = viejoFormato;
        qputenv("VESTREL_ROOT", viejaRaiz);
    }

    // One run with the given filter state; the dialog runs `enDialogo`.
    bool Correr(QString& sql, bool restringir = false, short where = 0, bool filtros = false,
                const QString& formato = "dd/mm/yyyy") {
        // The filters, letters, columns and sql are passed by reference. Tests set the fixture
        // members before the run and read the outcome from the same members afterwards.
        return dlg->FboGn_LlamarQBE(false, false, filtros, "BI_EMPLE", contr, emple, contrato, empleado, letras, campos,
                                    short(campos.size()), where, sql, restringir, false, formato);
    }
    // The last folder is the class name of the form that owns the dialog, so each form keeps its
    // own saved queries.
    QString Carpeta() const { return raiz.path() + "/Corvane/Consultas/TFrmPrueba"; }
    // Fills the grid as a run would, without showing the dialog.
    void Llenar() {
        // Set by hand because FboGn_LlamarQBE isn't called here. The folder of the saved queries
        // and the date placeholder depend on these two.
        dlg->FNameOwner = "TFrmPrueba";
        dlg->FStFormatoFecha = "dd/mm/yyyy";
        // This answer ends the form's request at once. EjecutarQBE has filled the grid by then,
        // and because the run counts as cancelled, nothing is written to campos.
        r.Push(mrCancel);
        QString sql;
        dlg->EjecutarQBE(campos, short(campos.size()), 0, sql);
    }
    QStringList Lista() const {
        QStringList l;
        for (int i = 0; i < dlg->LstVwConsulta->count(); ++i) l << dlg->LstVwConsulta->item(i)->text();
        return l;
    }
    QStringList Orden() const {
        QStringList l;
        for (int i = 0; i < dlg->ListBoxO->count(); ++i) l << dlg->ListBoxO->item(i)->text();
        return l;
    }
    // Sets the current row and the selection together, because a Qt list keeps them apart and the
    // dialog may read either. The row has to exist.
    void Elegir(int fila) {
        dlg->LstVwConsulta->setCurrentRow(fila);
        dlg->LstVwConsulta->item(fila)->setSelected(true);
    }

    // Declared in the fixture so that it outlives the dialog; the folder and its files are removed
    // when the fixture is destroyed, after TearDown.
    QTemporaryDir raiz;
    QByteArray viejaRaiz;
    QString viejoFormato;
    std::unique_ptr<TFrmPrueba> forma;
    TKQBE* dlg = nullptr;
    // Hands out the pushed answers in order and records each request, so a test can check which
    // messages appeared and with which texts.
    TRecordingResponder r;
    std::function<void()> enDialogo;
    std::vector<TArCampos> campos = Campos();
    bool contr = false, emple = false;
    // Given their full length up front, because the tests and the filter grids reach the entries
    // by index, as in contrato[0].
    QStringList contrato = QStringList(20), empleado = QStringList(8);
    QString letras;
};

TEST_F(QbeDialogoTest, AcceptedRunBuildsTheTextAndRemembersTheCriteria) {
    campos[1].lStValoCampo = "> 5";
    enDialogo = [this] {
        EXPECT_EQ(dlg->Caption(), "CORVANE QBE - Query by Example Ver 20.0.7.3");
        // Celda takes the column first and then the row. Column 0 is the label, 1 the criterion, 2
        // the type letter and 3 the column name.
        EXPECT_EQ(dlg->Celda(1, 2), "> 5");          // the remembered criterion
        EXPECT_EQ(dlg->Celda(1, 3), "dd/mm/yyyy");   // the date placeholder
        EXPECT_EQ(dlg->Celda(0, 1), "Nombres");
        EXPECT_EQ(dlg->Celda(2, 1), "S");
        EXPECT_EQ(dlg->Celda(3, 1), "NOM_EMPL");
        EXPECT_FALSE(dlg->PageControl1->isTabVisible(1));  // no filter page without PermiteFiltro
        dlg->SetCelda(1, 1, "JUAN");
        // The sort button works on the selected row, so choosing row 2 first is what adds COD_EMPL
        // to the sort list, ascending by default.
        dlg->SeleccionarFila(2);
        dlg->SpdBtnCriterioClick();
        dlg->SpdBttnAceptar->click();
    };
    // The caller may pass a command already begun. The built text is appended to it, so the X has
    // to survive at the front.
    QString sql = "X";
    ASSERT_TRUE(Correr(sql, false, 1));
    // The table name serves as the prefix in the conditions and in the sort clause. The date row
    // still holds its placeholder and the memo row is empty, so neither appears.
    EXPECT_EQ(sql, "X where  (UPPER(BI_EMPLE.NOM_EMPL) like UPPER('JUAN')) and (BI_EMPLE.COD_EMPL > 5)"
                   " order by BI_EMPLE.COD_EMPL ASC");
    EXPECT_EQ(campos[0].lStValoCampo, "JUAN");
    EXPECT_EQ(dlg->FNameOwner, "TFrmPrueba");
    EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/mm/yyyy");
}

TEST_F(QbeDialogoTest, CancelledRunHandsBackWhatItReceived) {
    // Values that differ from the defaults, so that a cancelled run that reset them would be
    // noticed.
    contr = true;
    contrato[0] = "GER";
    letras = "AP";
    enDialogo = [this] {
        EXPECT_TRUE(dlg->PageControl1->isTabVisible(1));
        EXPECT_TRUE(dlg->CBIndActiA->isChecked());
        EXPECT_TRUE(dlg->CBIndActiP->isChecked());
        EXPECT_FALSE(dlg->CBIndActiI->isChecked());
        EXPECT_EQ(dlg->SGAdicContr->item(0, 1)->text(), "GER");
        // Edits a filter and a criterion before cancelling. Neither may reach the caller's
        // variables.
        dlg->SGAdicContr->item(0, 1)->setText("OTRO");
        dlg->SetCelda(1, 1, "JUAN");
        dlg->SpdBttnCancelar->click();
    };
    QString sql;
    EXPECT_FALSE(Correr(sql, false, 0, true));
    EXPECT_EQ(sql, "");
    EXPECT_TRUE(contr);
    EXPECT_EQ(contrato[0], "GER");
    EXPECT_EQ(letras, "AP");
    EXPECT_EQ(campos[0].lStValoCampo, "") << "a cancelled run remembers nothing";
}

TEST_F(QbeDialogoTest, FiltersAndStatusLettersComeBackFromAnAcceptedRun) {
    enDialogo = [this] {
        dlg->CBAdicEmple->setChecked(true);
        // The grid row is the index in the list, so row 1 comes back in empleado[1].
        dlg->SGAdicEmple->item(1, 1)->setText("Perez");
        dlg->CBAdicContr->setChecked(true);  // ticked without a value: not in force
        // Ticked in the order J, A, but the letters come back as "AJ": their order is the dialog's
        // own and not that of the clicks.
        dlg->CBIndActiJ->setChecked(true);
        dlg->CBIndActiA->setChecked(true);
        dlg->SpeedButton1->click();
    };
    QString sql;
    ASSERT_TRUE(Correr(sql, false, 0, true));
    // A filter travels back in its own variables and adds nothing to the sql text.
    EXPECT_EQ(sql, "");
    EXPECT_TRUE(r.Texts().isEmpty()) << "a ticked filter skips the all-records question";
    EXPECT_TRUE(emple);
    EXPECT_FALSE(contr);
    EXPECT_EQ(empleado[1], "Perez");
    EXPECT_EQ(letras, "AJ");
}

TEST_F(QbeDialogoTest, RestrictedAndAllRecordsChecks) {
    // The two checks count differently. The restricted one asks only whether a row holds some
    // text, so the placeholder satisfies it. The other asks whether a criterion would really
    // narrow the result, so the placeholder alone still brings up the question, while 01/02/2020
    // doesn't.
    const struct {
        const char* name;
        bool restringir;
        QString fecha;     // what the date row holds
        int respuesta;     // the answer to a message
        QStringList textos;
        bool aceptado;
    } casos[] = {
        {"restricted_empty", true, "", mrOk, {TKQBE::kTextoRestringido}, false},
        {"restricted_placeholder_counts", true, "dd/mm/yyyy", mrOk, {}, true},
        {"all_records_no", false, "dd/mm/yyyy", mrNo, {TKQBE::kPreguntaTodos}, false},
        {"all_records_yes", false, "", mrYes, {TKQBE::kPreguntaTodos}, true},
        {"criterion_no_question", false, "01/02/2020", mrOk, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        r.Clear();
        // Answers are used in the order of the requests: the first belongs to the form, the second
        // to the message shown from inside it. Every row gets mrOk for the form and two still end
        // refused, so acceptance depends on the accept button's own checks.
        r.Push(mrOk);  // the dialog's own request
        r.Push(c.respuesta);
        enDialogo = [&] {
            dlg->SetCelda(1, 3, c.fecha);
            dlg->SpdBttnAceptar->click();
        };
        QString sql;
        EXPECT_EQ(Correr(sql, c.restringir), c.aceptado);
        EXPECT_EQ(r.Texts(), c.textos);
        if (!c.aceptado) EXPECT_EQ(dlg->ModalResult, mrNone) << "the dialog stays open";
    }
    // The restricted message: exclamation icon, OK only, empty title.
    r.Clear();
    enDialogo = [&] {
        dlg->SetCelda(1, 3, "");
        dlg->SpdBttnAceptar->click();
    };
    QString sql;
    // The result doesn't matter here; only the recorded message is examined.
    Correr(sql, true);
    ASSERT_FALSE(r.Requests().empty());
    // The message is raised while the form is open, so it is recorded after the form's own request
    // and comes last.
    const TDialogRequest& m = r.Requests().back();
    EXPECT_EQ(m.caption, "");
    EXPECT_EQ(m.type, TMsgDlgType::mtWarning);
    EXPECT_EQ(m.buttons, unsigned(mbOK));
}

TEST_F(QbeDialogoTest, OperatorsDatesSearchAndSortHelpers) {
    Llenar();
    // Operators: the popup appends, the combo replaces.
    dlg->SeleccionarFila(2);
    dlg->SetCelda(1, 2, "COD_EMPL");
    // Position 12 in the operator list is EXPR( ). The popup adds it directly behind the text
    // already in the cell, with no space between.
    dlg->PruebaToken1Click(12);
    EXPECT_EQ(dlg->Celda(1, 2), "COD_EMPLEXPR( )");
    dlg->KsCmbCodigo1->setCurrentIndex(12);
    dlg->KsCmbCodigo1Change();
    EXPECT_EQ(dlg->Celda(1, 2), "EXPR( )");
    // The popup and the combo use the same positions, so the list of codes and the combo's items
    // have to stay the same length.
    ASSERT_EQ(TKQBE::CodigosOperador().size(), 14);
    EXPECT_EQ(dlg->KsCmbCodigo1->Items().size(), 14);

    // Dates: read with the session's format, written with the run's.
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    // The picker's date is read with the session format, set here to day first. That is why
    // 01/02/2020 below means 1 February and is written as 2020-02-01.
    dlg->FStFormatoSesion = "dd/mm/yyyy";
    // The format is taken from a menu caption, where & only marks the shortcut letter. It has to
    // be removed, or it would end up in every date.
    dlg->SetupFechaQBEClick("yyyy-&mm-dd");
    EXPECT_EQ(dlg->FormatoFechaQBE(), "yyyy-mm-dd");
    dlg->SeleccionarFila(3);
    // After an operator the date is added with a space and in quotes. An empty cell or one with
    // the placeholder is replaced by the bare date; here the placeholder is recognised although
    // the chosen format is already yyyy-mm-dd. The value Unknown means that no date was picked and
    // leaves the cell alone.
    const struct {
        QString antes, fecha, despues;
    } fechas[] = {{">=", "31/01/2020", ">= '2020-01-31'"},
                  {"", "31/01/2020", "2020-01-31"},
                  {"dd/mm/yyyy", "31/01/2020", "2020-01-31"},
                  {"between", "01/02/2020", "between '2020-02-01'"},
                  {">=", "Unknown", ">="}};
    for (const auto& f : fechas) {
        dlg->SetCelda(1, 3, f.antes);
        dlg->KsFchQBE->Fecha = f.fecha;
        dlg->KsFchQBEClick();
        EXPECT_EQ(dlg->Celda(1, 3), f.despues) << f.antes.toStdString();
    }

    // The search edit selects the first row whose label holds the text.
    dlg->Edit1->setText("ingr");
    // The search ignores case and matches anywhere in the label: "ingr" finds "Fecha de Ingreso".
    // Without a match, as with "zzz" below, the selection stays where it was.
    EXPECT_EQ(dlg->FilaSeleccionada(), 3);
    dlg->Edit1->setText("nomb");
    EXPECT_EQ(dlg->FilaSeleccionada(), 1);
    dlg->Edit1->setText("zzz");
    EXPECT_EQ(dlg->FilaSeleccionada(), 1);

    // Double click on the criterion appends the column.
    dlg->SetCelda(1, 1, "EXPR(");
    // Qt counts data rows from 0 without the headings, so this cell is the one that Celda(1, 1)
    // reads.
    dlg->StringGrid1->setCurrentCell(0, 1);
    dlg->StringGrid1DblClick(dlg->StringGrid1);
    EXPECT_EQ(dlg->Celda(1, 1), "EXPR(NOM_EMPL");

    // Sort list: no duplicate column, direction change, moves, removal.
    dlg->SeleccionarFila(2);
    dlg->SpdBtnCriterioClick();
    // A second click on the same row has to leave the list unchanged, as a column may be sorted on
    // only once.
    dlg->SpdBtnCriterioClick();
    dlg->SeleccionarFila(1);
    // The direction applies to the next line added. COD_EMPL, already in the list, stays ascending
    // until its line is selected and RdGrpOrdenClick is called.
    dlg->RdDesc->setChecked(true);
    dlg->SpdBtnCriterioClick();
    EXPECT_EQ(Orden(), QStringList({"COD_EMPL - ASC", "NOM_EMPL - DESC"}));
    dlg->ListBoxO->setCurrentRow(0);
    dlg->RdGrpOrdenClick();
    EXPECT_EQ(Orden(), QStringList({"COD_EMPL - DESC", "NOM_EMPL - DESC"}));
    dlg->ListBoxO->setCurrentRow(1);
    dlg->SpbArribaClick();
    EXPECT_EQ(Orden(), QStringList({"NOM_EMPL - DESC", "COD_EMPL - DESC"}));
    dlg->ListBoxO->setCurrentRow(0);
    dlg->SpbArribaClick();  // the first stays first
    EXPECT_EQ(Orden(), QStringList({"NOM_EMPL - DESC", "COD_EMPL - DESC"}));
    dlg->SpbAbajoClick();
    EXPECT_EQ(Orden(), QStringList({"COD_EMPL - DESC", "NOM_EMPL - DESC"}));
    dlg->SpdBttnBorradoClick();
    EXPECT_EQ(Orden().size(), 1);

    // Limpiar: date rows get the placeholder, the sort list stays.
    dlg->SpdBttnLimpiarClick();
    EXPECT_EQ(dlg->Celda(1, 1), "");
    // The placeholder follows the run's own format, set in Llenar, and not the yyyy-mm-dd chosen
    // from the menu earlier in this test.
    EXPECT_EQ(dlg->Celda(1, 3), "dd/mm/yyyy");
    EXPECT_EQ(Orden().size(), 1);
}

// A person's grid: a click on a criterion cell opens its editor, and what is
// typed there is still in the editor when the next button, key or menu acts.
class QbeEditorTest : public QbeDialogoTest {
protected:
    QRect Celda(int fila, int columna) const {
        return dlg->StringGrid1->visualRect(dlg->StringGrid1->model()->index(fila - 1, columna));
    }
    QWidget* Vista() const { return dlg->StringGrid1->viewport(); }
    QLineEdit* Editor(int fila) const {
        return qobject_cast<QLineEdit*>(dlg->StringGrid1->indexWidget(dlg->StringGrid1->model()->index(fila - 1, 1)));
    }
    // Clicks the criterion of `fila` and types `texto` into its editor.
    QLineEdit* Teclear(int fila, const QString& texto) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
        WindowInput::Clic(Vista(), Celda(fila, 1).center());
        QLineEdit* e = Editor(fila);
        EXPECT_NE(e, nullptr) << "a click on the criterion opens its editor";
        if (e) WindowInput::Escribir(e, texto);
        return e;
    }
};

TEST_F(QbeEditorTest, EveryButtonAndEnterTakeWhatTheOpenEditorHolds) {
    const struct {
        const char* name;
        std::function<void(TKQBE*)> cerrar;
    } casos[] = {
        {"aceptar", [](TKQBE* d) { WindowInput::Clic(d->SpdBttnAceptar); }},
        {"enter_in_the_editor", [](TKQBE* d) { WindowInput::Tecla(d->StringGrid1, Qt::Key_Return); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        r.Clear();
        campos = Campos();
        QLineEdit* editor = nullptr;
        enDialogo = [&] {
            editor = Teclear(1, "JUAN");
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), "JUAN");
            c.cerrar(dlg);
        };
        QString sql;
        EXPECT_TRUE(Correr(sql, false, 1));
        EXPECT_EQ(sql, " where  (UPPER(BI_EMPLE.NOM_EMPL) like UPPER('JUAN'))");
        EXPECT_TRUE(r.Texts().isEmpty()) << "no all-records question with a criterion typed";
    }
}

TEST_F(QbeEditorTest, NewSavedQueryTakesWhatTheOpenEditorHolds) {
    enDialogo = [&] {
        ASSERT_NE(Teclear(2, "> 7"), nullptr);
        WindowInput::Clic(dlg->SpdBttnNueva);
        WindowInput::Clic(dlg->SpdBttnCancelar);
    };
    QString sql;
    EXPECT_FALSE(Correr(sql));
    EXPECT_EQ(Leer(Carpeta() + "/SQL001.kqb"), "[SQL]\nCOD_EMPL=> 7\nFEC_INGR=dd/mm/yyyy\n");
}

TEST_F(QbeEditorTest, TheEditorOffersTheOperatorsAndADoubleClickAddsTheColumn) {
    enDialogo = [&] {
        QLineEdit* editor = Teclear(2, "100 ");
        ASSERT_NE(editor, nullptr);
        // A right click in the editor opens the operators, not the edit menu.
        WindowInput::Clic(editor, QPoint(-1, -1), Qt::RightButton);
        ASSERT_TRUE(dlg->PppMnExpresiones->isVisible());
        QAction* o = dlg->PppMnExpresiones->actions().at(11);  // " or "
        WindowInput::Clic(dlg->PppMnExpresiones, dlg->PppMnExpresiones->actionGeometry(o).center());
        EXPECT_FALSE(dlg->PppMnExpresiones->isVisible());
        EXPECT_EQ(editor->text(), "100  or ") << "what was typed stays, the operator follows";
        EXPECT_EQ(editor->cursorPosition(), editor->text().size());
        EXPECT_EQ(dlg->Celda(1, 2), "100  or ");

        // A double click on a criterion appends its column, also when the
        // first click of it opened the editor.
        WindowInput::DobleClic(Vista(), Celda(1, 1).center());
        EXPECT_EQ(dlg->Celda(1, 1), "NOM_EMPL");
        if (QLineEdit* e = Editor(1)) EXPECT_EQ(e->text(), "NOM_EMPL");
        WindowInput::Clic(dlg->SpdBttnCancelar);
    };
    QString sql;
    EXPECT_FALSE(Correr(sql));
}

TEST_F(QbeEditorTest, RowsMoveByTheirFixedCellAndRangesSelect) {
    enDialogo = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        QTableWidget* g = dlg->StringGrid1;
        EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsSelectable) << "the fixed column";
        EXPECT_EQ(g->selectionMode(), QAbstractItemView::ContiguousSelection);
        QTest::mousePress(WindowInput::Ventana(g), Qt::LeftButton, {}, WindowInput::EnVentana(Vista(), Celda(1, 0).center()));
        QTest::mouseRelease(WindowInput::Ventana(g), Qt::LeftButton, {}, WindowInput::EnVentana(Vista(), Celda(3, 0).center()));
        EXPECT_EQ(g->verticalHeader()->visualIndex(0), 2) << "the first row now shows third";
        WindowInput::Clic(dlg->SpdBttnCancelar);
    };
    QString sql;
    EXPECT_FALSE(Correr(sql));
}

// ---- saved queries ----

TEST_F(QbeDialogoTest, SavesAFreshFileUnderTheNextFreeNumber) {
    Llenar();
    // The folder doesn't exist yet. That counts as having no queries and isn't an error.
    dlg->SetupConsultas();
    EXPECT_TRUE(Lista().isEmpty());
    EXPECT_EQ(dlg->FConsultas, 0);

    dlg->SetCelda(1, 1, "JUAN\r\nCARLOS");
    dlg->SetCelda(1, 2, "> 5");
    dlg->ListBoxO->addItems({"COD_EMPL - ASC", "NOM_EMPL - DESC"});
    dlg->SpdBttnNuevaClick();
    EXPECT_EQ(Lista(), QStringList({"SQL001"}));
    // The empty memo row has no line, while the date row is saved with its placeholder. The line
    // break typed in the name has become one space.
    EXPECT_EQ(Leer(Carpeta() + "/SQL001.kqb"),
              "[SQL]\nNOM_EMPL=JUAN CARLOS\nCOD_EMPL=> 5\nFEC_INGR=dd/mm/yyyy\n\n"
              "[ORDER]\n0=COD_EMPL - ASC\n1=NOM_EMPL - DESC\n");

    // After a rename the count points at a name that is taken: the next free
    // one is used and the existing file is left as it was.
    Escribir(Carpeta() + "/SQL002.kqb", "[SQL]\nCOD_EMPL=1\n");
    dlg->SetupConsultas();
    EXPECT_EQ(dlg->FConsultas, 2);
    QFile::rename(Carpeta() + "/SQL001.kqb", Carpeta() + "/Mia.kqb");
    // The files were changed outside the dialog, so the list has to be read again before a new
    // query is saved.
    dlg->SetupConsultas();
    dlg->SpdBttnNuevaClick();
    // Mia and SQL002 sort before it, so the new name is the last item.
    EXPECT_EQ(Lista().last(), "SQL003");
    EXPECT_EQ(Leer(Carpeta() + "/SQL002.kqb"), "[SQL]\nCOD_EMPL=1\n");
    EXPECT_TRUE(QFile::exists(Carpeta() + "/SQL003.kqb"));
}

TEST_F(QbeDialogoTest, LoadsCriteriaAndSortAndRewritesOldForms) {
    Llenar();
    // The file below holds a date placeholder in another format, as happens when a query was saved
    // under a different setting.
    dlg->FStFormatoFecha = "yyyy/mm/dd";
    Escribir(Carpeta() + "/Vieja.kqb",
             "[SQL]\nnom_empl=PEDRO\nFEC_INGR=dd/mm/yyyy\nOBS_ERVA=EXPR(COD_EMPR = 2)\n"
             "[ORDER]\n0=NOM_EMPL - DESC\n1=COD_EMPR; DROP TABLE X - ASC\n2=COD_EMPL - ASC\n");
    // A value left from earlier work. The file has no key for this row, so loading has to clear
    // it, or the old 99 would silently join the loaded query.
    dlg->SetCelda(1, 2, "99");
    dlg->SetupConsultas();
    ASSERT_EQ(Lista(), QStringList({"Vieja"}));
    Elegir(0);
    dlg->LstVwConsultaClick();
    EXPECT_EQ(TKQBE::Imagen(dlg->LstVwConsulta->item(0)), 1);
    // The key in the file is nom_empl in small letters, so keys are matched to columns without
    // regard to case.
    EXPECT_EQ(dlg->Celda(1, 1), "PEDRO");
    EXPECT_EQ(dlg->Celda(1, 2), "") << "a row without a key loads empty";
    EXPECT_EQ(dlg->Celda(1, 3), "yyyy/mm/dd");
    EXPECT_EQ(dlg->Celda(1, 4), "") << "an expression that fails the check loads empty";
    // The line with COD_EMPR is dropped because that column isn't offered, and the remaining lines
    // close up in their order.
    EXPECT_EQ(Orden(), QStringList({"NOM_EMPL - DESC", "COD_EMPL - ASC"}));
    // Loading also writes to disk: the old placeholder is replaced in the file by the one for the
    // current format.
    EXPECT_TRUE(Leer(Carpeta() + "/Vieja.kqb").contains("FEC_INGR=yyyy/mm/dd\n"));

    // And what it builds holds no raw text.
    QString sql;
    dlg->AsignarSQL(campos, 0, sql, int(campos.size()));
    // No table was given, so the columns carry no prefix. The new placeholder is recognised as an
    // empty date and adds nothing.
    EXPECT_EQ(sql, " and (UPPER(NOM_EMPL) like UPPER('PEDRO')) order by NOM_EMPL DESC,COD_EMPL ASC");
}

TEST_F(QbeDialogoTest, PreviousNextStayWithinTheList) {
    Llenar();
    for (const char* n : {"A", "B", "C"}) Escribir(Carpeta() + "/" + n + ".kqb", QString("[SQL]\nNOM_EMPL=%1\n").arg(n));
    dlg->SetupConsultas();
    EXPECT_EQ(Lista(), QStringList({"A", "B", "C"}));
    // No selection: either button loads the first.
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnSiguiente);
    EXPECT_EQ(dlg->Celda(1, 1), "A");
    // One handler serves both buttons and tells the direction from the sender passed to it.
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnAnterior);
    EXPECT_EQ(dlg->Celda(1, 1), "A") << "nothing before the first";
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnSiguiente);
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnSiguiente);
    EXPECT_EQ(dlg->Celda(1, 1), "C");
    // A count larger than the list (a file that went meanwhile) changes nothing.
    dlg->FConsultas = 7;
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnSiguiente);
    EXPECT_EQ(dlg->Celda(1, 1), "C");
    EXPECT_EQ(dlg->LstVwConsulta->currentRow(), 2);
    dlg->SpdBttnAnteriorClick(dlg->SpdBttnAnterior);
    EXPECT_EQ(dlg->Celda(1, 1), "B");
    // Image 1 marks the query that is loaded. When the selection moves from C to B, the mark has
    // to move with it, so C goes back to 0.
    EXPECT_EQ(TKQBE::Imagen(dlg->LstVwConsulta->item(1)), 1);
    EXPECT_EQ(TKQBE::Imagen(dlg->LstVwConsulta->item(2)), 0);
}

TEST_F(QbeDialogoTest, DeleteRemovesTheFileAndItsItem) {
    Llenar();
    for (const char* n : {"A", "B"}) Escribir(Carpeta() + "/" + n + ".kqb", "[SQL]\n");
    dlg->SetupConsultas();
    // Without a selection the button does nothing; both files stay in the list.
    dlg->SpdBttnBorraConsultaClick();  // nothing selected
    EXPECT_EQ(Lista().size(), 2);
    Elegir(0);
    dlg->SpdBttnBorraConsultaClick();
    EXPECT_EQ(Lista(), QStringList({"B"}));
    // The count has to follow the list at once, without another call to SetupConsultas.
    EXPECT_EQ(dlg->FConsultas, 1);
    EXPECT_FALSE(QFile::exists(Carpeta() + "/A.kqb"));
    EXPECT_TRUE(QFile::exists(Carpeta() + "/B.kqb"));
}

TEST_F(QbeDialogoTest, RenameChecksTheName) {
    Llenar();
    for (const char* n : {"A", "B"}) Escribir(Carpeta() + "/" + n + ".kqb", QString("[SQL]\nNOM_EMPL=%1\n").arg(n));
    dlg->SetupConsultas();
    Elegir(0);

    // Spaces around the name are removed before the file is renamed.
    dlg->LstVwConsultaEdited("  Activos  ");
    EXPECT_EQ(Lista(), QStringList({"Activos", "B"}));
    EXPECT_TRUE(QFile::exists(Carpeta() + "/Activos.kqb"));
    EXPECT_FALSE(QFile::exists(Carpeta() + "/A.kqb"));

    for (const QString& malo : {QString(""), QString("  "), QString("../x"), QString("a/b"), QString("a\\b"),
                                QString("c:x"), QString("a\x01")}) {
        // Forgets the earlier messages, so the comparison below proves that this name alone gave
        // exactly one.
        r.Clear();
        dlg->LstVwConsultaEdited(malo);
        EXPECT_EQ(Lista(), QStringList({"Activos", "B"})) << malo.toStdString();
        EXPECT_EQ(r.Texts(), QStringList({TKQBE::kNombreInvalido}));
    }
    EXPECT_TRUE(QFile::exists(Carpeta() + "/Activos.kqb"));
    // This is where "../x" would have put the file: one folder above the form's own.
    EXPECT_FALSE(QFile::exists(raiz.path() + "/Corvane/Consultas/x.kqb"));

    // A name that exists, and a source that went: the platform's error.
    EXPECT_THROW(dlg->LstVwConsultaEdited("B"), EInOutError);
    // Differs from the existing B only in case and is refused as well, even where the file system
    // would keep the two apart.
    EXPECT_THROW(dlg->LstVwConsultaEdited("b"), EInOutError);
    EXPECT_EQ(Lista(), QStringList({"Activos", "B"}));
    QFile::remove(Carpeta() + "/Activos.kqb");
    EXPECT_THROW(dlg->LstVwConsultaEdited("Otra"), EInOutError);
    // When renaming fails, the list keeps the old name, so it never shows one that has no file
    // behind it.
    EXPECT_EQ(Lista(), QStringList({"Activos", "B"}));
}

TEST_F(QbeDialogoTest, ListsEveryFileSortedWithoutCase) {
    Llenar();
    QDir().mkpath(Carpeta());
    // Written from 300 down to 1, so the order of creation can't pass for the sorted order. The
    // number is padded to three digits, which makes text order and number order agree.
    for (int i = 300; i >= 1; --i) Escribir(Carpeta() + QString("/SQL%1.kqb").arg(i, 3, 10, QChar('0')), "[SQL]\n");
    Escribir(Carpeta() + "/beta.kqb", "");
    Escribir(Carpeta() + "/Alfa.kqb", "");
    Escribir(Carpeta() + "/nota.txt", "");
    dlg->SetupConsultas();
    // The 300 numbered files plus beta and Alfa. nota.txt has another extension and isn't counted.
    EXPECT_EQ(dlg->FConsultas, 302);
    const QStringList l = Lista();
    EXPECT_EQ(l.first(), "Alfa");
    // Tells the two sort orders apart: by character code, small letters come after capitals and
    // beta would follow SQL300.
    EXPECT_EQ(l[1], "beta");
    EXPECT_EQ(l.last(), "SQL300");
}

}  // namespace
