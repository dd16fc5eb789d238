#include "dms/TransaccionArchivos.h"
#include "core/Forms.h"

#include "controls/Captura.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "transfer/DtmVestrel.h"
#include "transfer/VestrelTransacciones.h"
#include "system/Guids.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const QString kProblemasInterface = QStringLiteral("Problemas Integración con Interface =");
const QString kIntegracionSatisfactoria =
    QStringLiteral("Integración con Interface Satisfactoria. Verifique Log para Información!!!");

namespace {
const QString kSinContenido = QStringLiteral("No fue posible obtener el contenido del adjunto: ");
// Statement lines of the log look-ups are padded to this width.
constexpr int kAnchoConsumo = 45;
// Statement lines of the lists of values are padded to this width.
constexpr int kAnchoLista = 59;
}  // namespace

// The dataset comes back closed, its parameters typed but without values; callers set them before
// opening it.
SClientDataSet* NuevoDataSet(TComponent* owner, const QString& name, const QString& provider,
                             std::initializer_list<std::pair<const char*, TFieldType>> params) {
    auto* ds = new SClientDataSet(owner);
    ds->Name = name;
    ds->ProviderName = provider;
    for (const auto& [n, t] : params) ds->Params.CreateParam(t, QString::fromLatin1(n));
    return ds;
}

// One kind applies to the whole call, so fields of different kinds need separate calls. A null
// label leaves the field's own display label in place.
void AgregarCampos(TDataSet* ds, std::initializer_list<TDefCampo> campos, TFieldKind kind) {
    for (const TDefCampo& c : campos) {
        TField* f = ds->AddField(QString::fromLatin1(c.nombre), c.tipo, c.tamano, kind);
        if (c.etiqueta) f->SetDisplayLabel(QString::fromUtf8(c.etiqueta));
    }
}

SDataSource* NuevaFuente(TComponent* owner, const QString& name, TDataSet* ds) {
    auto* s = new SDataSource(owner);
    s->Name = name;
    s->SetDataSet(ds);
    return s;
}

// True leaves the dataset open, so the caller can read the row's fields straight away. False
// covers both an empty result and a failed query, since every exception ends here. The statement
// must contain the parameter P_ADJ_GUID.
bool ConsultaPorGuid(SClientDataSet* temporal, std::initializer_list<const char*> lineas, const QString& pGuid) {
    try {
        temporal->Close();
        temporal->SQL().Clear();
        // Padding adds trailing blanks to short lines; a line longer than the width is kept whole,
        // because leftJustified does not truncate by default.
        for (const char* l : lineas) temporal->SQL().Add(QString::fromLatin1(l).leftJustified(kAnchoConsumo));
        temporal->Params.ParamByName(QStringLiteral("P_ADJ_GUID")).SetAsString(pGuid);
        temporal->Open();
        return !temporal->IsEmpty();
    } catch (...) {
        return false;
    }
}

// Cancel discards a row still being inserted or edited before the dataset closes. A closed dataset
// is left alone.
void CerrarBuffer(TDataSet* ds) {
    if (!ds->Active()) return;
    ds->Cancel();
    ds->Close();
}

// Gives first name and surname with one blank between them: "Ana  " and "Ruiz" become "Ana Ruiz".
// The result is empty when the module is missing or the employee is not found. The query
// overwrites the shared scratch dataset, so read anything needed from it before calling this.
QString NombreEmpleado(int CodEmpr, double CodEmpl) {
    if (!DtmVestrel || !DtmVestrel->GetDataEmpleadoFromDB(CodEmpr, CodEmpl)) return {};
    TDataSet* t = DtmVestrel->SClntDtSTemporal;
    return t->FieldByName(QStringLiteral("NOM_EMPL"))->AsString().trimmed() + QLatin1Char(' ') +
           t->FieldByName(QStringLiteral("APE_EMPL"))->AsString().trimmed();
}

QString TNombresEmpleados::Nombre(int CodEmpr, double CodEmpl) {
    const auto clave = std::make_pair(CodEmpr, CodEmpl);
    auto it = FNombres.find(clave);
    if (it == FNombres.end()) it = FNombres.emplace(clave, NombreEmpleado(CodEmpr, CodEmpl)).first;
    return it->second;
}

// ------------------------------------------------------------------ the form

TFrmTransaccionArchivos::TFrmTransaccionArchivos(TComponent* owner, const QString& name) : TForm(owner) {
    Name = name;
    resize(520, 420);
    auto* raiz = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TbShtIngreso = new QWidget(PageControl1);
    TbShtIngreso->setObjectName(QStringLiteral("TbShtIngreso"));
    PageControl1->addTab(TbShtIngreso, QStringLiteral("Ingreso"));
    raiz->addWidget(PageControl1);

    auto* ingreso = new QVBoxLayout(TbShtIngreso);
    PageControl2 = new QTabWidget(TbShtIngreso);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setDocumentMode(true);
    ingreso->addWidget(PageControl2);

    TbShtBasicos = new QWidget(PageControl2);
    TbShtBasicos->setObjectName(QStringLiteral("TbShtBasicos"));
    PageControl2->addTab(TbShtBasicos, QStringLiteral("Datos Básicos"));
    auto* basicos = new QVBoxLayout(TbShtBasicos);
    // Rows go into this inner layout, above the stretch, so whatever a derived constructor adds
    // later stays at the top and the button stays at the bottom.
    FBasicos = new QVBoxLayout;
    basicos->addLayout(FBasicos);
    basicos->addStretch(1);
    SpdBttnIntegracion = new QPushButton(QStringLiteral("Integración"), TbShtBasicos);
    SpdBttnIntegracion->setObjectName(QStringLiteral("SpdBttnIntegracion"));
    QFont negrita = SpdBttnIntegracion->font();
    negrita.setBold(true);
    SpdBttnIntegracion->setFont(negrita);
    auto* boton = new QHBoxLayout;
    boton->addStretch(1);
    boton->addWidget(SpdBttnIntegracion);
    basicos->addLayout(boton);

    TbShtLogIntegracion = new QWidget(PageControl2);
    TbShtLogIntegracion->setObjectName(QStringLiteral("TbShtLogIntegracion"));
    PageControl2->addTab(TbShtLogIntegracion, QStringLiteral("Log"));
    auto* log = new QVBoxLayout(TbShtLogIntegracion);
    MemoLog = new QPlainTextEdit(TbShtLogIntegracion);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    log->addWidget(MemoLog, 1);
    BitBtn3 = new QPushButton(QStringLiteral("&Salir"), TbShtLogIntegracion);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto* salir = new QHBoxLayout;
    salir->addStretch(1);
    salir->addWidget(BitBtn3);
    log->addLayout(salir);
    PageControl2->setCurrentWidget(TbShtBasicos);

    // The result is mrOk whatever the log says; it tells that the user left, not that files were
    // accepted.
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrOk; }));
}

TFrmTransaccionArchivos::~TFrmTransaccionArchivos() = default;

TDBEdit* TFrmTransaccionArchivos::CampoDB(const QString& name, TDataSource* fuente, const QString& campo, bool soloLectura,
                                          bool habilitado) {
    auto* e = new TDBEdit(this, TbShtBasicos);
    e->Name = name;
    e->setObjectName(name);
    e->SetDataSource(fuente);
    e->SetDataField(campo);
    // The data-aware flag and the Qt widget's own flag are two separate calls, and both receive
    // the same value.
    e->SetReadOnly(soloLectura);
    e->setReadOnly(soloLectura);
    e->setEnabled(habilitado);
    return e;
}

TKPField* TFrmTransaccionArchivos::BotonLista(const QString& name, const QString& campo, const QStringList& titulos,
                                              TDataSet* buffer) {
    auto* b = new TKPField(this, TbShtBasicos);
    b->Name = name;
    b->Variables = {campo};
    b->Destino = {campo};
    b->Titulo = QStringLiteral(" Lista de Valores ");
    b->Titulos = titulos;
    b->DataSet = buffer;
    b->Servidor = DtmVestrel ? DtmVestrel->RemoteServer() : nullptr;
    return b;
}

// Does nothing until the buffer is open and has an employee. The statement is set in any open
// state, but the list itself appears only during an insert, when the chosen value can go into the
// new row.
void TFrmTransaccionArchivos::AbrirLista(TKPField* boton, TDataSet* buffer, const QString& seleccion, const QString& tabla,
                                         const QString& campo) {
    if (!buffer->Active() || buffer->FieldByName(QStringLiteral("COD_EMPL"))->IsNull()) return;
    // The padding keeps the clauses apart if the lines are joined: the 40 characters of the SADDA
    // department SELECT get 19 blanks. For company 12 the last line reads "WHERE COD_EMPR = 12".
    boton->SQL = {seleccion.leftJustified(kAnchoLista), tabla.leftJustified(kAnchoLista),
                  QStringLiteral("WHERE COD_EMPR = ") + QString::number(buffer->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger())};
    if (buffer->State() != dsInsert) return;
    // The capture window is created on first use and belongs to the application, so later lists
    // reuse it. The sort field is therefore set again for each list.
    if (!Captura) Captura = new TCaptura(&Application);
    Captura->CdsTmp->SetIndexFieldNames(campo);
    FboCapturaKPField(boton);
}

void TFrmTransaccionArchivos::Fila(const QString& etiqueta, std::initializer_list<QWidget*> controles) {
    auto* fila = new QHBoxLayout;
    if (!etiqueta.isEmpty()) {
        auto* l = new QLabel(etiqueta, TbShtBasicos);
        l->setMinimumWidth(170);
        fila->addWidget(l);
    }
    // Buttons keep their natural width and the other controls share what is left.
    for (QWidget* c : controles) fila->addWidget(c, c->inherits("QAbstractButton") ? 0 : 1);
    FBasicos->addLayout(fila);
}

bool TFrmTransaccionArchivos::LimpiarListaArchivos() {
    // Clearing destroys the queued entries, so no reference to one may be kept across this call.
    Files.clear();
    return true;
}

bool TFrmTransaccionArchivos::AdicionarAdjunto(QVariantList& PDataIN) {
    // Missing positions read as empty or 0 instead of running past the end of a short array.
    auto at = [&](int i) { return i < PDataIN.size() ? PDataIN[i] : QVariant(); };
    auto f = std::make_unique<MTOMClientLibrary::TInfoFile>();
    f->RadTabl = at(0).toString();
    f->CodEmpr = at(1).toInt();
    f->RadCont = at(2).toInt();
    f->AdjCont = at(3).toInt();
    f->AdjNomb = at(4).toString();
    f->AdjGUID = at(5).toString();
    f->CodUsua = at(6).toString();
    f->CodEmpl = at(7).toDouble();
    f->TipDocu = at(8).toInt();
    // Records whether the GUID came with the attachment, and must be set before the next line
    // fills in a new one. RegistrarRespuesta relies on it to choose how the detail row is found.
    f->LBoGUID = !f->AdjGUID.isEmpty();
    if (!f->LBoGUID) f->AdjGUID = CreateGuidToFile();
    Files.push_back(std::move(f));
    return true;
}

QString TFrmTransaccionArchivos::CreateGuidToFile() {
    return CreateGuidString();
}

QStringList TFrmTransaccionArchivos::LineasLog() const {
    const QString texto = MemoLog->toPlainText();
    // Splitting an empty text would give one empty line, so an empty log is answered with an empty
    // list.
    return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
}

TLineasDeCorrida::TLineasDeCorrida(QPlainTextEdit* memo, QStringList*& corrida) : FMemo(memo), FCorrida(corrida) {
    FCorrida = &FLineas;
}

TLineasDeCorrida::~TLineasDeCorrida() {
    FCorrida = nullptr;
    if (!FLineas.isEmpty()) FMemo->appendPlainText(FLineas.join(QLatin1Char('\n')));
}

void AgregarLinea(QPlainTextEdit* memo, QStringList* corrida, const QString& linea) {
    if (corrida)
        corrida->append(linea);
    else
        memo->appendPlainText(linea);
}

void TFrmTransaccionArchivos::AgregarLog(const QString& linea) {
    AgregarLinea(MemoLog, FLineasDeCorrida, linea);
}

void TFrmTransaccionArchivos::AgregarProblema(const QString& texto) {
    AgregarLog(kProblemasInterface + texto);
}

void TFrmTransaccionArchivos::CursorPorDefecto() {
    Screen.SetCursor(0);
}

void TFrmTransaccionArchivos::EnviarArchivos() {
    PageControl2->setTabVisible(PageControl2->indexOf(TbShtLogIntegracion), true);
    PageControl2->setCurrentWidget(TbShtLogIntegracion);
    PageControl2->setTabVisible(PageControl2->indexOf(TbShtBasicos), false);
    if (FAdjuntar) return;
    const TLineasDeCorrida corrida(MemoLog, FLineasDeCorrida);
    for (auto& f : Files) SendFileToIntegrationService(*f);
}

// Fetches the bytes by company, RadCont and AdjCont, which must be set before the call to the
// store. The result is true only when the fetch succeeded and gave at least one byte.
bool TFrmTransaccionArchivos::ObtenerArchivo(const MTOMClientLibrary::TInfoFile& InfoFile, TByteDynArray& bytes) {
    FMTOMDBStoreNativeObject = std::make_unique<MTOMClientLibrary::TMTOMDBStoreNativeObject>();
    FMTOMDBStoreNativeObject->URL = FURLMTOM;
    FMTOMDBStoreNativeObject->INFO().EMPRESA = InfoFile.CodEmpr;
    FMTOMDBStoreNativeObject->INFO().KEY = InfoFile.RadCont;
    FMTOMDBStoreNativeObject->INFO().CURRENT = InfoFile.AdjCont;
    bytes = FMTOMDBStoreNativeObject->GetFileFromNativeStorage();
    const bool obtenido = FMTOMDBStoreNativeObject->FetchSucceeded() && !bytes.isEmpty();
    const QString motivo = FMTOMDBStoreNativeObject->FetchMessage();
    // Logged even when the fetch failed, so the problem line that follows stands under the name of
    // its file.
    AgregarLog(QStringLiteral("Procesando ") + InfoFile.AdjNomb);
    // A file the store could not give is not sent: an empty upload would be
    // filed as the document and the attachment marked as sent.
    if (!obtenido)
        AgregarProblema(kSinContenido + InfoFile.AdjNomb +
                        (motivo.isEmpty() ? QString() : QStringLiteral(" (") + motivo + QLatin1Char(')')));
    return obtenido;
}

bool TFrmTransaccionArchivos::RegistrarRespuesta(const MTOMClientLibrary::TInfoFile& InfoFile, int codigo,
                                                 const QString& texto, const QString& aviso,
                                                 const std::function<QString()>& identificador, bool incierto) {
    // Tested before the code, because when the outcome is unknown the code proves neither
    // acceptance nor refusal. The attachment is not marked as sent.
    if (incierto) {
        AgregarProblema(TextoResultadoIncierto(InfoFile.AdjNomb) + QStringLiteral(" (") + texto + QLatin1Char(')'));
        return false;
    }
    // Zero is the one code taken as acceptance; any other logs the service's text and leaves the
    // attachment's status as it was.
    if (codigo != 0) {
        AgregarProblema(texto);
        return false;
    }
    // An attachment that came with a GUID is found by it. A GUID made in AdicionarAdjunto is new
    // to the detail table, so that row is found by its three numbers and the GUID is passed along.
    const bool registrado =
        InfoFile.LBoGUID ? DtmVestrel->UpdateStatusGuidOnDetailTable(InfoFile.AdjGUID)
                         : DtmVestrel->UpdateStatusIdOnDetailTable(InfoFile.CodEmpr, InfoFile.RadCont, InfoFile.AdjCont,
                                                                   InfoFile.AdjGUID);
    if (registrado) AgregarLog(kIntegracionSatisfactoria);
    // Without a recorded status or an original GUID the identifier stays empty. With identifier 57
    // and text "OK", SADDA's line ends in "Identificador = 57:OK"; otherwise it ends in
    // "Identificador = :OK".
    const QString id = registrado && InfoFile.LBoGUID ? identificador() : QString();
    AgregarLog(aviso + id + QLatin1Char(':') + texto);
    // True means the service accepted the file, even if its status could not be updated; in that
    // case only the success line is left out.
    return true;
}
