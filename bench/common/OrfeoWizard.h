#pragma once
// What the Orfeo benchmarks share: the session the wizard runs in (the
// application-server peer's login, the attachment data module) and one new
// filing through the wizard, as a user clicks it through.
#include "core/Dialogs.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dms/DtmOrfeoData.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "forms/Session.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "transfer/DtmVestrel.h"
#include "bench/common/Bench.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace bench {

// The session of user ADMIN in company 1 on `conn` (not yet connected) and
// the attachment data module on it; ends with the object.
struct TOrfeoSession {
    explicit TOrfeoSession(SDCOMConnection& conn) {
        TDialogService::Instance().SetResponder([](const TDialogRequest&) { return TDialogAnswer{}; });
        gStProtocolo = QStringLiteral("DCOM");
        gStServidor = QStringLiteral("127.0.0.1");
        gStUsuario = QStringLiteral("ADMIN");
        Application.Tag = 1;
        conn.SetServerName(QStringLiteral("KVestrel.KVestrelDmr"));
        conn.SetConnected(true);
        ProgramLogin(conn);
        DtmVestrel = new TDtmVestrel(nullptr);
        DtmVestrel->SetRemoteServer(&conn);
    }
    ~TOrfeoSession() {
        delete DtmVestrel;
        DtmVestrel = nullptr;
    }
    TOrfeoSession(const TOrfeoSession&) = delete;
    TOrfeoSession& operator=(const TOrfeoSession&) = delete;
};

// The wizard on its Orfeo data module, on `conn`, with company 1's catalogues
// open, filing through the services `controller` and `store` (through the
// proxy setting) for user ADMIN and employee 1001.
inline std::unique_ptr<TFrmTransaccionOrfeo> MakeOrfeoWizard(TDCOMConnection* conn, const QString& controller,
                                                             const QString& store) {
    auto modulo = std::make_unique<TDtmOrfeoData>(nullptr);
    DtmOrfeoData = modulo.get();
    modulo->SetRemoteServer(conn);
    auto forma = std::make_unique<TFrmTransaccionOrfeo>(nullptr);
    forma->AdoptarModulo(std::move(modulo));
    forma->OpenDataForIntegration(1);
    forma->FURLHTTPRIO = controller;
    forma->FURLMTOM = store;
    forma->FBoPROXY = true;
    forma->FEMPRESA = 1;
    forma->FUSUARIO = QStringLiteral("ADMIN");
    forma->FRESPONSABLE = 1001;
    return forma;
}

// Shows the wizard and files a new filing: "Crear Radicado", every code of the
// classification 1, "Siguiente", "Integración" and "&Salir". The wizard's log.
inline QString NewFilingThroughWizard(TFrmTransaccionOrfeo& f) {
    TDialogService::Instance().SetResponder([&f](const TDialogRequest& q) {
        if (q.form != &f) return TDialogAnswer{};
        f.SpdBttnCreateRadicado->click();
        TDataSet* r = DtmOrfeoData->SClntDtStGnRGorf;
        for (const char* c : {"DEP_ORFE", "SER_ORFE", "SUB_ORFE", "TIP_DOCU", "CON_ORFE", "PAI_ORFE", "DTO_ORFE", "MPI_ORFE"})
            r->FieldByName(QString::fromLatin1(c))->SetAsInteger(1);
        f.SpdBttnNextAdicional->click();
        f.SpdBttnNextBasicos->click();
        f.BitBtn3->click();
        return TDialogAnswer{};
    });
    f.ShowModal();
    TDialogService::Instance().SetResponder([](const TDialogRequest&) { return TDialogAnswer{}; });
    return f.MemoLog->toPlainText();
}

// The baselines' integration client of `controller`, through the proxy
// setting as the wizard's, for user ADMIN and employee 1001 of company 1:
// asking for a new filing...
inline void OrfeoRequest(HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject& c, const QString& controller) {
    c.UsaProxy = true;
    c.URLHTTPRIO = controller;
    c.KEY().Empresa = 1;
    c.KEY().Usuario = QStringLiteral("ADMIN");
    c.KEY().Identificacion = 1001;
}

// ...or filing `fileName`, stored under `guid`, into `radicado` and `expediente`.
inline void OrfeoFiling(HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject& c, const QString& controller,
                        const QString& radicado, const QString& expediente, const QString& guid,
                        const QString& fileName) {
    c.UsaProxy = true;
    c.URLHTTPRIO = controller;
    auto& k = c.SERIAL();
    k.Radicado = radicado;
    k.Expediente = expediente;
    k.Empresa = 1;
    k.Guid = guid;
    k.FileName = fileName;
    k.Usuario = QStringLiteral("ADMIN");
    k.Identificacion = 1001;
}

}  // namespace bench
