// The notes and alerts form against the application-server peer: the scope
// of the list and of the count, new notes and alerts with their rules and
// checks, saving again, and deleting a note with its files and employees.
#include "tests/client/notas/NotasPeer.h"
#include "dataset/DBCtrls.h"
#include "controls/FrmNotas.h"
#include "controls/KNavegador.h"
#include "controls/Kdbcmcod.h"
#include "data/SClientDataSet.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTabWidget>
#include "controls/KsFecha.h"
#include "tests/support/WindowInput.h"

namespace {

// Mostrar opens the form through PGenerarNotas and runs a step while it is up. The steps work on
// the form's datasets and controls directly; most tests then read the tables through sPeer once
// the form has closed, to see what was really stored. One form object may be shown several times
// in a test, so each showing has to load its own scope.
class FrmNotasTest : public NotasPeerTest {
protected:
    void SetUp() override {
        NotasPeerTest::SetUp();
        forma = std::make_unique<TFrmNotas>(host.get());
    }
    // The form was built on host, so it goes before the base class tears down.
    void TearDown() override {
        forma.reset();
        NotasPeerTest::TearDown();
    }
    // Shows the notes of form F (or of a field and value) for `usuario`,
    // running `enForma` while the form is up.
    void Mostrar(const QString& usuario, const std::function<void()>& enForma, const QString& campo = {},
                 const QString& valor = {}) {
        // The step runs for the first modal request only, so another one raised by the step itself
        // does not start it again.
        bool mostrada = false;
        r.OnRequest = [&](const TDialogRequest& q) {
            if (q.kind != TDialogRequest::ModalForm || mostrada) return;
            mostrada = true;
            enForma();
        };
        // The field's title goes along only when there is a field; an empty campo asks for the
        // notes of the form as a whole.
        forma->PGenerarNotas(host.get(), conn.get(), usuario, "FrmPrueba", "Prueba de Notas", campo,
                             campo.isEmpty() ? QString() : "Identificación", valor);
        // The handler refers to locals and arguments of this call and must be gone before they
        // are.
        r.OnRequest = nullptr;
    }
    // Sorting frees the tests from the order in which the server returns rows. The walk leaves the
    // dataset at its end.
    QStringList Temas() {
        QStringList t;
        SClientDataSet* n = forma->QryGnNotas;
        for (n->First(); !n->Eof(); n->Next()) t << n->FieldByName("TEM_NOTA")->AsString();
        t.sort();
        return t;
    }
    // Runs a step that must fail and returns its message.
    static QString Falla(const std::function<void()>& paso) {
        // A step that does not fail gives an empty string, so the comparison with the expected
        // message fails. Errors that are not an Exception pass through to the test.
        try {
            paso();
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }
    std::unique_ptr<TFrmNotas> forma;
};

// A note is listed when it belongs to the form and is either the user's own or general ("G").
// Without a field, only notes that have no field count; with one, the field and its value must
// match too.
TEST_F(FrmNotasTest, ListAndCountFollowUserFormFieldAndGeneralNotes) {
    // The arguments are form, number, user, type, field, value and topic. Each row differs from
    // the others in what should let it in or keep it out.
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Propia de ADMIN");
    Nota("FrmPrueba", 2, "CONSULTA", "U", "", "", "Propia de CONSULTA");
    Nota("FrmPrueba", 3, "CONSULTA", "G", "", "", "General");
    Nota("FrmPrueba", 4, "ADMIN", "U", "COD_EMPL", "1001", "Campo 1001");
    Nota("FrmPrueba", 5, "CONSULTA", "G", "COD_EMPL", "1001", "Campo general 1001");
    Nota("FrmPrueba", 6, "ADMIN", "U", "COD_EMPL", "1002", "Campo 1002");
    Nota("FrmOtra", 1, "ADMIN", "U", "", "", "Otra forma");
    // The topics are given in sorted order, as Temas returns them. The lower-case "consulta" and
    // "cod_empl" show that case does not matter. "100%" works as a LIKE pattern, so it finds both
    // 1001 and 1002.
    const struct {
        const char* usuario;
        const char* campo;
        const char* valor;
        QStringList temas;
    } casos[] = {
        {"ADMIN", "", "", {"General", "Propia de ADMIN"}},
        {"consulta", "", "", {"General", "Propia de CONSULTA"}},
        {"AUDITOR", "", "", {"General"}},
        {"ADMIN", "cod_empl", "1001", {"Campo 1001", "Campo general 1001"}},
        {"AUDITOR", "COD_EMPL", "1001", {"Campo general 1001"}},
        {"ADMIN", "COD_EMPL", "100%", {"Campo 1001", "Campo 1002", "Campo general 1001"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.campo + " " + c.valor);
        QStringList temas;
        // The topics are copied while the form is up, because the dataset is closed by the time
        // Mostrar returns.
        Mostrar(c.usuario, [&] { temas = Temas(); }, c.campo, c.valor);
        EXPECT_EQ(temas, c.temas);
        EXPECT_FALSE(forma->QryGnNotas->Active());
        // A new form does the count, so the answer cannot come from rows that Mostrar loaded.
        TFrmNotas cuenta(host.get());
        EXPECT_TRUE(cuenta.PExistenNotas(host.get(), conn.get(), c.usuario, "FrmPrueba", c.campo, c.valor, c.valor));
    }
    TFrmNotas vacia(host.get());
    EXPECT_FALSE(vacia.PExistenNotas(host.get(), conn.get(), "ADMIN", "FrmVacia", "", "", ""));
    // A note on 1002 exists, but it is ADMIN's own and not general, so AUDITOR has none.
    EXPECT_FALSE(vacia.PExistenNotas(host.get(), conn.get(), "AUDITOR", "FrmPrueba", "COD_EMPL", "1002", "1002"));
    // The caption names the field and its value.
    EXPECT_EQ(forma->Caption(), "Prueba de Notas-Identificación-100%");
}

// The steps build on one another. Each refused Post leaves the record open, so the next value is
// filled in on the same record until the Post succeeds.
TEST_F(FrmNotasTest, NewNoteAndAlertFollowTheirRulesAndChecks) {
    Mostrar("ADMIN", [&] {
        SClientDataSet* n = forma->QryGnNotas;
        EXPECT_TRUE(n->IsEmpty());
        // With no notes to list, the form opens on its pages and hides the grid.
        EXPECT_FALSE(forma->DBGrid1->isVisible());
        EXPECT_TRUE(forma->PgeCtrlNotas->isVisible());
        n->Insert();
        EXPECT_EQ(n->FieldByName("USU_ALTE")->AsString(), "ADMIN");
        EXPECT_EQ(n->FieldByName("MOS_NOTA")->AsString(), "S");
        EXPECT_EQ(forma->DBRdGrpTipo->ItemIndex(), 1);  // "Usuario"
        EXPECT_EQ(Falla([&] { n->Post(); }), "No Existe Tema/Objeto de NOTA/ALERTA!!!");
        // The record must stay in insert state after a refusal, or what the user typed would be
        // lost.
        EXPECT_EQ(n->State(), dsInsert);

        // The alert: the flag's rule, then the checks in their order.
        n->FieldByName("ALE_NOTA")->SetAsString("S");
        // Setting the flag fills in priority 1, showing on and mail off.
        EXPECT_EQ(n->FieldByName("PRI_ALER")->AsString(), "1");
        EXPECT_EQ(n->FieldByName("MOS_NOTA")->AsString(), "S");
        EXPECT_EQ(n->FieldByName("COR_ALER")->AsString(), "N");
        // The topic is still empty, yet the date is reported: for an alert, the date is checked
        // before the topic.
        EXPECT_EQ(Falla([&] { n->Post(); }), "No Existe Fecha de Control Para Cumplimiento de Alerta!!");
        n->FieldByName("FEC_ALER")->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        n->FieldByName("PRI_ALER")->Clear();
        // The date is now set and the topic still is not, so the priority also comes before the
        // topic.
        EXPECT_EQ(Falla([&] { n->Post(); }), "No Existe Prioridad de Alerta!!");
        // Choosing through the controls tests their link to the fields as well. Item 0 is stored
        // as "0" for the priority and as "G" for the type.
        forma->DBCCBPrio->ChooseItem(0);
        forma->DBRdGrpTipo->ChooseItem(0);
        EXPECT_EQ(n->FieldByName("TIP_ALER")->AsString(), "G");
        // The user's place in the list depends on the table, so it is looked up by key and not
        // fixed here.
        forma->DBLkpCmbBxUsuAlte->ChooseItem(
            int(forma->DBLkpCmbBxUsuAlte->Keys().indexOf(QVariant(QStringLiteral("CONSULTA")))));
        n->FieldByName("TEM_NOTA")->SetAsString("Renovar contrato");
        n->Post();
        EXPECT_EQ(forma->RmtNota(), 1);

        // Unchecking the alert clears its date and priority.
        n->Insert();
        n->FieldByName("ALE_NOTA")->SetAsString("S");
        n->FieldByName("ALE_NOTA")->SetAsString("N");
        EXPECT_TRUE(n->FieldByName("FEC_ALER")->IsNull());
        EXPECT_TRUE(n->FieldByName("PRI_ALER")->IsNull());
        // Unchecking also turns the show flag off, although a plain new note starts with it on.
        EXPECT_EQ(n->FieldByName("MOS_NOTA")->AsString(), "N");
        n->FieldByName("TEM_NOTA")->SetAsString("Segunda");
        n->Post();
        EXPECT_EQ(forma->RmtNota(), 2);
        EXPECT_TRUE(forma->Modificado());
    });
    const QVariantList fila = sPeer->QueryRow(
        "SELECT TEM_NOTA, ALE_NOTA, TIP_ALER, PRI_ALER, USU_ALTE, USU_NOTA, ACT_ESTA, FEC_ALER FROM GN_NOTAS "
        "WHERE FOR_NOTA = 'FrmPrueba' AND RMT_NOTA = 1");
    // The row is indexed below, so the test has to stop here if the query found nothing.
    ASSERT_EQ(fila.size(), 8);
    EXPECT_EQ(fila[0].toString(), "Renovar contrato");
    EXPECT_EQ(fila[1].toString(), "S");
    EXPECT_EQ(fila[2].toString(), "G");
    EXPECT_EQ(fila[3].toString(), "0");
    EXPECT_EQ(fila[4].toString(), "CONSULTA");
    // Choosing CONSULTA changed USU_ALTE only; USU_NOTA keeps the user who opened the form.
    EXPECT_EQ(fila[5].toString(), "ADMIN");
    // "A" marks a row saved for the first time; the next test expects "M" once a stored note is
    // saved again.
    EXPECT_EQ(fila[6].toString(), "A");
    EXPECT_TRUE(fila[7].toString().startsWith("2026-03-01"));
}

TEST_F(FrmNotasTest, SavingAgainMarksTheNoteModifiedAndAFieldNoteStartsWithItsValue) {
    // The only note has number 4. The one added later must get 5, so numbering goes on from the
    // highest number; counting the rows would give 2.
    Nota("FrmPrueba", 4, "ADMIN", "U", "", "", "Existente");
    Mostrar("ADMIN", [&] {
        SClientDataSet* n = forma->QryGnNotas;
        n->Edit();
        n->FieldByName("DES_NOT1")->SetAsString("Primera linea");
        n->Post();
    });
    EXPECT_EQ(sPeer->QueryRow("SELECT DES_NOT1, ACT_ESTA FROM GN_NOTAS WHERE RMT_NOTA = 4"),
              QVariantList({"Primera linea", "M"}));
    // The time itself varies, so only its presence is checked.
    EXPECT_FALSE(sPeer->QueryValue("SELECT ACT_HORA FROM GN_NOTAS WHERE RMT_NOTA = 4").isNull());

    Mostrar("ADMIN", [&] {
        SClientDataSet* n = forma->QryGnNotas;
        // The stored note has no field, so the field's list is empty even though the form has a
        // note.
        EXPECT_TRUE(n->IsEmpty());
        n->Insert();
        // The field's value serves as the first topic, which lets the Post below pass the topic
        // check with nothing typed.
        EXPECT_EQ(n->FieldByName("TEM_NOTA")->AsString(), "1001");
        n->Post();
    }, "COD_EMPL", "1001");
    // The next number counts every note of the form.
    EXPECT_EQ(sPeer->QueryRow("SELECT RMT_NOTA, CAM_NOTA, CON_CAMP FROM GN_NOTAS WHERE CAM_NOTA IS NOT NULL"),
              QVariantList({5, "COD_EMPL", "1001"}));
}

TEST_F(FrmNotasTest, DeletingANoteTakesItsFilesAndEmployeesOnlyOnceTheNoteIsGone) {
    // Every case starts from the same rows: 2 notes, 3 files and 2 employees, of which note 1 has
    // 2 files and 1 employee.
    auto preparar = [&] {
        for (const char* t : {"GN_NOTAS", "GN_NFILE", "GN_CONOT"}) sPeer->ExecSql(QStringLiteral("DELETE FROM ") + t);
        Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Con archivos");
        Nota("FrmPrueba", 2, "ADMIN", "U", "", "", "Otra");
        sPeer->ExecSql("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
                       "('FrmPrueba', 1, 'C:\\a\\x.pdf', 'Equis'), ('FrmPrueba', 1, 'D:y.doc', 'Ye'), "
                       "('FrmPrueba', 2, 'C:\\z.txt', 'Zeta')");
        sPeer->ExecSql("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) VALUES "
                       "('FrmPrueba', 1, 1, 1001), ('FrmPrueba', 2, 1, 1002)");
    };
    // The counts are in the order notes, files, employees, the same as in quedan.
    auto restantes = [&] {
        return QList<int>{Cuenta("SELECT COUNT(*) FROM GN_NOTAS"), Cuenta("SELECT COUNT(*) FROM GN_NFILE"),
                          Cuenta("SELECT COUNT(*) FROM GN_CONOT")};
    };
    auto borrarPrimera = [&] {
        Mostrar("ADMIN", [&] {
            SClientDataSet* n = forma->QryGnNotas;
            // Moving to note 1 makes the file and employee datasets follow it, which the counts
            // below check. A failure here leaves only this inner function, not the whole test.
            ASSERT_TRUE(n->Locate("RMT_NOTA", 1));
            EXPECT_EQ(forma->QryGnNfile->RecordCount(), 2);
            EXPECT_EQ(forma->QryGnConot->RecordCount(), 1);
            EXPECT_EQ(forma->QryGnConot->FieldByName("DtfNmbEmpleado")->AsString(), "Perez Rojas Juan Carlos");
            Application.Run([&] { forma->DBNvgNotas->BtnClick(nbDelete); });
        });
    };
    const struct {
        const char* caso;
        // The answers are queued in the order of the dialogs: the delete, then the files. The
        // refused case has a third one, after the server's refusal.
        std::vector<int> respuestas;
        bool bloqueada;
        // A delete that goes through takes 1 note, 2 files and 1 employee, so 2, 3, 2 becomes 1,
        // 1, 1. In the other cases nothing may be missing.
        QList<int> quedan;
    } casos[] = {
        {"no to the delete", {mrNo}, false, {2, 3, 2}},
        {"no to the files", {mrYes, mrNo}, false, {2, 3, 2}},
        {"refused by the server", {mrYes, mrYes, mrCancel}, true, {2, 3, 2}},
        {"yes twice", {mrYes, mrYes}, false, {1, 1, 1}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        preparar();
        // RAISE(ABORT) makes the database refuse the delete of the note itself. The files and
        // employees must then still be there, though the user agreed to both questions.
        if (c.bloqueada)
            sPeer->ExecSql("CREATE TRIGGER notas_bloqueadas BEFORE DELETE ON GN_NOTAS "
                           "BEGIN SELECT RAISE(ABORT, 'nota bloqueada'); END");
        r.Clear();
        for (int a : c.respuestas) r.Push(a);
        borrarPrimera();
        // The trigger has to go before the next case, where it would stop preparar from emptying
        // GN_NOTAS. IF EXISTS covers the cases that did not create it.
        sPeer->ExecSql("DROP TRIGGER IF EXISTS notas_bloqueadas");
        EXPECT_EQ(restantes(), c.quedan);
        const QStringList textos = r.Texts();
        ASSERT_GE(textos.size(), 1);
        EXPECT_EQ(textos[0], "Desea Eliminar el Registro?");
        // The form itself is request 0, so the first question is request 1, while Texts() begins
        // with that question.
        EXPECT_EQ(r.Requests()[1].caption, "Prueba de Notas");
        // The question about the files comes only after a yes to the first one.
        if (c.respuestas.size() > 1)
            EXPECT_EQ(textos[1],
                      "La nota seleccionada contiene archivos asociados que serán eliminados.\r\nDesea continuar?");
    }
    // What survives a successful delete is the other note's.
    EXPECT_EQ(sPeer->QueryValue("SELECT RUT_FILE FROM GN_NFILE").toString(), "C:\\z.txt");
}

TEST_F(FrmNotasTest, ANoteJustPostedHasItsOwnListsAndItsDeleteLeavesTheOtherNotesRows) {
    const struct {
        const char* caso;
        bool conArchivo;   // the new note gets a file of its own before it is deleted
    } casos[] = {{"without files", false}, {"with a file of its own", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* t : {"GN_NOTAS", "GN_NFILE", "GN_CONOT"}) sPeer->ExecSql(QStringLiteral("DELETE FROM ") + t);
        Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Con archivos");
        sPeer->ExecSql("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
                       "('FrmPrueba', 1, 'C:\\a\\x.pdf', 'Equis'), ('FrmPrueba', 1, 'D:y.doc', 'Ye')");
        sPeer->ExecSql("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) VALUES ('FrmPrueba', 1, 1, 1001)");
        r.Clear();
        Mostrar("ADMIN", [&] {
            SClientDataSet* n = forma->QryGnNotas;
            SClientDataSet* f = forma->QryGnNfile;
            ASSERT_EQ(f->RecordCount(), 2);
            // A cancelled new note gives the lists back to note 1.
            n->Insert();
            EXPECT_EQ(f->RecordCount(), 0);
            n->Cancel();
            EXPECT_EQ(f->RecordCount(), 2);
            EXPECT_EQ(forma->QryGnConot->RecordCount(), 1);

            n->Insert();
            n->FieldByName("TEM_NOTA")->SetAsString("Nueva");
            n->Post();
            EXPECT_EQ(n->FieldByName("RMT_NOTA")->AsInteger(), 2);
            EXPECT_EQ(f->RecordCount(), 0);
            EXPECT_EQ(forma->QryGnConot->RecordCount(), 0);
            if (c.conArchivo) {
                f->Insert();
                f->FieldByName("RUT_FILE")->SetAsString("C:\\nueva.txt");
                f->Post();
                EXPECT_EQ(f->FieldByName("RMT_NOTA")->AsInteger(), 2);
            }
            r.Push(mrYes);
            r.Push(mrYes);
            Application.Run([&] { forma->DBNvgNotas->BtnClick(nbDelete); });
            // The list is back on note 1, with its rows.
            EXPECT_EQ(n->FieldByName("RMT_NOTA")->AsInteger(), 1);
            EXPECT_EQ(f->RecordCount(), 2);
            EXPECT_EQ(forma->QryGnConot->RecordCount(), 1);
        });
        EXPECT_EQ(r.Texts().size(), c.conArchivo ? 2 : 1) << r.Texts().join("|").toStdString();
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_NOTAS"), 1);
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_NFILE WHERE RMT_NOTA = 1"), 2);
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_NFILE"), 2);
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM GN_CONOT WHERE RMT_NOTA = 1"), 1);
    }
}

TEST_F(FrmNotasTest, ASaveTheServerRefusesDoesNotCountAsAChange) {
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Primera");
    sPeer->ExecSql("CREATE TRIGGER notas_bloqueadas BEFORE UPDATE ON GN_NOTAS "
                   "BEGIN SELECT RAISE(ABORT, 'nota bloqueada'); END");
    const struct {
        const char* caso;
        int respuesta;   // to the reconcile dialog
    } casos[] = {{"kept pending", mrCancel}, {"change cancelled", ReconcileResult(raCancel)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        r.Clear();
        r.Push(c.respuesta);
        r.OnRequest = [&](const TDialogRequest& q) {
            if (q.kind != TDialogRequest::ModalForm || !dynamic_cast<TFrmNotas*>(q.form)) return;
            SClientDataSet* n = static_cast<TFrmNotas*>(q.form)->QryGnNotas;
            n->Edit();
            n->FieldByName("DES_NOT2")->SetAsString("Cambio");
            n->Post();
        };
        TFrmNotas una(host.get());
        EXPECT_EQ(una.PVerNota(host.get(), conn.get(), "ADMIN", "FRMPRUEBA", 1), "N");
        r.OnRequest = nullptr;
    }
    EXPECT_TRUE(sPeer->QueryValue("SELECT DES_NOT2 FROM GN_NOTAS WHERE RMT_NOTA = 1").isNull());
}

TEST_F(FrmNotasTest, AttachedFilesAreChosenTrimmedAppliedAndOpened) {
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Con archivos");
    Mostrar("ADMIN", [&] {
        SClientDataSet* f = forma->QryGnNfile;
        f->Insert();
        f->FieldByName("DES_FILE")->SetAsString("Contrato");
        // The button's handler is called directly, so the current cell, which a click in the grid
        // would have set, is set by hand.
        forma->DBGrid2->setCurrentIndex(forma->DBGrid2->Model()->index(0, 1));
        // The answer is queued before the dialog opens. Its outer spaces must be gone when the
        // path reaches the field.
        r.Push(mrOk, "  /tmp/contrato.pdf  ");
        forma->DBGrid2EditButtonClick();
        EXPECT_EQ(f->FieldByName("RUT_FILE")->AsString(), "/tmp/contrato.pdf");
        f->Post();
        // No pending change after the Post means that the row has already been applied to the
        // server.
        EXPECT_EQ(f->ChangeCount(), 0);
        EXPECT_EQ(f->RecordCount(), 1);
        // Choosing again for a browsed row puts it in edit mode.
        forma->DBGrid2->setCurrentIndex(forma->DBGrid2->Model()->index(0, 1));
        r.Push(mrOk, "/tmp/otro.pdf");
        forma->DBGrid2EditButtonClick();
        EXPECT_EQ(f->State(), dsEdit);
        // Drops the second choice, so the file opened next and the row in the table both have the
        // first path.
        f->Cancel();
        forma->AbrirArchivo();
    });
    EXPECT_EQ(sPeer->QueryRow("SELECT RUT_FILE, DES_FILE, ACT_USUA, ACT_ESTA FROM GN_NFILE"),
              QVariantList({"/tmp/contrato.pdf", "Contrato", "ADMIN", "A"}));
    // Without this flag the test would pass even if no file had been opened, as the loop would
    // just find nothing to check.
    bool abierto = false;
    for (const TDialogRequest& q : r.Requests()) {
        if (q.kind == TDialogRequest::OpenFile) EXPECT_EQ(q.caption, "Archivo a Adicionar");
        if (q.kind == TDialogRequest::ShellOpen) {
            abierto = true;
            EXPECT_EQ(q.target, "/tmp/contrato.pdf");
        }
    }
    EXPECT_TRUE(abierto);
}

TEST_F(FrmNotasTest, EmployeeRowsAreRefusedWhileTheNoteIsEditedAndFilledFromActiveContracts) {
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Con empleados");
    Mostrar("ADMIN", [&] {
        SClientDataSet* e = forma->QryGnConot;
        forma->QryGnNotas->Edit();
        // While the note is being edited, a new employee row is refused with EAbort. Cancelling
        // the edit clears the way.
        EXPECT_THROW(e->Insert(), EAbort);
        forma->QryGnNotas->Cancel();
        e->Insert();
        e->FieldByName("COD_EMPL")->SetAsFloat(1003);  // inactive contract: no company
        EXPECT_TRUE(e->FieldByName("COD_EMPR")->IsNull());
        // A second code on the same row must fill in the company again, this time from an active
        // contract.
        e->FieldByName("COD_EMPL")->SetAsFloat(1002);
        EXPECT_EQ(e->FieldByName("COD_EMPR")->AsInteger(), 1);
        e->Post();
        EXPECT_EQ(e->RecordCount(), 1);
        EXPECT_EQ(e->FieldByName("DtfNmbEmpleado")->AsString(), "Gomez Suarez Ana Maria");
    });
    // The test set neither the form nor the note number; both come from the current note.
    EXPECT_EQ(sPeer->QueryRow("SELECT FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL, ACT_USUA FROM GN_CONOT"),
              QVariantList({"FrmPrueba", 1, 1, 1002.0, "ADMIN"}));
}

TEST_F(FrmNotasTest, PrintHandsTheScopeAndStatementToTheNotesLibrary) {
    Mostrar("ADMIN", [&] { forma->SpeedButton1Click(); }, "COD_EMPL", "1001");
    // The session records the call to the library, so the arguments can be read after the form has
    // closed.
    const auto llamadas = sesion.SiblingCalls("PImprimirNota");
    ASSERT_EQ(llamadas.size(), 1u);
    const QJsonObject& a = llamadas[0];
    EXPECT_EQ(a["user"].toString(), "ADMIN");
    EXPECT_EQ(a["formName"].toString(), "FrmPrueba");
    EXPECT_EQ(a["fieldName"].toString(), "COD_EMPL");
    EXPECT_EQ(a["topic"].toString(), "1001");
    EXPECT_TRUE(a["statement"].toString().contains("UPPER(CON_CAMP) LIKE :PST_CON_CAMP"));
}

TEST_F(FrmNotasTest, OneNoteShowsAloneAndTellsWhetherItChanged) {
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Primera");
    Nota("FrmPrueba", 2, "ADMIN", "U", "", "", "Segunda");
    QStringList temas;
    r.OnRequest = [&](const TDialogRequest& q) {
        if (q.kind == TDialogRequest::ModalForm) temas = Temas();
    };
    // The name in capitals still finds the note stored under "FrmPrueba". "N" is returned because
    // the note was only looked at.
    EXPECT_EQ(forma->PVerNota(host.get(), conn.get(), "ADMIN", "FRMPRUEBA", 2), "N");
    EXPECT_EQ(temas, QStringList({"Segunda"}));
    EXPECT_EQ(forma->Caption(), "Nota");
    r.OnRequest = [&](const TDialogRequest& q) {
        if (q.kind != TDialogRequest::ModalForm) return;
        // The form on screen is taken from the request, since this time it is otra and not forma.
        SClientDataSet* n = static_cast<TFrmNotas*>(q.form)->QryGnNotas;
        n->Edit();
        n->FieldByName("DES_NOT2")->SetAsString("Cambio");
        n->Post();
    };
    TFrmNotas otra(host.get());
    EXPECT_EQ(otra.PVerNota(host.get(), conn.get(), "ADMIN", "FRMPRUEBA", 2), "S");
    r.OnRequest = nullptr;
    EXPECT_EQ(sPeer->QueryValue("SELECT DES_NOT2 FROM GN_NOTAS WHERE RMT_NOTA = 2").toString(), "Cambio");
}

TEST_F(FrmNotasTest, AlertBoxEnablesItsControlsAndSetsThePriority) {
    Mostrar("ADMIN", [&] {
        SClientDataSet* n = forma->QryGnNotas;
        n->Insert();
        // Clicking the box takes the same path as a user, so the field rules and the enabling of
        // the controls are tested together.
        forma->DBChckBxAlerta->click();
        EXPECT_EQ(n->FieldByName("ALE_NOTA")->AsString(), "S");
        EXPECT_EQ(n->FieldByName("PRI_ALER")->AsString(), "1");
        for (QWidget* w : std::initializer_list<QWidget*>{forma->DBChckBxCumplida, forma->DBChckBxCorreo,
                                                          forma->DBChckBxMostrar, forma->DBEFEC_ALER,
                                                          forma->KsFchCumplir, forma->DBCCBPrio})
            EXPECT_TRUE(w->isEnabled());
        // "Media" is the text shown for priority 1.
        EXPECT_EQ(forma->DBCCBPrio->currentText(), "Media");
        forma->DBChckBxAlerta->click();
        EXPECT_EQ(n->FieldByName("ALE_NOTA")->AsString(), "N");
        EXPECT_FALSE(forma->DBChckBxCorreo->isEnabled());
        EXPECT_FALSE(forma->DBCCBPrio->isEnabled());
        // Unchecking empties the priority, so no item is selected.
        EXPECT_EQ(forma->DBCCBPrio->currentIndex(), -1);
        // The new note is dropped so that the form closes without an open record.
        n->Cancel();
    });
}

TEST_F(FrmNotasTest, GridButtonShowsExactlyOneOfGridAndPages) {
    Mostrar("ADMIN", [&] {
        // The list is empty, so the form starts on its pages. The first click brings up the grid
        // and the second brings the pages back.
        forma->SpdBttnGrillaClick();
        EXPECT_TRUE(forma->DBGrid1->isVisible());
        EXPECT_FALSE(forma->PgeCtrlNotas->isVisible());
        forma->SpdBttnGrillaClick();
        EXPECT_FALSE(forma->DBGrid1->isVisible());
        EXPECT_TRUE(forma->PgeCtrlNotas->isVisible());
    });
}

TEST_F(FrmNotasTest, PriorityItemsShowTheirImageAtTheTopLeftAndTheTextTwentyTwoPixelsIn) {
    TDBCmbCodigoBox* prio = forma->DBCCBPrio;
    const QColor fondo = prio->palette().color(QPalette::Base);
    const QRect celda(0, 0, 140, 18);
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        QImage img(celda.size(), QImage::Format_ARGB32);
        img.fill(Qt::magenta);
        {
            QPainter p(&img);
            QStyleOptionViewItem opcion;
            opcion.rect = celda;
            opcion.palette = prio->palette();
            prio->view()->itemDelegate()->paint(&p, opcion, prio->model()->index(item, 0));
        }
        // The image exactly at the top-left corner, over the combo's colour.
        QImage esperada(16, 16, QImage::Format_ARGB32);
        esperada.fill(fondo);
        QPainter(&esperada).drawPixmap(0, 0, forma->ImgLstPrio[item]);
        EXPECT_EQ(img.copy(0, 0, 16, 16), esperada);
        // The rest is the combo's colour but for the text, which starts 22 pixels in.
        int primera = celda.width();
        for (int y = 0; y < celda.height(); ++y)
            for (int x = 0; x < celda.width(); ++x) {
                if (x < 16 && y < 16) continue;
                if (img.pixelColor(x, y) != fondo) primera = std::min(primera, x);
            }
        EXPECT_GE(primera, 22);
        EXPECT_LE(primera, 25);
    }
    // The closed combo shows its item the same way: the image of "Baja", none of "Alta".
    prio->setCurrentIndex(2);
    const QImage cerrada = prio->grab().toImage();
    auto tiene = [&](const QColor& c) {
        for (int y = 0; y < cerrada.height(); ++y)
            for (int x = 0; x < cerrada.width(); ++x)
                if (cerrada.pixelColor(x, y) == c) return true;
        return false;
    };
    EXPECT_TRUE(tiene(forma->ImgLstPrio[2].toImage().pixelColor(8, 8)));
    EXPECT_FALSE(tiene(forma->ImgLstPrio[0].toImage().pixelColor(8, 8)));
}

TEST_F(FrmNotasTest, TheEllipsisInTheRutFileCellChoosesTheFileAndTheNavigatorsCanBePressed) {
    Nota("FrmPrueba", 1, "ADMIN", "U", "", "", "Con archivos");
    sPeer->ExecSql("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
                   "('FrmPrueba', 1, '/tmp/viejo.pdf', 'Contrato')");
    Mostrar("ADMIN", [&] {
        forma->show();
        forma->PgeCtrlNotas->setCurrentIndex(2);
        TDBGrid* g = forma->DBGrid2;
        SClientDataSet* f = forma->QryGnNfile;
        ASSERT_EQ(f->RecordCount(), 1);
        // The description cell has no button; a click at its right edge chooses nothing.
        g->setCurrentIndex(g->Model()->index(0, 0));
        EXPECT_TRUE(g->EditButtonRect(g->currentIndex()).isEmpty());
        const QRect descripcion = g->visualRect(g->currentIndex());
        WindowInput::Clic(g->viewport(), QPoint(descripcion.right() - 3, descripcion.center().y()));
        // The path cell: its button, pressed and released, opens the dialog at the current path.
        g->setCurrentIndex(g->Model()->index(0, 1));
        const QRect boton = g->EditButtonRect(g->currentIndex());
        ASSERT_FALSE(boton.isEmpty());
        EXPECT_TRUE(g->visualRect(g->currentIndex()).contains(boton));
        r.Push(mrOk, "  /tmp/nuevo.pdf ");
        WindowInput::Clic(g->viewport(), boton.center());
        EXPECT_EQ(f->State(), dsEdit);
        EXPECT_EQ(f->FieldByName("RUT_FILE")->AsString(), "/tmp/nuevo.pdf");
        f->Post();
        // The navigators take room in the window: their buttons can be pressed.
        WindowInput::Clic(forma->KNavegador2->Buttons(nbInsert));
        EXPECT_EQ(f->State(), dsInsert);
        WindowInput::Clic(forma->KNavegador2->Buttons(nbCancel));
        EXPECT_EQ(f->State(), dsBrowse);
        forma->PgeCtrlNotas->setCurrentIndex(0);
        WindowInput::Clic(forma->DBNvgNotas->Buttons(nbEdit));
        EXPECT_EQ(forma->QryGnNotas->State(), dsEdit);
        forma->QryGnNotas->Cancel();
        forma->hide();
    });
    int dialogos = 0;
    for (const TDialogRequest& q : r.Requests())
        if (q.kind == TDialogRequest::OpenFile) {
            ++dialogos;
            EXPECT_EQ(q.caption, "Archivo a Adicionar");
            EXPECT_EQ(q.fileName, "/tmp/viejo.pdf");
        }
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(sPeer->QueryValue("SELECT RUT_FILE FROM GN_NFILE").toString(), "/tmp/nuevo.pdf");
}

}  // namespace
