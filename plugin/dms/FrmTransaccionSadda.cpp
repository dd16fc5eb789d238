#include "dms/FrmTransaccionSadda.h"

#include "dataset/DBCtrls.h"
#include "dms/DtmSaddaData.h"
#include "transfer/DtmVestrel.h"
#include "transfer/FrmVestrel.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include <QPushButton>

TFrmTransaccionSadda* FrmTransaccionSadda = nullptr;

namespace {

// Expiry sent when the file's table has no expiry look-up, the look-up finds no row, or the date
// found is null.
const QString kVencimientoFijo = QStringLiteral("2030-12-31");
// %1 takes the document type; the file name is appended after the colon.
const QString kSinSerie = QStringLiteral("El Tipo Documento %1 no tiene Serie Documental en Sadda. Anexo no enviado: ");

TField* Campo(TDataSet* ds, const char* name) {
    return ds->FieldByName(QString::fromLatin1(name));
}

}  // namespace

TFrmTransaccionSadda::TFrmTransaccionSadda(TComponent* owner)
    : TFrmTransaccionArchivos(owner, QStringLiteral("FrmTransaccionSadda")) {
    SetCaption(QStringLiteral("Captura Parámetros Interface Sadda"));
    // Without the data module the controls are still built, but with no data source.
    TDataSource* buffer = DtmSaddaData ? DtmSaddaData->SDtsGnLgsad : nullptr;

    // Every edit on this page is read-only, so a department code gets in through the list button
    // and not by typing. The trailing false also disables the edits that show names.
    DBECOD_EMPL = CampoDB(QStringLiteral("DBECOD_EMPL"), buffer, QStringLiteral("COD_EMPL"), true);
    DBEDtfNmbEmpleado = CampoDB(QStringLiteral("DBEDtfNmbEmpleado"), buffer, QStringLiteral("DtfNmbEmpleado"), true, false);
    Fila(QStringLiteral("Identificación Colaborador"), {DBECOD_EMPL, DBEDtfNmbEmpleado});

    DBECOD_DEPA = CampoDB(QStringLiteral("DBECOD_DEPA"), buffer, QStringLiteral("COD_DEPA"), true);
    // The titles follow the column order of the SELECT in KPldCodDepaClick: code first, then name.
    KPldCodDepa = BotonLista(QStringLiteral("KPldCodDepa"), QStringLiteral("COD_DEPA"),
                             {QStringLiteral("Departamento"), QStringLiteral("Nombre Departamento")},
                             DtmSaddaData ? DtmSaddaData->SClntDtStGnLgsad : nullptr);
    DBEDtfNmbDepartamento =
        CampoDB(QStringLiteral("DBEDtfNmbDepartamento"), buffer, QStringLiteral("DtfNmbDepartamento"), true, false);
    Fila(QStringLiteral("Departamento Sadda"), {DBECOD_DEPA, KPldCodDepa, DBEDtfNmbDepartamento});

    DBECOD_SEDC = CampoDB(QStringLiteral("DBECOD_SEDC"), buffer, QStringLiteral("COD_SEDC"), true);
    DBEDtfNmbSerie = CampoDB(QStringLiteral("DBEDtfNmbSerie"), buffer, QStringLiteral("DtfNmbSerie"), true, false);
    Fila(QStringLiteral("Serie Documental"), {DBECOD_SEDC, DBEDtfNmbSerie});
    DBECOD_SUDC = CampoDB(QStringLiteral("DBECOD_SUDC"), buffer, QStringLiteral("COD_SUDC"), true);
    DBEDtfNmbSubSerie = CampoDB(QStringLiteral("DBEDtfNmbSubSerie"), buffer, QStringLiteral("DtfNmbSubSerie"), true, false);
    Fila(QStringLiteral("SubSerie"), {DBECOD_SUDC, DBEDtfNmbSubSerie});
    DBECOD_DOCU = CampoDB(QStringLiteral("DBECOD_DOCU"), buffer, QStringLiteral("COD_DOCU"), true);
    DBEDtfNmbDocumento = CampoDB(QStringLiteral("DBEDtfNmbDocumento"), buffer, QStringLiteral("DtfNmbDocumento"), true, false);
    Fila(QStringLiteral("Tipo Documento"), {DBECOD_DOCU, DBEDtfNmbDocumento});

    connect(SpdBttnIntegracion, &QPushButton::clicked, this, Guarded([this] { SpdBttnIntegracionClick(this); }));
    KPldCodDepa->OnClick = [this](TComponent* s) { KPldCodDepaClick(s); };
}

TFrmTransaccionSadda::~TFrmTransaccionSadda() {
    DoDestroy();
    // The global is cleared only while it still points here, so a form destroyed late does not
    // wipe the pointer to a newer one.
    if (FrmTransaccionSadda == this) FrmTransaccionSadda = nullptr;
}

bool TFrmTransaccionSadda::GetDataInformacionGUI(QVariantList& PDataIN) {
    // A position past the end of the array reads as an empty variant, which becomes 0 in the
    // conversions below; an array of eight values therefore gives document type 0.
    auto at = [&](int i) { return i < PDataIN.size() ? PDataIN[i] : QVariant(); };
    SClientDataSet* b = DtmSaddaData->SClntDtStGnLgsad;
    // Drops a row left over from an earlier call. The new row stays in insert state and is not
    // posted here, because AbrirLista opens its list only while the buffer is inserting.
    CerrarBuffer(b);
    b->Open();
    b->Insert();
    Campo(b, "COD_EMPR")->SetAsInteger(at(1).toInt());
    Campo(b, "COD_EMPL")->SetAsFloat(at(7).toDouble());
    Campo(b, "COD_DOCU")->SetAsInteger(at(8).toInt());
    DtmSaddaData->OpenInfoForIntegration(at(1).toInt(), at(8).toInt());
    return true;
}

void TFrmTransaccionSadda::KPldCodDepaClick(TComponent* Sender) {
    (void)Sender;
    // AbrirLista appends the company filter as the third line of the statement, and returns
    // without a list while the buffer is closed or has no employee.
    AbrirLista(KPldCodDepa, DtmSaddaData->SClntDtStGnLgsad, QStringLiteral("Select COD_DEPA,rtrim(NOM_DEPA) NOM_DEPA"),
               QStringLiteral("FROM GN_DESAD"), QStringLiteral("COD_DEPA"));
}

void TFrmTransaccionSadda::SpdBttnIntegracionClick(TComponent* Sender) {
    (void)Sender;
    // With several files each is checked for its own series when it is sent;
    // one file needs the series of its type before anything is sent.
    SClientDataSet* b = DtmSaddaData->SClntDtStGnLgsad;
    // An empty queue also takes the single-file check; if that passes, the log page opens and the
    // send loop has nothing to do.
    const bool listo = Files.size() > 1 ? b->Active() && !Campo(b, "COD_DEPA")->IsNull() : DtmSaddaData->FBoVerifyDataToSGD();
    if (!listo) return;
    EnviarArchivos();
}

bool TFrmTransaccionSadda::SendFileToIntegrationService(MTOMClientLibrary::TInfoFile& InfoFile) {
    const TFinEnvio<HTTPRIOControllerLibrary::THTTPrioSaddaClientObject> fin{this, FHTTPrioCustomObject};
    QString vencimiento = kVencimientoFijo;
    TByteDynArray bytes;
    if (!ObtenerArchivo(InfoFile, bytes)) return false;

    // Each file is filed under its own document type's series.
    int serie = 0, subserie = 0;
    QString error;
    if (!DtmSaddaData->GetSerieDocumental(InfoFile.CodEmpr, InfoFile.TipDocu, serie, subserie, error)) {
        // A failed read is no answer about the type: the server says why.
        AgregarProblema(error.isEmpty() ? kSinSerie.arg(InfoFile.TipDocu) + InfoFile.AdjNomb : error);
        return false;
    }
    // Every value is read right after its look-up: the look-ups share one
    // scratch dataset, which the buffer's calculated names use too.
    const int departamento = Campo(DtmSaddaData->SClntDtStGnLgsad, "COD_DEPA")->AsInteger();
    QString nombre, apellido;
    if (DtmVestrel->GetDataEmpleadoFromDB(FEMPRESA, InfoFile.CodEmpl)) {
        nombre = Campo(DtmVestrel->SClntDtSTemporal, "NOM_EMPL")->AsString();
        apellido = Campo(DtmVestrel->SClntDtSTemporal, "APE_EMPL")->AsString();
    }
    if (TDtmSaddaData::GetTableVencimiento(InfoFile.RadTabl) &&
        DtmVestrel->GetFechaVencimientoDocumento(InfoFile.RadTabl, InfoFile.AdjGUID)) {
        TField* fecha = Campo(DtmVestrel->SClntDtSTemporal, "FEC_VENC");
        if (!fecha->IsNull()) vencimiento = TDtmSaddaData::DecodeDateToString(fecha->AsDateTime());
    }

    FHTTPrioCustomObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioSaddaClientObject>();
    FHTTPrioCustomObject->URL = FURLHTTPRIO;
    IntegrationClientLibrary::T_KEY_SADDA& key = FHTTPrioCustomObject->KEY();
    key.Empresa = InfoFile.CodEmpr;
    key.Identificacion = InfoFile.CodEmpl;
    key.Usuario = InfoFile.CodUsua;
    key.Flujo = 0;
    key.GUID = InfoFile.AdjGUID;
    key.FileName = DtmSaddaData->EncodeFileNameSadda(InfoFile.CodEmpl, InfoFile.AdjNomb);
    key.Tipo = InfoFile.TipDocu;
    key.Departamento = departamento;
    key.Serie = serie;
    key.SubSerie = subserie;
    key.Nombre = nombre;
    key.Apellido = apellido;
    key.Vencimiento = vencimiento;

    const auto salida = FHTTPrioCustomObject->LoadInIntegrationServer(bytes);
    return RegistrarRespuesta(InfoFile, salida->CODIGO_SALIDA(), salida->DESCRIPCION_SALIDA(),
                              QStringLiteral("Anexo almacenado en Sadda. Identificador = "), [&] {
                                  return DtmSaddaData->GetSecuencialConsumo(InfoFile.AdjGUID)
                                             ? Campo(DtmSaddaData->SClntDtSTemporal, "IDF_SADA")->AsString()
                                             : QString();
                              }, salida->OutcomeUnknown());
}

void RegistrarTransaccionSadda() {
    RegistrarTransaccion(TFormaTransaccion::Sadda, [](TFrmVestrel* owner) -> std::unique_ptr<ITransaccionDMS> {
        // Both globals are read when the maker runs, not at registration, when they may still be
        // null.
        return std::make_unique<TTransaccionArchivos<TDtmSaddaData, TFrmTransaccionSadda>>(
            owner, DtmSaddaData, FrmTransaccionSadda);
    });
}
