// The translation of the real forms from the translation service's answer:
// the main form at its session start, and a transfer form handed to the same
// language component afterwards. Checks the texts a user sees.
#include "tests/support/AppServerPeer.h"
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "tests/support/HostSession.h"
#include "tests/support/ServicePeers.h"
#include "tests/support/SoapPeers.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "dms/FrmTransaccionSadda.h"
#include "language/KLngDefi.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "[" << l.join(" | ").toStdString() << "]"; }

namespace {

QStringList Pestanas(const QTabWidget* t) {
    QStringList r;
    for (int i = 0; i < t->count(); ++i) r << t->tabText(i);
    return r;
}
QStringList Acciones(const QMenu* m) {
    QStringList r;
    for (QAction* a : m->actions()) r << a->text();
    return r;
}

class FormsTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartServicePeers(peer, soap));
        ASSERT_TRUE(traductor.Started());
        peer->ExecSql("DELETE FROM GN_WEBSE WHERE TIP_SERV IN ('M', 'G')");
        peer->ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX) VALUES (1, 'M', ?, 'N'), (1, 'G', ?, 'N')",
                      {soap->StoreUrl(), soap->ManagerUrl()});
        peer->ExecSql("UPDATE GN_WEBSE SET WES_URLU = ? WHERE TIP_SERV = 'EML'", {traductor.Url()});
        peer->ExecSql("UPDATE GN_USUAR SET COD_LANG = 2 WHERE COD_USUA = 'ADMIN'");
        soap->Integration->Script("GetInterfaceInstalledOnServer", "code", 4);
        sesion.Begin(peer->Root() + "/siblings.log");
        DtmVestrel = new TDtmVestrel(nullptr);
        form = std::make_unique<TFrmVestrel>(nullptr);
    }
    void TearDown() override {
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
        sesion.End();
        StopServicePeers(peer, soap);
    }
    QStringList Errores() const {
        QStringList r;
        for (const auto& o : sesion.ErrorsShown()) r << o["message"].toString();
        return r;
    }

    TTranslationPeer traductor{{
        {"Transferencia de Archivos Gestion Documental", "Document Management File Transfer"},
        {"&Aceptar", "&Accept"},
        {"&Selección", "&Selection"},
        {"E&xportar Datos", "E&xport Data"},
        {"&Parámetros", "&Parameters"},
        {"Programas", "Programs"},
        {"Identificación", "Identification"},
        {"Requisiciones", "Requisitions"},
        {"Tipos Eventos", "Event Types"},
        {"Cargar Documento", "Load Document"},
        {"Vista Previa Adjunto", "Attachment Preview"},
        {"Eliminar Adjunto", "Delete Attachment"},
        {"Cargar en Gestor Documental", "Load into Document Manager"},
        {"Cargar Anexos", "Load Annexes"},
        {"Ingreso", "Entry"},
        {"Datos Básicos", "Basic Data"},
        {"Log", "Log"},
        {"Integración", "Integration"},
        {"&Salir", "E&xit"},
        {"Identificación Colaborador", "Employee Identification"},
        {"Departamento Sadda", "Sadda Department"},
        {"Nombre Departamento", "Department Name"},
    }};
    TAppServerPeerProcess* peer = nullptr;
    TSoapPeers* soap = nullptr;
    THostSession sesion;
    TRecordingResponder respuestas;
    std::unique_ptr<TFrmVestrel> form;
};

TEST_F(FormsTranslation, TheMainFormAtItsSessionStart) {
    ASSERT_TRUE(Errores().isEmpty()) << Errores().join(" | ").toStdString();
    ASSERT_FALSE(traductor.Peer().LastRecord("GetEspecificactionByLenguage").isEmpty());
    // The process form's own controls.
    EXPECT_EQ(form->BitBtnAcepta->text(), "&Accept");
    EXPECT_EQ(form->KSDBQbe1->text(), "&Selection");
    EXPECT_EQ(form->ExportarDatos1->title(), "E&xport Data");
    EXPECT_EQ(form->MnuParametros->title(), "&Parameters");
    // The main form's: tabs, the load button, the popup menus of the trees.
    EXPECT_EQ(Pestanas(form->PageControl1), (QStringList{"Programs", "Identification", "Requisitions", "Event Types"}));
    EXPECT_EQ(form->SpdBttnLoadFile->text(), "Load Document");
    EXPECT_EQ(Acciones(form->PppMnOpciones),
              (QStringList{"Attachment Preview", "Delete Attachment", "Load into Document Manager",
                           QString::fromUtf8("Limpiar Adjuntos sin Identificación")}));
    EXPECT_EQ(form->MenuItemVista->text(), "Attachment Preview");
    EXPECT_EQ(form->CargarAnexosEventos->text(), "Load Annexes");
    // The form's own caption is not one of its controls.
    EXPECT_EQ(form->Caption(), "Transferencia de Archivos Gestion Documental");
}

// A transfer form opened later keeps its Spanish texts until the same
// language component is given it: then its tabs, labels, buttons and the
// list-of-values titles follow the dictionary.
TEST_F(FormsTranslation, ATransferFormHandedToTheLanguageComponent) {
    auto* lng = dynamic_cast<TKLngDefi*>(form->FindComponent("KLngDefiCorvane"));
    ASSERT_TRUE(lng);
    auto sadda = std::make_unique<TFrmTransaccionSadda>(form.get());
    EXPECT_EQ(sadda->SpdBttnIntegracion->text(), QString::fromUtf8("Integración"));
    lng->Translate(sadda.get());
    EXPECT_EQ(Pestanas(sadda->PageControl1), QStringList{"Entry"});
    EXPECT_EQ(Pestanas(sadda->PageControl2), (QStringList{"Basic Data", "Log"}));
    EXPECT_EQ(sadda->SpdBttnIntegracion->text(), "Integration");
    EXPECT_EQ(sadda->BitBtn3->text(), "E&xit");
    QStringList etiquetas;
    for (QLabel* l : sadda->TbShtBasicos->findChildren<QLabel*>()) etiquetas << l->text();
    EXPECT_TRUE(etiquetas.contains("Employee Identification")) << etiquetas.join(" | ").toStdString();
    EXPECT_TRUE(etiquetas.contains("Sadda Department")) << etiquetas.join(" | ").toStdString();
    EXPECT_EQ(sadda->KPldCodDepa->Titulos, (QStringList{"Departamento", "Department Name"}));
    EXPECT_EQ(sadda->Caption(), QString::fromUtf8("Captura Parámetros Interface Sadda"));
}

}  // namespace
