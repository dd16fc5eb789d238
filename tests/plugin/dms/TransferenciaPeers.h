#pragma once
// The fixture of the SADDA and EnterOnline transfer tests: the application
// server, the attachment store and the integration service on one database
// (so that the forms read back the log rows the service writes), the main
// form on the installed system, attachment nodes in its trees, and the
// forms' registration with the transaction factory.
#include "tests/support/AppServerPeer.h"
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "tests/support/HostSession.h"
#include "dms/RegistroDMS.h"
#include "tests/support/ServicePeers.h"
#include "tests/support/SoapPeers.h"
#include "dms/TransaccionArchivos.h"
#include "transfer/VestrelTransacciones.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

// Readable failures of text comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "[\n  " << l.join("\n  ").toStdString() << "\n]"; }

class TransferenciaTest : public ::testing::Test {
protected:
    // Every test starts on a fresh database: the log identifiers count from 1.
    void SetUp() override {
        const bool iniciados = StartServicePeers(sPeer, sSoap, true);
        ASSERT_TRUE(iniciados) << sPeer->Error().toStdString();
        sPeer->ExecSql("DELETE FROM GN_WEBSE WHERE TIP_SERV IN ('M', 'G')");
        sPeer->ExecSql("INSERT INTO GN_WEBSE (COD_EMPR, TIP_SERV, WES_URLU, MAN_PROX, BDE_PASS) VALUES "
                       "(1, 'M', ?, 'N', 'x'), (1, 'G', ?, 'N', 'x')",
                       {sSoap->StoreUrl(), sSoap->ManagerUrl()});
        RegistrarFormasDMS();
        sesion.Begin(sPeer->Root() + "/siblings.log");
    }
    void TearDown() override {
        form.reset();
        delete DtmVestrel;
        DtmVestrel = nullptr;
        sesion.End();
        StopServicePeers(sPeer, sSoap);
    }

    // The main form with the integration service answering `sistema`.
    void Cargar(int sistema) {
        sSoap->Integration->Script("GetInterfaceInstalledOnServer", "code", sistema);
        DtmVestrel = new TDtmVestrel(nullptr);
        form = std::make_unique<TFrmVestrel>(nullptr);
        r.Clear();
    }
    // Stores the bytes of an attachment and clears its sent flag.
    static void Guardar(int rad, int adj, const QByteArray& bytes) {
        sPeer->ExecSql("UPDATE GN_ADJFI SET ADJ_FILE = ? WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?",
                       {bytes, rad, adj});
        sPeer->ExecSql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", {rad, adj});
    }
    // {ADJ_GUID, UPL_INTF} of a file.
    static QVariantList Detalle(int rad, int adj) {
        return sPeer->QueryRow("SELECT ADJ_GUID, UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?",
                               {rad, adj});
    }
    // The key of a seeded attachment of company 1.
    static TKEYGnAdjun Clave(int rad, int adj, const QString& tabla, const QString& nombre, const QString& guid, int tipo,
                             double empleado = 1001) {
        TKEYGnAdjun k;
        k.CodEmpl = empleado;
        k.RadTabl = tabla;
        k.CodEmpr = 1;
        k.RadCont = rad;
        k.AdjCont = adj;
        k.TipDocu = tipo;
        k.AdjNomb = nombre;
        k.AdjGUID = guid;
        return k;
    }
    // A parent node in a tree with the attachments below it; the parent is current.
    TTreeNode* Nodo(QTreeWidget* arbol, TTreeNode::TData padre, const std::vector<TKEYGnAdjun>& adjuntos) {
        arbol->clear();
        auto* p = new TTreeNode(1, std::move(padre), "padre");
        arbol->addTopLevelItem(p);
        for (const TKEYGnAdjun& k : adjuntos) p->addChild(new TTreeNode(2, k, k.AdjNomb));
        arbol->setCurrentItem(p);
        return p;
    }
    // The uploads the integration service received, in order.
    static std::vector<QJsonObject> Envios() {
        std::vector<QJsonObject> v;
        for (const QJsonValue& e : sSoap->Integration->Records())
            if (e.toObject()["operation"].toString() == "LoadInIntegrationServer") v.push_back(e.toObject());
        return v;
    }
    static QString Sha(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

    // Runs the form a send shows: `accion` with it shown, then its "&Salir";
    // keeps its log lines and the Captura requests answered by `lista`.
    void AlMostrar(std::function<void(TFrmTransaccionArchivos*)> accion) {
        r.OnRequest = [this, accion](const TDialogRequest& q) {
            auto* f = dynamic_cast<TFrmTransaccionArchivos*>(q.form);
            if (!f) {
                if (lista) lista(q);
                return;
            }
            ++mostradas;
            accion(f);
            log = f->LineasLog();
            f->BitBtn3->click();
        };
    }

    static TAppServerPeerProcess* sPeer;
    static TSoapPeers* sSoap;
    THostSession sesion;
    TRecordingResponder r;
    std::unique_ptr<TFrmVestrel> form;
    std::function<void(const TDialogRequest&)> lista;
    QStringList log;
    int mostradas = 0;
};
inline TAppServerPeerProcess* TransferenciaTest::sPeer = nullptr;
inline TSoapPeers* TransferenciaTest::sSoap = nullptr;

inline const QString kExito = "Integración con Interface Satisfactoria. Verifique Log para Información!!!";
// The line of an attachment whose stored bytes are empty (the store answers nil).
inline const QString kSinCedula =
    "Problemas Integración con Interface =No fue posible obtener el contenido del adjunto: cedula_1001.pdf "
    "(The service's answer holds an empty (nil) GetFileFromNativeStorageResult)";
