/*
 * Builds the EnterOnline capture form on the shared attachment base and sends files from it. The
 * integration button checks the captured data and then starts the send; for one file,
 * SendFileToIntegrationService gets the bytes, reads the event from the buffer, fills a request
 * key, posts it and passes the answer on for recording. The single-file form adds employee and
 * file-name rows and loads the buffer from an attachment array. Edits, check and send share the
 * buffer dataset of DtmEnterOnlineData, so that module must exist and hold a row before the button
 * is pressed.
 */
#include "dms/FrmTransaccionEnterOnline.h"

#include "dataset/DBCtrls.h"
#include "dms/DtmEnterOnlineData.h"
#include "transfer/DtmVestrel.h"
#include "core/FormatSettings.h"
#include "dms/FrmTransactionBlockEnterOnline.h"
#include "transfer/FrmVestrel.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include <QPushButton>

TFrmTransaccionEnterOnline* FrmTransaccionEnterOnline = nullptr;

namespace {

TField* Campo(TDataSet* ds, const char* name) {
    return ds->FieldByName(QString::fromLatin1(name));
}

// Gives null when the data module does not exist, so the constructors can pass the result on
// without touching a missing module.
TDataSource* Buffer() {
    return DtmEnterOnlineData ? DtmEnterOnlineData->DtsGnLgent : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ both forms

TFrmEnterOnlineComun::TFrmEnterOnlineComun(TComponent* owner, const QString& name) : TFrmTransaccionArchivos(owner, name) {
    SetCaption(QStringLiteral("Captura Parámetros Interface EnterOnline"));
    connect(SpdBttnIntegracion, &QPushButton::clicked, this, Guarded([this] { SpdBttnIntegracionClick(this); }));
}

// Called by the derived constructor and not by the common one, because the list button has to be
// created first. A null button gives the event row without it.
void TFrmEnterOnlineComun::FilasEvento(TKPField* boton) {
    DBEIDE_EVEN = CampoDB(QStringLiteral("DBEIDE_EVEN"), Buffer(), QStringLiteral("IDE_EVEN"), true);
    DBEDtfNmbEvento = CampoDB(QStringLiteral("DBEDtfNmbEvento"), Buffer(), QStringLiteral("DtfNmbEvento"), true, false);
    if (boton) Fila(QStringLiteral("Evento"), {DBEIDE_EVEN, boton, DBEDtfNmbEvento});
    else Fila(QStringLiteral("Evento"), {DBEIDE_EVEN, DBEDtfNmbEvento});
    DBEDtfCodigoEvento = CampoDB(QStringLiteral("DBEDtfCodigoEvento"), Buffer(), QStringLiteral("DtfCodigoEvento"), true, false);
    Fila(QStringLiteral("Codigo Evento"), {DBEDtfCodigoEvento});
    DBEDtfNegocio = CampoDB(QStringLiteral("DBEDtfNegocio"), Buffer(), QStringLiteral("DtfNegocio"), true, false);
    Fila(QStringLiteral("Negocio"), {DBEDtfNegocio});
    DBEDtfEvento = CampoDB(QStringLiteral("DBEDtfEvento"), Buffer(), QStringLiteral("DtfEvento"), true, false);
    Fila(QStringLiteral("Evento"), {DBEDtfEvento});
}

void TFrmEnterOnlineComun::SpdBttnIntegracionClick(TComponent* Sender) {
    (void)Sender;
    // The check comes before any file is touched: when it fails, nothing at all is sent.
    if (!DtmEnterOnlineData->FBoVerifyDataToSGD()) return;
    EnviarArchivos();
}

bool TFrmEnterOnlineComun::SendFileToIntegrationService(MTOMClientLibrary::TInfoFile& InfoFile) {
    // Declared first so that it is destroyed last, on every way out, including the early return
    // below. It refers to the client member, which is only filled further down.
    const TFinEnvio<HTTPRIOControllerLibrary::THTTPrioEnterOnlineClientObject> fin{this, FHTTPrioCustomObject};
    TByteDynArray bytes;
    // The contents are fetched before a request is built, so a file without them ends here and the
    // service is not contacted.
    if (!ObtenerArchivo(InfoFile, bytes)) return false;

    // Every value is read right after its look-up: the look-ups share one
    // scratch dataset, which the buffer's calculated names use too.
    TDataSet* b = DtmEnterOnlineData->SClntDtStGnLgent;
    const int evento = Campo(b, "IDE_EVEN")->AsInteger();
    const QString nombreEvento = Campo(b, "DtfNmbEvento")->AsString();
    const QString codigoEvento = Campo(b, "DtfCodigoEvento")->AsString();
    const QString negocio = Campo(b, "DtfNegocio")->AsString();
    const QString descripcion = Campo(b, "DtfEvento")->AsString();
    const QString contenedor = DtmVestrel->GetGuidFromHeaderTableFromKey(FEMPRESA, InfoFile.RadCont);
    // The name can only be looked up while the document dataset is open. Otherwise it goes out
    // empty, while DocType still carries the type code.
    const QString documento =
        DtmVestrel->SClntBiDocum->Active() ? DtmVestrel->GetDataDocumentosOnlineFromDB(InfoFile.TipDocu) : QString();
    // New for each call: sending the same attachment twice gives two transactions, although
    // key.GUID stays that of the attachment.
    const QString transaccion = CreateGuidToFile();

    FHTTPrioCustomObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioEnterOnlineClientObject>();
    FHTTPrioCustomObject->URL = FURLHTTPRIO;
    // A reference into the client just created, so it must be taken after the member is replaced;
    // one kept from the previous file would dangle.
    IntegrationClientLibrary::T_KEY_ENTERONLINE& key = FHTTPrioCustomObject->KEY();
    key.Empresa = InfoFile.CodEmpr;
    key.Identificacion = InfoFile.CodEmpl;
    key.Usuario = InfoFile.CodUsua;
    key.Flujo = 0;
    key.IdTipo = evento;
    key.Tipo = nombreEvento;
    // The employee code goes before the name: employee 1234 with carta.pdf gives "1234_carta.pdf".
    key.FileName = FloatToStr(InfoFile.CodEmpl) + QLatin1Char('_') + InfoFile.AdjNomb;
    key.Codigo = codigoEvento;
    key.GUID = InfoFile.AdjGUID;
    key.Transaction = transaccion;
    key.Container = contenedor;
    key.Negocio = negocio;
    key.Evento = descripcion;
    key.DocName = documento;
    key.DocType = InfoFile.TipDocu;
    // Logged before the call, so the transaction can be traced even when the call fails.
    AgregarLog(QStringLiteral("Transaccion ") + transaccion);

    const auto salida = FHTTPrioCustomObject->LoadInIntegrationServer(bytes);
    // The message identifier is handed over as a function, so RegistrarRespuesta decides whether
    // and when the look-up by attachment GUID runs; no match gives an empty identifier. An unknown
    // outcome travels apart from the answer code, because that code alone cannot express it.
    return RegistrarRespuesta(InfoFile, salida->CODIGO_SALIDA(), salida->DESCRIPCION_SALIDA(),
                              QStringLiteral("Anexo enviado a cola de EnterOnline. Identificador de Mensaje = "), [&] {
                                  return DtmEnterOnlineData->GetSecuencialConsumo(InfoFile.AdjGUID)
                                             ? Campo(DtmEnterOnlineData->SClntDtSTemporal, "IDE_MESS")->AsString()
                                             : QString();
                              }, salida->OutcomeUnknown());
}

// ------------------------------------------------------------------ one file

TFrmTransaccionEnterOnline::TFrmTransaccionEnterOnline(TComponent* owner)
    : TFrmEnterOnlineComun(owner, QStringLiteral("FrmTransaccionEnterOnline")) {
    DBECOD_EMPL = CampoDB(QStringLiteral("DBECOD_EMPL"), Buffer(), QStringLiteral("COD_EMPL"), true);
    DBEDtfNmbEmpleado = CampoDB(QStringLiteral("DBEDtfNmbEmpleado"), Buffer(), QStringLiteral("DtfNmbEmpleado"), true, false);
    Fila(QStringLiteral("Identificación Colaborador"), {DBECOD_EMPL, DBEDtfNmbEmpleado});
    KPldIdeEven = BotonLista(QStringLiteral("KPldIdeEven"), QStringLiteral("IDE_EVEN"),
                             {QStringLiteral("Evento"), QStringLiteral("Nombre Evento")},
                             DtmEnterOnlineData ? DtmEnterOnlineData->SClntDtStGnLgent : nullptr);
    FilasEvento(KPldIdeEven);
    DBENOM_FILE = CampoDB(QStringLiteral("DBENOM_FILE"), Buffer(), QStringLiteral("NOM_FILE"), false);
    Fila(QStringLiteral("Nombre Anexo"), {DBENOM_FILE});
    KPldIdeEven->OnClick = [this](TComponent* s) { KPldIdeEvenClick(s); };
}

TFrmTransaccionEnterOnline::~TFrmTransaccionEnterOnline() {
    DoDestroy();
    // Cleared only while it still names this form, so destroying an older form does not disconnect
    // a newer one.
    if (FrmTransaccionEnterOnline == this) FrmTransaccionEnterOnline = nullptr;
}

bool TFrmTransaccionEnterOnline::GetDataInformacionGUI(QVariantList& PDataIN) {
    // Positions past the end of a short array read as an invalid QVariant, which converts to 0 or
    // an empty string.
    auto at = [&](int i) { return i < PDataIN.size() ? PDataIN[i] : QVariant(); };
    SClientDataSet* b = DtmEnterOnlineData->SClntDtStGnLgent;
    // The buffer is closed and reopened so that no earlier row remains. The new row is left in
    // insert state, and the edits go on working in it.
    CerrarBuffer(b);
    b->Open();
    b->Insert();
    Campo(b, "COD_EMPR")->SetAsInteger(at(1).toInt());
    Campo(b, "COD_EMPL")->SetAsFloat(at(7).toDouble());
    Campo(b, "NOM_FILE")->SetAsString(at(4).toString());
    // The event is preset only when the document types are open and the type at position 8 is
    // found. In the other cases IDE_EVEN stays unset and the user picks it from the list.
    if (DtmVestrel && DtmVestrel->SClntNmDdtee->Active() && DtmVestrel->GetDataEventoOnlineFromDB(at(8).toInt()))
        Campo(b, "IDE_EVEN")->SetValue(Campo(DtmVestrel->SClntNmDdtee, "IDE_EVEN")->Value());
    return true;
}

void TFrmTransaccionEnterOnline::KPldIdeEvenClick(TComponent* Sender) {
    (void)Sender;
    AbrirLista(KPldIdeEven, DtmEnterOnlineData->SClntDtStGnLgent, QStringLiteral("Select IDE_EVEN,rtrim(NMB_EVEN) NMB_EVEN"),
               QStringLiteral("FROM NM_TEENT"), QStringLiteral("IDE_EVEN"));
}

// ------------------------------------------------------------------ registration

void RegistrarTransaccionEnterOnline() {
    // Registration only stores the factory; module and form are built when it runs. Both kinds use
    // the same data-module type and global and differ in the form.
    RegistrarTransaccion(TFormaTransaccion::EnterOnline, [](TFrmVestrel* owner) -> std::unique_ptr<ITransaccionDMS> {
        return std::make_unique<TTransaccionArchivos<TDtmEnterOnlineData, TFrmTransaccionEnterOnline>>(
            owner, DtmEnterOnlineData, FrmTransaccionEnterOnline);
    });
    RegistrarTransaccion(TFormaTransaccion::EnterOnlineBloque, [](TFrmVestrel* owner) -> std::unique_ptr<ITransaccionDMS> {
        return std::make_unique<TTransaccionArchivos<TDtmEnterOnlineData, TFrmTransactionBlockEnterOnline>>(
            owner, DtmEnterOnlineData, FrmTransactionBlockEnterOnline);
    });
}
