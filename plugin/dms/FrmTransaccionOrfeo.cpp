#include "dms/FrmTransaccionOrfeo.h"
#include "core/Forms.h"

#include "controls/Captura.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "dms/DtmOrfeoData.h"
#include "dms/TransaccionArchivos.h"
#include "transfer/DtmVestrel.h"
#include "core/FormatSettings.h"
#include "transfer/FrmVestrel.h"
#include "system/Guids.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/KsFecha.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmTransaccionOrfeo* FrmTransaccionOrfeo = nullptr;

namespace {

// The prefixes carry their own separator, because messages are joined to them as they are.
// kProblemas introduces failures of queued attachments, kProblemasAnexo those of a direct load.
const QString kProblemas = QStringLiteral("Problemas Integración con Interface =");
const QString kExito = QStringLiteral("Integración con Interface Satisfactoria. Verifique Log para Información!!!");
const QString kAnexoAlmacenado = QStringLiteral("Anexo almacenado en Orfeo. Identificador = ");
const QString kProblemasAnexo = QStringLiteral("Problemas cargando anexo a Orfeo: ");
const QString kSinContenido = QStringLiteral("No fue posible obtener el contenido del adjunto: ");
const QString kSinExpedientes = QStringLiteral("No Existen Expedientes asociados a Radicado..");

// An answer the XML reader could not read: its text, and why beside it.
QString RespuestaIlegible(const QString& texto, const QString& motivo) {
    return texto + QStringLiteral(" (") + motivo + QLatin1Char(')');
}

// The log's frame lines around a request block.
QString LineaInicio() { return QString(49, QLatin1Char('-')); }
// One dash longer than the opening line and with a trailing space, so the two ends of a block
// differ in the log.
QString LineaFin() { return QString(50, QLatin1Char('-')) + QLatin1Char(' '); }

// A wait cursor for one service operation; the default cursor comes back on
// every way out.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() {
        Screen.SetCursor(0);
    }
};

QStringList Lineas(const QStringList& lines) {
    QStringList r;
    for (const QString& l : lines) r << TDtmVestrel::Linea(l);
    return r;
}

// The text of a field of the current row of a list; "" without a list or row.
QString TextoDe(TDataSet* ds, const QString& campo) {
    // A missing field also gives "", so a caller cannot tell an absent column from an empty value.
    // Where a number is needed, the text is converted and checked by the caller.
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    TField* f = ds->FindField(campo);
    return f ? f->AsString() : QString();
}

bool HayFilas(TDataSet* ds) { return ds && ds->Active() && !ds->IsEmpty(); }

// An Orfeo client or browse object of one operation, on the wizard's
// binding and address.
template <class T>
void Preparar(T& cliente, const ITransaccionDMS& t) {
    // The clients are locals of the method that calls the service, so no binding carries over from
    // one operation to the next and this must run before each call.
    cliente.UsaProxy = t.FBoPROXY;
    cliente.URLHTTPRIO = t.FURLHTTPRIO;
}

// Runs a browse step; what it raises reaches the caller as a plain error
// with the same message.
template <class F>
void ConMismoMensaje(F&& f) {
    try {
        f();
    } catch (const EAbort&) {
        // EAbort has to be caught ahead of Exception: wrapped as a plain error, a silent cancel
        // would turn into a message for the user.
        throw;
    } catch (const Exception& e) {
        // The specific type is dropped here, so callers of a browse step cannot tell a bad date
        // from a failed service call except by the text.
        throw Exception(e.Message());
    }
}

TDBEdit* NuevoEdit(TFrmTransaccionOrfeo* f, QWidget* parent, const QString& name, bool enabled = true) {
    // The edit gets the form as its component owner and the page as its widget parent. Disabled
    // edits show names that come from look-ups; code can still set their text, which BorrarNombres
    // relies on.
    auto* e = new TDBEdit(f, parent);
    e->Name = name;
    e->setObjectName(name);
    e->setEnabled(enabled);
    return e;
}

TKPField* NuevoBoton(TFrmTransaccionOrfeo* f, QWidget* parent, const QString& name, const QStringList& variables,
                     const QStringList& destino, const QStringList& titulos) {
    auto* b = new TKPField(f, parent);
    b->Name = name;
    b->setObjectName(name);
    // Variables and Destino pair up by position: for KPFldSerOrfe, the list column Serie goes with
    // SER_ORFE and Descripcion with DtfNmbSerie. Keep both the same length when adding a column.
    // Titulos describes the columns on show and may be longer, as for KPldDepOrfe, which shows two
    // and takes over only the code.
    b->Variables = variables;
    b->Destino = destino;
    b->Titulos = titulos;
    b->Titulo = QStringLiteral(" Lista de Valores ");
    return b;
}

QPushButton* NuevoPulsador(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

TDBGrid* NuevaGrilla(TFrmTransaccionOrfeo* f, QWidget* parent, const QString& name, const QStringList& campos) {
    auto* g = new TDBGrid(f, parent);
    g->Name = name;
    g->setObjectName(name);
    for (const QString& c : campos) g->Columns().push_back(TColumn{c, {}, -1, true, QColor(), false});
    // The grids serve to choose a row: the current one is what later steps read, so the cells must
    // not be edited.
    g->ReadOnly = true;
    return g;
}

}  // namespace

// ============================================================== construction

TFrmTransaccionOrfeo::TFrmTransaccionOrfeo(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("FrmTransaccionOrfeo");
    SetCaption(QStringLiteral("Captura Parámetros Interface Orfeo"));
    Position = poScreenCenter;
    // A single fixed border and a title without buttons: the wizard closes
    // only through "Cancelar" and "&Salir".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(811, 474);
    FrmTransaccionOrfeo = this;

    auto* raiz = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TbShtIngreso = new QWidget;
    TbShtIngreso->setObjectName(QStringLiteral("TbShtIngreso"));
    PageControl1->addTab(TbShtIngreso, QStringLiteral("Ingreso"));
    raiz->addWidget(PageControl1, 1);
    auto* pie = new QHBoxLayout;
    BitBtnCancelar = NuevoPulsador(this, QStringLiteral("BitBtnCancelar"), QStringLiteral("Cancelar"));
    pie->addStretch(1);
    pie->addWidget(BitBtnCancelar);
    raiz->addLayout(pie);

    auto* ingreso = new QVBoxLayout(TbShtIngreso);
    auto* caminos = new QHBoxLayout;
    SpdBttnCreateRadicado = NuevoPulsador(TbShtIngreso, QStringLiteral("SpdBttnCreateRadicado"), QStringLiteral("Crear Radicado"));
    SpdBttnUseRadicado = NuevoPulsador(TbShtIngreso, QStringLiteral("SpdBttnUseRadicado"), QStringLiteral("Radicado Orfeo"));
    caminos->addWidget(SpdBttnCreateRadicado);
    caminos->addWidget(SpdBttnUseRadicado);
    caminos->addStretch(1);
    ingreso->addLayout(caminos);
    PageControl3 = new QTabWidget(TbShtIngreso);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    ingreso->addWidget(PageControl3, 1);

    const auto pagina = [&](QWidget*& page, const QString& name, const QString& caption) {
        page = new QWidget;
        page->setObjectName(name);
        PageControl3->addTab(page, caption);
        return new QGridLayout(page);
    };
    // One row of a data-entry page: caption, code edit, lookup button, name.
    const auto fila = [](QGridLayout* g, QWidget* page, const QString& caption, QWidget* codigo, QWidget* boton,
                         QWidget* nombre) {
        const int r = g->rowCount();
        g->addWidget(new QLabel(caption, page), r, 0);
        if (codigo) g->addWidget(codigo, r, 1);
        if (boton) g->addWidget(boton, r, 2);
        if (nombre) g->addWidget(nombre, r, 3);
    };

    // ---- Datos Básicos
    {
        QGridLayout* g = pagina(TbShtBasicos01, QStringLiteral("TbShtBasicos01"), QStringLiteral("Datos Básicos"));
        QWidget* p = TbShtBasicos01;
        DBEIDE_RESP = NuevoEdit(this, p, QStringLiteral("DBEIDE_RESP"));
        KPFldCodEmpl = NuevoBoton(this, p, QStringLiteral("KPFldCodEmpl"), {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")},
                                  {QStringLiteral("IDE_RESP"), QStringLiteral("DtfNmResponsable")},
                                  {QStringLiteral("Identificación"), QStringLiteral("Nombres")});
        DBEDtfNmResponsable = NuevoEdit(this, p, QStringLiteral("DBEDtfNmResponsable"), false);
        fila(g, p, QStringLiteral("Documento Destino"), DBEIDE_RESP, KPFldCodEmpl, DBEDtfNmResponsable);
        MemoAsunto = new TDBMemo(this, p);
        MemoAsunto->Name = QStringLiteral("MemoAsunto");
        MemoAsunto->setObjectName(MemoAsunto->Name);
        const int r = g->rowCount();
        g->addWidget(new QLabel(QStringLiteral("Asunto"), p), r, 0);
        g->addWidget(MemoAsunto, r, 1, 1, 3);
        DBEDEP_ORFE = NuevoEdit(this, p, QStringLiteral("DBEDEP_ORFE"));
        KPldDepOrfe = NuevoBoton(this, p, QStringLiteral("KPldDepOrfe"), {QStringLiteral("DEPE_CODI")}, {QStringLiteral("DEP_ORFE")},
                                 {QStringLiteral("Código"), QStringLiteral("Nombre Dependencia")});
        DBEDtfNmbDependencia = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbDependencia"), false);
        fila(g, p, QStringLiteral("Dependencia Orfeo"), DBEDEP_ORFE, KPldDepOrfe, DBEDtfNmbDependencia);
        DBESER_ORFE = NuevoEdit(this, p, QStringLiteral("DBESER_ORFE"));
        KPFldSerOrfe = NuevoBoton(this, p, QStringLiteral("KPFldSerOrfe"), {QStringLiteral("Serie"), QStringLiteral("Descripcion")},
                                  {QStringLiteral("SER_ORFE"), QStringLiteral("DtfNmbSerie")},
                                  {QStringLiteral("Serie"), QStringLiteral("Descripción")});
        DBEDtfNmbSerie = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbSerie"), false);
        fila(g, p, QStringLiteral("Serie Documental"), DBESER_ORFE, KPFldSerOrfe, DBEDtfNmbSerie);
        DBESUB_ORFE = NuevoEdit(this, p, QStringLiteral("DBESUB_ORFE"));
        KPFldSubOrfe = NuevoBoton(this, p, QStringLiteral("KPFldSubOrfe"), {QStringLiteral("SUB_ORFE"), QStringLiteral("sgd_sbrd_descrip")},
                                  {QStringLiteral("SUB_ORFE"), QStringLiteral("DtfNmbSubSerie")},
                                  {QStringLiteral("Código"), QStringLiteral("Nombre SubSerie")});
        DBEDtfNmbSubSerie = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbSubSerie"), false);
        fila(g, p, QStringLiteral("SubSerie"), DBESUB_ORFE, KPFldSubOrfe, DBEDtfNmbSubSerie);
        DBETIP_DOCU = NuevoEdit(this, p, QStringLiteral("DBETIP_DOCU"));
        KPFldTipDocu = NuevoBoton(this, p, QStringLiteral("KPFldTipDocu"), {QStringLiteral("TIP_DOCU"), QStringLiteral("sgd_tpr_descrip")},
                                  {QStringLiteral("TIP_DOCU"), QStringLiteral("DtfNmbTipo")},
                                  {QStringLiteral("Código"), QStringLiteral("Tipo Documento")});
        DBEDtfNmbTipo = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbTipo"), false);
        fila(g, p, QStringLiteral("Tipo Documento"), DBETIP_DOCU, KPFldTipDocu, DBEDtfNmbTipo);
        DBECUE_NTAI = NuevoEdit(this, p, QStringLiteral("DBECUE_NTAI"));
        fila(g, p, QStringLiteral("Numero Identificación Externo"), DBECUE_NTAI, nullptr, nullptr);
        DBERAD_ASOC = NuevoEdit(this, p, QStringLiteral("DBERAD_ASOC"));
        fila(g, p, QStringLiteral("Radicado Asociado"), DBERAD_ASOC, nullptr, nullptr);
        SpdBttnNextAdicional = NuevoPulsador(p, QStringLiteral("SpdBttnNextAdicional"), QStringLiteral("Siguiente"));
        g->addWidget(SpdBttnNextAdicional, g->rowCount(), 3, Qt::AlignRight);
    }

    // ---- Radicados
    {
        QGridLayout* g = pagina(TbStRadicados, QStringLiteral("TbStRadicados"), QStringLiteral("Radicados"));
        QWidget* p = TbStRadicados;
        DBEDEP_ORFERadicado = NuevoEdit(this, p, QStringLiteral("DBEDEP_ORFERadicado"));
        DBEDEP_ORFERadicado->SetReadOnly(true);
        DBEDEP_ORFERadicado->setReadOnly(true);
        KPFldDepOrfeRadicado = NuevoBoton(this, p, QStringLiteral("KPFldDepOrfeRadicado"), {QStringLiteral("DEPE_CODI")},
                                          {QStringLiteral("DEP_ORFE")},
                                          {QStringLiteral("Código"), QStringLiteral("Nombre Dependencia")});
        DBEDtfNmbDependenciaRadicado = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbDependenciaRadicado"), false);
        fila(g, p, QStringLiteral("Dependencia Orfeo"), DBEDEP_ORFERadicado, KPFldDepOrfeRadicado, DBEDtfNmbDependenciaRadicado);
        EdtFecInic = new QLineEdit(p);
        EdtFecInic->setObjectName(QStringLiteral("EdtFecInic"));
        EdtFecInic->setReadOnly(true);
        KsFchInicio = new TKsFecha(this, p);
        KsFchInicio->Name = QStringLiteral("KsFchInicio");
        fila(g, p, QStringLiteral("Inicio"), EdtFecInic, KsFchInicio, nullptr);
        EdtFecFina = new QLineEdit(p);
        EdtFecFina->setObjectName(QStringLiteral("EdtFecFina"));
        EdtFecFina->setReadOnly(true);
        KsFchFinal = new TKsFecha(this, p);
        KsFchFinal->Name = QStringLiteral("KsFchFinal");
        fila(g, p, QStringLiteral("Final"), EdtFecFina, KsFchFinal, nullptr);
        KSDBQbe = new TKSDBQbe(this, p);
        KSDBQbe->Name = QStringLiteral("KSDBQbe");
        KSDBQbe->SetHint(QStringLiteral("Query By Example"));
        KSDBQbe->PermiteFiltro = false;
        KSDBQbe->Restingir = true;
        KSDBQbe->SetExcluirCampos({QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
                                   QStringLiteral("COD_EMPR")});
        SpdBttnBrowseRadicados = NuevoPulsador(p, QStringLiteral("SpdBttnBrowseRadicados"), QStringLiteral("Radicados Dependencia"));
        fila(g, p, QString(), KSDBQbe, nullptr, SpdBttnBrowseRadicados);
        DBGrdRadicados = NuevaGrilla(this, p, QStringLiteral("DBGrdRadicados"),
                                     {QStringLiteral("Radicado"), QStringLiteral("Asunto"), QStringLiteral("Fecha")});
        g->addWidget(DBGrdRadicados, g->rowCount(), 0, 1, 4);
        SpdBttnNextRadicado = NuevoPulsador(p, QStringLiteral("SpdBttnNextRadicado"), QStringLiteral("Siguiente"));
        g->addWidget(SpdBttnNextRadicado, g->rowCount(), 3, Qt::AlignRight);
    }

    // ---- Expedientes
    {
        QGridLayout* g = pagina(TbShtExpedientes, QStringLiteral("TbShtExpedientes"), QStringLiteral("Expedientes"));
        QWidget* p = TbShtExpedientes;
        DBGrdExpedientes = NuevaGrilla(this, p, QStringLiteral("DBGrdExpedientes"), {QStringLiteral("Expediente")});
        g->addWidget(DBGrdExpedientes, 0, 0, 1, 4);
        DBEEstado = NuevoEdit(this, p, QStringLiteral("DBEEstado"));
        fila(g, p, QStringLiteral("Estado"), DBEEstado, nullptr, nullptr);
        DBENombre = NuevoEdit(this, p, QStringLiteral("DBENombre"));
        fila(g, p, QStringLiteral("Nombre"), DBENombre, nullptr, nullptr);
        DBMemoAsunto = new TDBMemo(this, p);
        DBMemoAsunto->Name = QStringLiteral("DBMemoAsunto");
        DBMemoAsunto->setObjectName(DBMemoAsunto->Name);
        const int r = g->rowCount();
        g->addWidget(new QLabel(QStringLiteral("Asunto"), p), r, 0);
        g->addWidget(DBMemoAsunto, r, 1, 1, 3);
        DBEResponsable = NuevoEdit(this, p, QStringLiteral("DBEResponsable"));
        fila(g, p, QStringLiteral("Responsable"), DBEResponsable, nullptr, nullptr);
        DBEDependencia = NuevoEdit(this, p, QStringLiteral("DBEDependencia"));
        fila(g, p, QStringLiteral("Dependencia"), DBEDependencia, nullptr, nullptr);
        DBETRD = NuevoEdit(this, p, QStringLiteral("DBETRD"));
        fila(g, p, QStringLiteral("TRD"), DBETRD, nullptr, nullptr);
        KPFieldTipoAsunto = NuevoBoton(this, p, QStringLiteral("KPFieldTipoAsunto"),
                                       {QStringLiteral("sgd_tpr_codigo"), QStringLiteral("DEPE_CODI"), QStringLiteral("sgd_tpr_descrip")},
                                       {QStringLiteral("TIP_DOCU"), QStringLiteral("DEP_ORFE"), QStringLiteral("DtfNmbTipo")},
                                       {QStringLiteral("Código"), QStringLiteral("Dependencia"), QStringLiteral("Tipo Documento")});
        KPFieldTipoAsunto->Tag = 1;
        DBEDtfNmbTipoAsunto = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbTipoAsunto"), false);
        fila(g, p, QStringLiteral("Tipo Documento"), nullptr, KPFieldTipoAsunto, DBEDtfNmbTipoAsunto);
        auto* botones = new QHBoxLayout;
        SpdBttnInfoExpediente = NuevoPulsador(p, QStringLiteral("SpdBttnInfoExpediente"), QStringLiteral("Anterior"));
        SpdBttnIntegracion = NuevoPulsador(p, QStringLiteral("SpdBttnIntegracion"), QStringLiteral("Integración"));
        botones->addStretch(1);
        botones->addWidget(SpdBttnInfoExpediente);
        botones->addWidget(SpdBttnIntegracion);
        g->addLayout(botones, g->rowCount(), 0, 1, 4);
    }

    // ---- Informacion Adicional
    {
        QGridLayout* g = pagina(TabShtAdicional, QStringLiteral("TabShtAdicional"), QStringLiteral("Informacion Adicional"));
        QWidget* p = TabShtAdicional;
        DBECON_ORFE = NuevoEdit(this, p, QStringLiteral("DBECON_ORFE"));
        KPFldConOrfe = NuevoBoton(this, p, QStringLiteral("KPFldConOrfe"), {QStringLiteral("Continente"), QStringLiteral("Nombre")},
                                  {QStringLiteral("CON_ORFE"), QStringLiteral("DtfNmbContinente")},
                                  {QStringLiteral("Continente"), QStringLiteral("Descripción")});
        DBEDtfNmbContinente = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbContinente"), false);
        fila(g, p, QStringLiteral("Continente"), DBECON_ORFE, KPFldConOrfe, DBEDtfNmbContinente);
        DBEPAI_ORFE = NuevoEdit(this, p, QStringLiteral("DBEPAI_ORFE"));
        KPFldPaiOrfe = NuevoBoton(this, p, QStringLiteral("KPFldPaiOrfe"), {QStringLiteral("Pais"), QStringLiteral("Nombre")},
                                  {QStringLiteral("PAI_ORFE"), QStringLiteral("DtfNmbPais")},
                                  {QStringLiteral("Pais"), QStringLiteral("Nombre")});
        DBEDtfNmbPais = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbPais"), false);
        fila(g, p, QStringLiteral("País"), DBEPAI_ORFE, KPFldPaiOrfe, DBEDtfNmbPais);
        DBEDTO_ORFE = NuevoEdit(this, p, QStringLiteral("DBEDTO_ORFE"));
        KPFldDtoOrfe = NuevoBoton(this, p, QStringLiteral("KPFldDtoOrfe"), {QStringLiteral("Departamento"), QStringLiteral("Nombre")},
                                  {QStringLiteral("DTO_ORFE"), QStringLiteral("DtfNmbDepto")},
                                  {QStringLiteral("Departamento"), QStringLiteral("Descripción")});
        DBEDtfNmbDepto = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbDepto"), false);
        fila(g, p, QStringLiteral("Departamento"), DBEDTO_ORFE, KPFldDtoOrfe, DBEDtfNmbDepto);
        DBEMPI_ORFE = NuevoEdit(this, p, QStringLiteral("DBEMPI_ORFE"));
        KPFldMpiOrfe = NuevoBoton(this, p, QStringLiteral("KPFldMpiOrfe"), {QStringLiteral("Municipio"), QStringLiteral("Nombre")},
                                  {QStringLiteral("MPI_ORFE"), QStringLiteral("DtfNmbMunicipio")},
                                  {QStringLiteral("Continente"), QStringLiteral("Descripción")});
        DBEDtfNmbMunicipio = NuevoEdit(this, p, QStringLiteral("DBEDtfNmbMunicipio"), false);
        fila(g, p, QStringLiteral("Municipo"), DBEMPI_ORFE, KPFldMpiOrfe, DBEDtfNmbMunicipio);
        DBGrdMedios = NuevaGrilla(this, p, QStringLiteral("DBGrdMedios"), {QStringLiteral("mrec_codi"), QStringLiteral("mrec_desc")});
        DBGrdTiposRadicado = NuevaGrilla(this, p, QStringLiteral("DBGrdTiposRadicado"),
                                         {QStringLiteral("sgd_trad_codigo"), QStringLiteral("sgd_trad_descr")});
        int r = g->rowCount();
        g->addWidget(new QLabel(QStringLiteral("Medios"), p), r, 0);
        g->addWidget(new QLabel(QStringLiteral("Tipos Radicado"), p), r, 2);
        ++r;
        g->addWidget(DBGrdMedios, r, 0, 1, 2);
        g->addWidget(DBGrdTiposRadicado, r, 2, 1, 2);
        auto* botones = new QHBoxLayout;
        SpdBttnBackBasicos = NuevoPulsador(p, QStringLiteral("SpdBttnBackBasicos"), QStringLiteral("Anterior"));
        SpdBttnNextBasicos = NuevoPulsador(p, QStringLiteral("SpdBttnNextBasicos"), QStringLiteral("Integración"));
        botones->addStretch(1);
        botones->addWidget(SpdBttnBackBasicos);
        botones->addWidget(SpdBttnNextBasicos);
        g->addLayout(botones, r + 1, 0, 1, 4);
    }

    // ---- Log
    {
        QGridLayout* g = pagina(TbShtLogIntegracion, QStringLiteral("TbShtLogIntegracion"), QStringLiteral("Log"));
        MemoLog = new QPlainTextEdit(TbShtLogIntegracion);
        MemoLog->setObjectName(QStringLiteral("MemoLog"));
        MemoLog->setReadOnly(true);
        g->addWidget(MemoLog, 0, 0);
        BitBtn3 = NuevoPulsador(TbShtLogIntegracion, QStringLiteral("BitBtn3"), QStringLiteral("&Salir"));
        g->addWidget(BitBtn3, 1, 0, Qt::AlignRight);
    }

    // ---- bindings
    if (TDtmOrfeoData* m = DtmOrfeoData) {
        const std::pair<TDBEdit*, const char*> solicitud[] = {
            {DBEIDE_RESP, "IDE_RESP"},         {DBEDtfNmResponsable, "DtfNmResponsable"},
            {DBEDEP_ORFE, "DEP_ORFE"},         {DBEDtfNmbDependencia, "DtfNmbDependencia"},
            {DBESER_ORFE, "SER_ORFE"},         {DBEDtfNmbSerie, "DtfNmbSerie"},
            {DBESUB_ORFE, "SUB_ORFE"},         {DBEDtfNmbSubSerie, "DtfNmbSubSerie"},
            {DBETIP_DOCU, "TIP_DOCU"},         {DBEDtfNmbTipo, "DtfNmbTipo"},
            {DBECUE_NTAI, "CUE_NTAI"},         {DBERAD_ASOC, "RAD_ASOC"},
            {DBECON_ORFE, "CON_ORFE"},         {DBEDtfNmbContinente, "DtfNmbContinente"},
            {DBEPAI_ORFE, "PAI_ORFE"},         {DBEDtfNmbPais, "DtfNmbPais"},
            {DBEDTO_ORFE, "DTO_ORFE"},         {DBEDtfNmbDepto, "DtfNmbDepto"},
            {DBEMPI_ORFE, "MPI_ORFE"},         {DBEDtfNmbMunicipio, "DtfNmbMunicipio"},
            {DBEDEP_ORFERadicado, "DEP_ORFE"}, {DBEDtfNmbDependenciaRadicado, "DtfNmbDependencia"},
        };
        for (const auto& [e, campo] : solicitud) {
            e->SetDataSource(m->DtsGnRgrof);
            e->SetDataField(QString::fromLatin1(campo));
        }
        MemoAsunto->SetDataSource(m->DtsGnRgrof);
        MemoAsunto->SetDataField(QStringLiteral("RAD_ASUN"));
        const std::pair<TDBEdit*, const char*> expediente[] = {
            {DBEEstado, "Estado"}, {DBENombre, "Nombre"}, {DBEResponsable, "Responsable"},
            {DBEDependencia, "Dependencia"}, {DBETRD, "TRD"},
        };
        for (const auto& [e, campo] : expediente) {
            e->SetDataSource(m->SDtsInfoExpediente);
            e->SetDataField(QString::fromLatin1(campo));
        }
        DBMemoAsunto->SetDataSource(m->SDtsInfoExpediente);
        DBMemoAsunto->SetDataField(QStringLiteral("Asunto"));
        DBEDtfNmbTipoAsunto->SetDataSource(m->DtsTipoAsunto);
        DBEDtfNmbTipoAsunto->SetDataField(QStringLiteral("DtfNmbTipo"));
        DBGrdRadicados->SetDataSource(m->SDtsRadicados);
        DBGrdExpedientes->SetDataSource(m->SDtsExpedientes);
        DBGrdMedios->SetDataSource(m->DtsOrfeo_trd_medios);
        DBGrdTiposRadicado->SetDataSource(m->DtsOrfeo_trd_tiposrads);
        for (TKPField* b : {KPFldCodEmpl, KPldDepOrfe, KPFldSerOrfe, KPFldSubOrfe, KPFldTipDocu, KPFldConOrfe, KPFldPaiOrfe,
                            KPFldDtoOrfe, KPFldMpiOrfe, KPFldDepOrfeRadicado})
            b->DataSet = m->SClntDtStGnRGorf;
        KPFieldTipoAsunto->DataSet = m->SClntDtStGnRGorfAsunto;
        KSDBQbe->SetDataset(m->SClntDtStGnRGorf);
    }
    if (DtmVestrel)
        for (TKPField* b : {KPFldCodEmpl, KPldDepOrfe, KPFldSerOrfe, KPFldSubOrfe, KPFldTipDocu, KPFldConOrfe, KPFldPaiOrfe,
                            KPFldDtoOrfe, KPFldMpiOrfe, KPFldDepOrfeRadicado, KPFieldTipoAsunto})
            b->Servidor = DtmVestrel->RemoteServer();
    for (TDBGrid* g : {DBGrdRadicados, DBGrdExpedientes, DBGrdMedios, DBGrdTiposRadicado}) g->ColumnsChanged();

    // ---- handlers
    const auto pulsar = [this](QPushButton* b, void (TFrmTransaccionOrfeo::*h)()) {
        connect(b, &QPushButton::clicked, this, Guarded([this, h] { (this->*h)(); }));
    };
    pulsar(SpdBttnCreateRadicado, &TFrmTransaccionOrfeo::SpdBttnCreateRadicadoClick);
    pulsar(SpdBttnUseRadicado, &TFrmTransaccionOrfeo::SpdBttnUseRadicadoClick);
    pulsar(SpdBttnNextAdicional, &TFrmTransaccionOrfeo::SpdBttnNextAdicionalClick);
    pulsar(SpdBttnBackBasicos, &TFrmTransaccionOrfeo::SpdBttnBackBasicosClick);
    pulsar(SpdBttnNextBasicos, &TFrmTransaccionOrfeo::SpdBttnNextBasicosClick);
    pulsar(SpdBttnBrowseRadicados, &TFrmTransaccionOrfeo::SpdBttnBrowseRadicadosClick);
    pulsar(SpdBttnNextRadicado, &TFrmTransaccionOrfeo::SpdBttnNextRdicadoClick);
    pulsar(SpdBttnInfoExpediente, &TFrmTransaccionOrfeo::SpdBttnInfoExpedienteClick);
    pulsar(SpdBttnIntegracion, &TFrmTransaccionOrfeo::SpdBttnIntegracionClick);
    connect(BitBtnCancelar, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrCancel; }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrOk; }));

    const auto lista = [this](TKPField* b, void (TFrmTransaccionOrfeo::*h)()) {
        b->OnClick = [this, h](TComponent*) { (this->*h)(); };
    };
    lista(KPFldCodEmpl, &TFrmTransaccionOrfeo::KPFldCodEmplClick);
    lista(KPldDepOrfe, &TFrmTransaccionOrfeo::KPldDepOrfeClick);
    lista(KPFldSerOrfe, &TFrmTransaccionOrfeo::KPFldSerOrfeClick);
    lista(KPFldSubOrfe, &TFrmTransaccionOrfeo::KPFldSubOrfeClick);
    lista(KPFldTipDocu, &TFrmTransaccionOrfeo::KPFldTipDocuClick);
    lista(KPFldConOrfe, &TFrmTransaccionOrfeo::KPFldConOrfeClick);
    lista(KPFldPaiOrfe, &TFrmTransaccionOrfeo::KPFldPaiOrfeClick);
    lista(KPFldDtoOrfe, &TFrmTransaccionOrfeo::KPFldDtoOrfeClick);
    lista(KPFldMpiOrfe, &TFrmTransaccionOrfeo::KPFldMpiOrfeClick);
    lista(KPFldDepOrfeRadicado, &TFrmTransaccionOrfeo::KPFldDepOrfeRadicadoClick);
    lista(KPFieldTipoAsunto, &TFrmTransaccionOrfeo::KPFieldTipoAsuntoClick);
    KsFchInicio->OnClick = [this](TComponent*) { KsFchInicioClick(); };
    KsFchFinal->OnClick = [this](TComponent*) { KsFchFinalClick(); };
    KSDBQbe->OnClick = [this](TComponent*) { KSDBQbeClick(); };

    // Typing a code blanks the names that depend on it; the dependency and
    // the document type also bring the subject back.
    const auto alCambiar = [this](QLineEdit* e, std::vector<TDBEdit*> nombres, bool asunto) {
        connect(e, &QLineEdit::textChanged, this, [this, nombres, asunto] {
            Application.Run([&] {
                BorrarNombres(nombres);
                if (asunto) AsignarAsunto();
            });
        });
    };
    alCambiar(DBEIDE_RESP, {DBEDtfNmbDependencia}, false);
    alCambiar(DBEDEP_ORFE, {DBEDtfNmbSerie, DBEDtfNmbSubSerie, DBEDtfNmbTipo}, true);
    alCambiar(DBESER_ORFE, {DBEDtfNmbSubSerie, DBEDtfNmbTipo}, false);
    alCambiar(DBESUB_ORFE, {DBEDtfNmbTipo}, false);
    alCambiar(DBECON_ORFE, {DBEDtfNmbContinente, DBEDtfNmbPais, DBEDtfNmbDepto, DBEDtfNmbMunicipio}, false);
    alCambiar(DBEPAI_ORFE, {DBEDtfNmbPais, DBEDtfNmbDepto, DBEDtfNmbMunicipio}, false);
    alCambiar(DBEDTO_ORFE, {DBEDtfNmbDepto, DBEDtfNmbMunicipio}, false);
    alCambiar(DBEMPI_ORFE, {DBEDtfNmbMunicipio}, false);
    alCambiar(DBEDtfNmbTipo, {}, true);
    alCambiar(DBEDtfNmbTipoAsunto, {}, true);
}

TFrmTransaccionOrfeo::~TFrmTransaccionOrfeo() {
    DoDestroy();
    // The controls point at the data module's datasets: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    Files.clear();
    if (FModulo) {
        // The global is reset only while it names the module this form owns, so a module put there
        // since then stays reachable. Without an adopted module, nothing of the data module is
        // touched.
        if (DtmOrfeoData == FModulo.get()) DtmOrfeoData = nullptr;
        FModulo.reset();
    }
    if (FrmTransaccionOrfeo == this) FrmTransaccionOrfeo = nullptr;
}

// Ownership arrives after construction because the constructor already needs the module, through
// the global. From here on the form decides when it dies, and its destructor deletes the widgets
// first.
void TFrmTransaccionOrfeo::AdoptarModulo(std::unique_ptr<TDtmOrfeoData> modulo) { FModulo = std::move(modulo); }

// ============================================================== helpers

TDataSet* TFrmTransaccionOrfeo::Solicitud() const { return DtmOrfeoData->SClntDtStGnRGorf; }

TField* TFrmTransaccionOrfeo::Campo(const QString& name) const { return Solicitud()->FieldByName(name); }

// Tolerates a missing module, because the text-change handlers may ask at any time, even on a form
// built without one.
bool TFrmTransaccionOrfeo::Insertando() const { return DtmOrfeoData && Solicitud()->State() == dsInsert; }

// A closed dataset counts as null, and the state is tested first so that no field is read from it.
// Lookups and page checks can thus use this as their only guard.
bool TFrmTransaccionOrfeo::Nulo(const QString& name) const { return !Solicitud()->Active() || Campo(name)->IsNull(); }

// Going through AsInteger means only a whole number can enter the SQL built from it; a field
// holding 900 gives "900".
QString TFrmTransaccionOrfeo::Numero(const QString& name) const { return QString::number(Campo(name)->AsInteger()); }

void TFrmTransaccionOrfeo::Log(const QString& line) {
    AgregarLinea(MemoLog, FLogAgrupado, line);
}

bool TFrmTransaccionOrfeo::TabVisible(QWidget* page) const {
    const int i = PageControl3->indexOf(page);
    return i >= 0 && PageControl3->isTabVisible(i);
}

// Showing a page also selects it and brings back the page control that FormShow hid. Hiding does
// neither, so when pages are swapped the one shown ends up current, whether the other is hidden
// before or after. A page that is not in the control is ignored.
void TFrmTransaccionOrfeo::SetTabVisible(QWidget* page, bool visible) {
    const int i = PageControl3->indexOf(page);
    if (i < 0) return;
    PageControl3->setTabVisible(i, visible);
    if (!visible) return;
    PageControl3->setCurrentIndex(i);
    PageControl3->setVisible(true);
}

// With the title "Contrato" and the person "1234_NOMBRE" the subject is "Contrato_1234_NOMBRE";
// with no title it is the person alone, without a leading underscore.
QString TFrmTransaccionOrfeo::ArmarAsunto(const QString& persona) const {
    return FTITULO.isEmpty() ? persona : FTITULO + QLatin1Char('_') + persona;
}

void TFrmTransaccionOrfeo::AsignarAsunto() {
    // Puts the last generated subject back over whatever is in the field, including text typed by
    // the user. Outside insert state the row cannot take it, so nothing happens.
    if (Insertando()) Campo(QStringLiteral("RAD_ASUN"))->SetAsString(FASUNTO);
}

void TFrmTransaccionOrfeo::BorrarNombres(const std::vector<TDBEdit*>& nombres) {
    for (TDBEdit* e : nombres) e->setText(QString());
}

void TFrmTransaccionOrfeo::AbrirLista(TKPField* boton, const QStringList& sql, const QString& orden) {
    // Stored before the state check, so the button holds the query for the current codes even when
    // the list does not open.
    boton->SQL = Lineas(sql);
    // The chosen values are written into the button's dataset, which needs a row being inserted.
    // With no such row there is nowhere to put them and no list is shown.
    if (!boton->DataSet || boton->DataSet->State() != dsInsert) return;
    // The capture form is created on first use and owned by Application. It is shared and outlives
    // this form, so the sort order must be set anew for every list.
    if (!Captura) Captura = new TCaptura(&Application);
    Captura->CdsTmp->SetIndexFieldNames(orden);
    FboCapturaKPField(boton);
}

// ============================================================== queue

QString TFrmTransaccionOrfeo::CreateGuidToFile() { return CreateGuidString(); }

void TFrmTransaccionOrfeo::OpenDataForIntegration(int CodEmpr) {
    (void)CodEmpr;
    if (DtmOrfeoData) DtmOrfeoData->OpenDataForIntegration();
}

void TFrmTransaccionOrfeo::LimpiarListaArchivos() { Files.clear(); }

void TFrmTransaccionOrfeo::AdicionarAdjunto(QVariantList& PDataIN) {
    auto f = std::make_unique<TInfoFile>();
    // The positions of the array are a contract with whoever fills it. value() gives an invalid
    // QVariant past the end, so a short array leaves zeros and empty strings instead of failing.
    f->RadTabl = PDataIN.value(0).toString();
    f->CodEmpr = PDataIN.value(1).toInt();
    f->RadCont = PDataIN.value(2).toInt();
    f->AdjCont = PDataIN.value(3).toInt();
    f->AdjNomb = PDataIN.value(4).toString();
    f->AdjGUID = PDataIN.value(5).toString();
    f->CodUsua = PDataIN.value(6).toString();
    f->CodEmpl = PDataIN.value(7).toDouble();
    f->TipDocu = 0;
    // Must be worked out before the next line makes a GUID. It records whether the attachment came
    // with one, and SendFileToIntegrationService later chooses by it how to find the detail row to
    // mark.
    f->LBoGUID = !f->AdjGUID.isEmpty();
    if (!f->LBoGUID) f->AdjGUID = CreateGuidToFile();
    Files.push_back(std::move(f));
}

// ============================================================== start and page flow

void TFrmTransaccionOrfeo::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([this] { FormShow(); });
}

// Hides the pages and drops any request row left open, so each path has to open its own: Crear
// Radicado does it at once, the filings path when a department is looked up.
void TFrmTransaccionOrfeo::FormShow() {
    for (QWidget* p : {TbShtBasicos01, TbStRadicados, TbShtExpedientes, TbShtLogIntegracion, TabShtAdicional})
        SetTabVisible(p, false);
    // Only the two path buttons until one of them is pressed.
    PageControl3->setVisible(false);
    if (!DtmOrfeoData) return;
    // Filings of the transfer's company only; the start condition finds none.
    KSDBQbe->FCodEmpr = QString::number(FEMPRESA);
    KSDBQbe->Inicializar(false);
    // The joining word follows the company: with one set, the text continues a condition with AND;
    // with company 0 it has to open the clause itself.
    KSDBQbe->Kquery(FEMPRESA != 0 ? QStringLiteral(" AND 1 = 0") : QStringLiteral(" Where 1 = 0"));
    TDataSet* ds = Solicitud();
    if (ds->Active()) {
        // Cancelled before closing, so an unfinished row is thrown away.
        ds->Cancel();
        ds->Close();
    }
}

void TFrmTransaccionOrfeo::SpdBttnCreateRadicadoClick() {
    SetTabVisible(TbStRadicados, false);
    SetTabVisible(TbShtExpedientes, false);
    SetTabVisible(TbShtLogIntegracion, false);
    SetTabVisible(TbShtBasicos01, true);
    BitBtnCancelar->setVisible(true);
    // Both path buttons are switched off, because the two paths use the same request row and must
    // not be mixed.
    SpdBttnCreateRadicado->setEnabled(false);
    SpdBttnUseRadicado->setEnabled(false);
    TDataSet* ds = Solicitud();
    ds->Open();
    // The row stays in insert state for the whole capture. Lists open and the subject can be
    // rewritten only while it does, so nothing on these pages may post or cancel it.
    ds->Insert();

    // Employees are tried first and applicants only when no employee matches. Either look-up
    // leaves the person in the same scratch dataset, so the code below need not know which one
    // succeeded.
    const bool hallado = DtmVestrel->GetDataEmpleadoFromDB(FEMPRESA, FRESPONSABLE) ||
                         DtmVestrel->GetDataAspiranteFromDB(FEMPRESA, FRESPONSABLE);
    if (hallado) {
        TDataSet* p = DtmVestrel->SClntDtSTemporal;
        // Copied out before the request fields are written, because later look-ups reuse the
        // scratch dataset. For person 1234 found as NOMBRE and APELLIDO the name is "NOMBRE
        // APELLIDO" and the subject "1234_NOMBRE APELLIDO", after the title if there is one.
        const QString nombre = TextoDe(p, QStringLiteral("NOM_EMPL")).trimmed() + QLatin1Char(' ') +
                               TextoDe(p, QStringLiteral("APE_EMPL")).trimmed();
        Campo(QStringLiteral("IDE_RESP"))->SetAsFloat(FRESPONSABLE);
        Campo(QStringLiteral("DtfNmResponsable"))->SetAsString(nombre);
        FASUNTO = ArmarAsunto(FloatToStr(FRESPONSABLE) + QLatin1Char('_') + nombre);
    }
    // Written even when nobody was found, then with FASUNTO as it stood before the click.
    Campo(QStringLiteral("RAD_ASUN"))->SetAsString(FASUNTO);
}

void TFrmTransaccionOrfeo::SpdBttnUseRadicadoClick() {
    // No request row is opened on this path yet. Until the department button does so, Nulo reports
    // the department as missing and the browse button does nothing.
    SetTabVisible(TbStRadicados, true);
    SetTabVisible(TbShtExpedientes, false);
    SetTabVisible(TbShtBasicos01, false);
    SpdBttnCreateRadicado->setEnabled(false);
    SpdBttnUseRadicado->setEnabled(false);
    BitBtnCancelar->setVisible(true);
}

void TFrmTransaccionOrfeo::SpdBttnNextAdicionalClick() {
    // Looks at the request row and not at the text of the edits. One empty code is enough to stay
    // on the page, and no message is shown.
    for (const char* c : {"IDE_RESP", "DEP_ORFE", "SER_ORFE", "SUB_ORFE", "TIP_DOCU"})
        if (Nulo(QString::fromLatin1(c))) return;
    SetTabVisible(TabShtAdicional, true);
    SetTabVisible(TbShtBasicos01, false);
}

void TFrmTransaccionOrfeo::SpdBttnBackBasicosClick() {
    SetTabVisible(TabShtAdicional, false);
    SetTabVisible(TbShtBasicos01, true);
}

// ============================================================== lists of values

void TFrmTransaccionOrfeo::KPFldCodEmplClick() {
    AbrirLista(KPFldCodEmpl,
               {QStringLiteral("SELECT COD_EMPL,CONCAT(rtrim(ape_empl),") + QStringLiteral("' '") + QStringLiteral(",nom_empl) NOM_EMPL"),
                QStringLiteral("FROM   BI_EMPLE"), QStringLiteral("WHERE  COD_EMPR = ") + QString::number(Application.Tag)},
               QStringLiteral("COD_EMPL"));
    // AbrirLista shows nothing outside insert state, so there is no choice to take over and no row
    // to write the subject to.
    if (!Insertando()) return;
    // Read after the list has closed, when the row holds the chosen person. The result is kept in
    // FASUNTO because AsignarAsunto puts it back whenever the department or the document type
    // changes.
    FASUNTO = ArmarAsunto(Campo(QStringLiteral("IDE_RESP"))->AsString().trimmed() + QLatin1Char('_') +
                          Campo(QStringLiteral("DtfNmResponsable"))->AsString().trimmed());
    Campo(QStringLiteral("RAD_ASUN"))->SetAsString(FASUNTO);
}

void TFrmTransaccionOrfeo::KPldDepOrfeClick() {
    TDataSet* ds = Solicitud();
    if (!ds->Active()) {
        ds->Open();
        ds->Insert();
    }
    // A person must be set before a department can be picked, although the query itself does not
    // depend on it.
    if (Nulo(QStringLiteral("IDE_RESP"))) return;
    AbrirLista(KPldDepOrfe, {QStringLiteral("Select DEPE_CODI,rtrim(DEPE_NOMB) DEPE_NOMB"), QStringLiteral("FROM orfeo_trd_dependencias")},
               QStringLiteral("DEPE_CODI"));
}

void TFrmTransaccionOrfeo::KPFldSerOrfeClick() {
    // First link of the classification chain: department, series, subseries, document type. Each
    // list stays closed until the code just above is set, because its query filters by it. Only
    // that nearest code is tested, even where the query uses the higher ones as well.
    if (Nulo(QStringLiteral("DEP_ORFE"))) return;
    // The relations table narrows the series to those of the department, and the join adds their
    // names. In SQL, distinct covers the whole row despite the parentheses, so a series that is
    // repeated with the same name appears once. Department 900 gives "depe_codi = 900".
    AbrirLista(KPFldSerOrfe,
               {QStringLiteral("Select distinct(a.sgd_srd_codigo) Serie, b.sgd_srd_descrip Descripcion"),
                QStringLiteral("from   orfeo_trd_relaciones a, orfeo_trd_series b"),
                QStringLiteral("Where  a.sgd_srd_codigo = b.sgd_srd_codigo"),
                QStringLiteral(" and   depe_codi = ") + Numero(QStringLiteral("DEP_ORFE"))},
               QStringLiteral("Serie"));
}

void TFrmTransaccionOrfeo::KPFldSubOrfeClick() {
    if (Nulo(QStringLiteral("SER_ORFE"))) return;
    // Filtered by department as well as series: the series code alone would also match rows of
    // other departments.
    AbrirLista(KPFldSubOrfe,
               {QStringLiteral("Select distinct(sgd_sbrd_codigo) SUB_ORFE,sgd_sbrd_descrip"), QStringLiteral("  from orfeo_trd_externos"),
                QStringLiteral(" Where depe_codi = ") + Numero(QStringLiteral("DEP_ORFE")),
                QStringLiteral("   and sgd_srd_codigo = ") + Numero(QStringLiteral("SER_ORFE"))},
               QStringLiteral("SUB_ORFE"));
}

void TFrmTransaccionOrfeo::KPFldTipDocuClick() {
    if (Nulo(QStringLiteral("SUB_ORFE"))) return;
    // The narrowest list of the chain: department 900, series 12 and subseries 3 leave only the
    // types recorded for those three together. Column names match the button's Variables, so an
    // alias cannot be changed here alone.
    AbrirLista(KPFldTipDocu,
               {QStringLiteral("Select distinct(sgd_tpr_codigo) TIP_DOCU,sgd_tpr_descrip"), QStringLiteral("  from orfeo_trd_externos"),
                QStringLiteral(" Where depe_codi = ") + Numero(QStringLiteral("DEP_ORFE")),
                QStringLiteral("   and sgd_srd_codigo = ") + Numero(QStringLiteral("SER_ORFE")),
                QStringLiteral("   and sgd_sbrd_codigo = ") + Numero(QStringLiteral("SUB_ORFE"))},
               QStringLiteral("TIP_DOCU"));
}

void TFrmTransaccionOrfeo::KPFldConOrfeClick() {
    // The continents follow the dependency, not a geographic code.
    if (Nulo(QStringLiteral("DEP_ORFE"))) return;
    AbrirLista(KPFldConOrfe, {QStringLiteral("select id_cont Continente, nombre_cont Nombre"), QStringLiteral("from orfeo_divipola_continentes")},
               QStringLiteral("Continente"));
}

void TFrmTransaccionOrfeo::KPFldPaiOrfeClick() {
    // Start of the geographic chain below the continent. Each query repeats all the codes above
    // its own level, so a country code is read within its continent and a department code within
    // its country.
    if (Nulo(QStringLiteral("CON_ORFE"))) return;
    AbrirLista(KPFldPaiOrfe,
               {QStringLiteral("select id_pais Pais, nombre_pais Nombre"), QStringLiteral("from   orfeo_divipola_paises"),
                QStringLiteral("where  id_cont = ") + Numero(QStringLiteral("CON_ORFE"))},
               QStringLiteral("Pais"));
}

void TFrmTransaccionOrfeo::KPFldDtoOrfeClick() {
    if (Nulo(QStringLiteral("PAI_ORFE"))) return;
    AbrirLista(KPFldDtoOrfe,
               {QStringLiteral("Select dpto_codi Departamento, dpto_nomb Nombre"), QStringLiteral("  from   orfeo_divipola_departamentos"),
                QStringLiteral("where  id_cont = ") + Numero(QStringLiteral("CON_ORFE")),
                QStringLiteral("  and  id_pais = ") + Numero(QStringLiteral("PAI_ORFE"))},
               QStringLiteral("Departamento"));
}

void TFrmTransaccionOrfeo::KPFldMpiOrfeClick() {
    if (Nulo(QStringLiteral("DTO_ORFE"))) return;
    // Continent 1, country 20 and department 5 select the municipalities stored under those three
    // codes. The aliases Municipio and Nombre are what the button copies to MPI_ORFE and
    // DtfNmbMunicipio.
    AbrirLista(KPFldMpiOrfe,
               {QStringLiteral("Select muni_codi Municipio, muni_nomb Nombre"), QStringLiteral(" from  orfeo_divipola_externos"),
                QStringLiteral("where  id_cont  = ") + Numero(QStringLiteral("CON_ORFE")),
                QStringLiteral("  and  id_pais  = ") + Numero(QStringLiteral("PAI_ORFE")),
                QStringLiteral("  and dpto_codi = ") + Numero(QStringLiteral("DTO_ORFE"))},
               QStringLiteral("Municipio"));
}

void TFrmTransaccionOrfeo::KPFldDepOrfeRadicadoClick() {
    KPFldDepOrfeRadicado->SQL = Lineas({QStringLiteral("Select DEPE_CODI,rtrim(DEPE_NOMB) DEPE_NOMB"), QStringLiteral("FROM orfeo_trd_dependencias")});
    TDataSet* ds = Solicitud();
    // Looking for filings starts from a new request row. Whatever was captured before is
    // discarded, and the fresh insert gives AbrirLista the state it needs. Cancel goes first so
    // that the unfinished row is not kept.
    if (ds->Active()) {
        ds->Cancel();
        ds->Close();
    }
    ds->Open();
    ds->Insert();
    AbrirLista(KPFldDepOrfeRadicado, KPFldDepOrfeRadicado->SQL, QStringLiteral("DEPE_CODI"));
}

void TFrmTransaccionOrfeo::KPFieldTipoAsuntoClick() {
    TDataSet* holder = DtmOrfeoData->SClntDtStGnRGorfAsunto;
    // Whatever state the holder was in, it ends with one fresh row being inserted, and an earlier
    // choice is dropped. SpdBttnIntegracionClick uses the type only while this row is still in
    // insert state and has a code.
    if (!holder->Active())
        holder->Open();
    else if (holder->State() == dsInsert)
        holder->Cancel();
    holder->Insert();
    // Not limited to a department: distinct works on all three columns, so the same type is listed
    // once for each department that has it, and the choice brings that department along into the
    // holder.
    AbrirLista(KPFieldTipoAsunto,
               {QStringLiteral("Select distinct(sgd_tpr_codigo) , depe_codi, sgd_tpr_descrip"), QStringLiteral("  from orfeo_trd_externos")},
               QStringLiteral("sgd_tpr_codigo"));
}

// ============================================================== existing filings

void TFrmTransaccionOrfeo::KsFchInicioClick() { EdtFecInic->setText(KsFchInicio->Fecha); }

void TFrmTransaccionOrfeo::KsFchFinalClick() { EdtFecFina->setText(KsFchFinal->Fecha); }

void TFrmTransaccionOrfeo::KSDBQbeClick() {
    // The dates are cleared when a query by example starts. The browse button then does nothing
    // until a new range is chosen.
    EdtFecInic->clear();
    EdtFecFina->clear();
}

void TFrmTransaccionOrfeo::SpdBttnBrowseRadicadosClick() {
    // Department and both dates are required; if one is missing the click ends silently, before
    // any conversion or service call.
    if (Nulo(QStringLiteral("DEP_ORFE")) || EdtFecInic->text().isEmpty() || EdtFecFina->text().isEmpty()) return;
    ConMismoMensaje([&] {
        const auto ymd = [](const QDate& d) {
            // Built by hand so the result does not depend on the regional date format. Month and
            // day are padded to two digits: month 3 becomes "03".
            return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
        };
        // Both dates are converted before the client is created, so text that is not a date raises
        // here and no request goes out.
        const QString inicio = ymd(StrToDate(EdtFecInic->text()));
        const QString fin = ymd(StrToDate(EdtFecFina->text()));
        HTTPRIOControllerLibrary::THTTPrioOrfeoBrowseObject browse;
        Preparar(browse, *this);
        auto& k = browse.KEY();
        k.Dependencia = Campo(QStringLiteral("DEP_ORFE"))->AsInteger();
        k.TipoRadicado = 3;
        k.Tipo = 0;
        k.Serie = 0;
        k.SubSerie = 0;
        k.Inicio = inicio;
        k.Fin = fin;
        const auto salida = browse.ViewListSerialsByDependency();
        // Only code 0 refills the list; after any other answer the grid keeps the rows it had.
        if (salida->CODIGO_SALIDA() == 0) DtmOrfeoData->GetDataDocumentsFromXML(salida->DESCRIPCION_SALIDA());
    });
}

void TFrmTransaccionOrfeo::SpdBttnNextRdicadoClick() {
    TDataSet* radicados = DtmOrfeoData->SDtsRadicados->DataSet();
    if (!HayFilas(radicados)) return;
    SetTabVisible(TbStRadicados, false);
    SetTabVisible(TbShtExpedientes, true);
    // The case files shown belong to this filing or to none.
    DtmOrfeoData->DescartarExpedientes();
    ConMismoMensaje([&] {
        HTTPRIOControllerLibrary::THTTPrioOrfeoBrowseObject browse;
        Preparar(browse, *this);
        browse.SKEY().Radicado = StrToFloat(TextoDe(radicados, QStringLiteral("Radicado")));
        const auto salida = browse.GetInfoDocumentBySerie();
        if (salida->CODIGO_SALIDA() != 0) return;
        DtmOrfeoData->GetDataExpedientesFromXML(salida->DESCRIPCION_SALIDA());
        GetInfoExpedienteBySerial();
    });
}

bool TFrmTransaccionOrfeo::GetInfoExpedienteBySerial() {
    TDataSet* expedientes = DtmOrfeoData->SDtsExpedientes->DataSet();
    if (!HayFilas(DtmOrfeoData->SDtsRadicados->DataSet())) return false;
    HTTPRIOControllerLibrary::THTTPrioOrfeoBrowseObject browse;
    Preparar(browse, *this);
    browse.SKEY().Expediente = TextoDe(expedientes, QStringLiteral("Expediente"));
    const auto salida = browse.GetInfoExpedienteBySerie();
    if (salida->CODIGO_SALIDA() != 0) return false;
    DtmOrfeoData->GetInfoExpedientesFromXML(salida->DESCRIPCION_SALIDA());
    return true;
}

void TFrmTransaccionOrfeo::SpdBttnInfoExpedienteClick() {
    SetTabVisible(TbStRadicados, true);
    SetTabVisible(TbShtExpedientes, false);
}

void TFrmTransaccionOrfeo::SpdBttnIntegracionClick() {
    TDataSet* info = DtmOrfeoData->SDtsInfoExpediente->DataSet();
    TDataSet* expedientes = DtmOrfeoData->SDtsExpedientes->DataSet();
    // Without a case file of the filing (none came, or its request was
    // refused) nothing is filed.
    if (!HayFilas(info) || !HayFilas(expedientes)) {
        MessageDlg(kSinExpedientes, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    SetTabVisible(TbShtExpedientes, false);
    SetTabVisible(TbShtLogIntegracion, true);
    BitBtnCancelar->setVisible(false);

    TDataSet* radicados = DtmOrfeoData->SDtsRadicados->DataSet();
    const QString radicado = TextoDe(radicados, QStringLiteral("Radicado"));
    TDataSet* holder = DtmOrfeoData->SClntDtStGnRGorfAsunto;
    QString asunto = TextoDe(info, QStringLiteral("Asunto"));
    if (holder->State() == dsInsert && !holder->FieldByName(QStringLiteral("TIP_DOCU"))->IsNull())
        asunto = holder->FieldByName(QStringLiteral("DtfNmbTipo"))->AsString() + QLatin1Char('|') + asunto;
    QVariantList PDataIN{radicado, TextoDe(expedientes, QStringLiteral("Expediente")), asunto, QVariant()};
    LogRadicado(PDataIN);
    EnviarDocumentos(PDataIN);
    Log(QStringLiteral("Actualizando Log:") + radicado);
    DtmOrfeoData->UpdateDataLogWithRadicado(PDataIN);
}

// ============================================================== new filing

void TFrmTransaccionOrfeo::SpdBttnNextBasicosClick() {
    for (const char* c : {"CON_ORFE", "PAI_ORFE", "DTO_ORFE", "MPI_ORFE"})
        if (Nulo(QString::fromLatin1(c))) return;
    SetTabVisible(TabShtAdicional, false);
    SetTabVisible(TbShtLogIntegracion, true);
    BitBtnCancelar->setVisible(false);
    Log(QStringLiteral("Estableciendo comunicación con Interface.."));
    if (!RequestSerialToUploadFile()) return;

    TDataSet* nuevo = DtmOrfeoData->CDSInfoFile();
    nuevo->First();
    const QString radicado = TextoDe(nuevo, QStringLiteral("Radicado"));
    QVariantList PDataIN{radicado, TextoDe(nuevo, QStringLiteral("Expediente")), TextoDe(nuevo, QStringLiteral("Identificador")),
                         QVariant()};
    LogRadicado(PDataIN);
    EnviarDocumentos(PDataIN);
    Log(QStringLiteral("Actualizando Log:") + PDataIN[0].toString());
    DtmOrfeoData->UpdateDataLogWithRadicado(PDataIN);
}

bool TFrmTransaccionOrfeo::RequestSerialToUploadFile() {
    TCursorEspera cursor;
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject cliente;
    Preparar(cliente, *this);

    const double responsable = Campo(QStringLiteral("IDE_RESP"))->AsFloat();
    QString nombre, apellido, telefono, mail, direccion;
    if (DtmVestrel->GetDataEmpleadoFromDB(FEMPRESA, responsable) || DtmVestrel->GetDataAspiranteFromDB(FEMPRESA, responsable)) {
        TDataSet* p = DtmVestrel->SClntDtSTemporal;
        nombre = TextoDe(p, QStringLiteral("NOM_EMPL"));
        apellido = TextoDe(p, QStringLiteral("APE_EMPL"));
        telefono = TextoDe(p, QStringLiteral("TEL_RESI"));
        mail = TextoDe(p, QStringLiteral("BOX_MAIL"));
        direccion = TextoDe(p, QStringLiteral("DIR_RESI"));
    }
    const QString direccionEmpresa =
        DtmVestrel->GetDataEmpresaFromDB(FEMPRESA) ? TextoDe(DtmVestrel->SClntDtSTemporal, QStringLiteral("DIR_EMPR")) : QString();
    TDataSet* medios = DtmOrfeoData->DtsOrfeo_trd_medios->DataSet();
    TDataSet* tipos = DtmOrfeoData->DtsOrfeo_trd_tiposrads->DataSet();
    const QString medio = TextoDe(medios, QStringLiteral("mrec_codi"));
    const QString tipoRadicado = TextoDe(tipos, QStringLiteral("sgd_trad_codigo"));
    const QString asunto = MemoAsunto->toPlainText();
    const auto texto = [this](const char* c) { return Campo(QString::fromLatin1(c))->AsString(); };
    const auto entero = [this](const char* c) { return Campo(QString::fromLatin1(c))->AsInteger(); };

    auto& k = cliente.KEY();
    k.Empresa = FEMPRESA;
    k.Usuario = FUSUARIO;
    k.Identificacion = responsable;
    k.GUID.clear();
    k.Flujo = 0;
    k.FileName.clear();
    k.Tipo = entero("TIP_DOCU");
    k.Dependencia = entero("DEP_ORFE");
    k.Serie = entero("SER_ORFE");
    k.SubSerie = entero("SUB_ORFE");
    k.Continente = entero("CON_ORFE");
    k.Pais = entero("PAI_ORFE");
    k.Departamento = entero("DTO_ORFE");
    k.Municipio = entero("MPI_ORFE");
    k.Direccion = direccionEmpresa;
    k.Telefono = telefono;
    k.Mail = mail.trimmed();
    k.Apellido = apellido.trimmed();
    k.TipoRadicado = tipoRadicado.toInt();
    k.Nombre = nombre.trimmed();
    k.Asunto = asunto;
    k.Responsable = responsable;
    k.Radicado = Campo(QStringLiteral("RAD_ASOC"))->AsFloat();
    k.Cuenta = texto("CUE_NTAI");
    k.Medio = medio.toInt();

    Log(LineaInicio());
    Log(QStringLiteral("Identificacion..") + texto("IDE_RESP"));
    Log(QStringLiteral("Nombre..") + nombre);
    Log(QStringLiteral("Apellido..") + apellido);
    Log(QStringLiteral("Telefono..") + telefono);
    Log(QStringLiteral("Mail..") + mail);
    Log(QStringLiteral("Tipo..") + texto("TIP_DOCU"));
    Log(QStringLiteral("Continente..") + texto("CON_ORFE"));
    Log(QStringLiteral("Pais..") + texto("PAI_ORFE"));
    Log(QStringLiteral("Departamento..") + texto("DTO_ORFE"));
    Log(QStringLiteral("Municipio..") + texto("MPI_ORFE"));
    Log(QStringLiteral("Serie..") + texto("SER_ORFE"));
    Log(QStringLiteral("SubSerie..") + texto("SUB_ORFE"));
    Log(QStringLiteral("Dependencia..") + texto("DEP_ORFE"));
    Log(QStringLiteral("Medio..") + medio);
    Log(QStringLiteral("TipoRadicado..") + tipoRadicado);
    Log(QStringLiteral("Asunto..") + asunto);
    Log(QStringLiteral("Direccion..") + direccion.trimmed());
    Log(QStringLiteral("Usuario..") + FUSUARIO);
    Log(QStringLiteral("Empresa..") + QString::number(FEMPRESA));
    Log(QStringLiteral("Cuenta..") + texto("CUE_NTAI"));
    Log(QStringLiteral("Radicado Asociado..") + texto("RAD_ASOC"));
    Log(QStringLiteral("Responsable..") + texto("IDE_RESP"));
    Log(QStringLiteral("Direccion..") + direccionEmpresa);
    Log(LineaFin());

    const auto salida = cliente.GetInfoSerialToUploadFile();
    if (salida->CODIGO_SALIDA() != 0) {
        Log(salida->DESCRIPCION_SALIDA());
        return false;
    }
    // An accepted answer without a filing number files nothing.
    bool usable = false;
    QString motivo;
    try {
        DtmOrfeoData->GetInfoFileUploadFromXML(salida->DESCRIPCION_SALIDA());
        TDataSet* nuevo = DtmOrfeoData->CDSInfoFile();
        double numero = 0;
        if (HayFilas(nuevo)) {
            nuevo->First();
            usable = TryStrToFloat(TextoDe(nuevo, QStringLiteral("Radicado")).trimmed(), numero) && numero != 0;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        usable = false;
        motivo = e.Message();
    }
    if (!usable)
        Log(motivo.isEmpty() ? salida->DESCRIPCION_SALIDA() : RespuestaIlegible(salida->DESCRIPCION_SALIDA(), motivo));
    return usable;
}

// ============================================================== senders

void TFrmTransaccionOrfeo::LogRadicado(const QVariantList& PDataIN) {
    Log(QStringLiteral("Generando Radicado...."));
    Log(QStringLiteral("Radicado....") + PDataIN.value(0).toString());
    Log(QStringLiteral("Generando Expediente...."));
    Log(QStringLiteral("Expediente....") + PDataIN.value(1).toString());
}

void TFrmTransaccionOrfeo::EnviarDocumentos(QVariantList& PDataIN) {
    const TLineasDeCorrida corrida(MemoLog, FLogAgrupado);
    if (FAdjuntar) {
        LoadFileToIntegrationService(PDataIN);
        return;
    }
    for (auto& f : Files) SendFileToIntegrationService(*f, PDataIN);
}

bool TFrmTransaccionOrfeo::SendFileToIntegrationService(TInfoFile& InfoFile, QVariantList& PDataIN) {
    TCursorEspera cursor;
    MTOMClientLibrary::TMTOMDBStoreNativeObject almacen;
    almacen.URL = FURLMTOM;
    almacen.INFO().EMPRESA = InfoFile.CodEmpr;
    almacen.INFO().KEY = InfoFile.RadCont;
    almacen.INFO().CURRENT = InfoFile.AdjCont;
    const TByteDynArray bytes = almacen.GetFileFromNativeStorage();
    Log(QStringLiteral("Procesando ") + InfoFile.AdjNomb);
    // Nothing is filed without the attachment's contents.
    if (!almacen.FetchSucceeded() || bytes.isEmpty()) {
        Log(kProblemas + (almacen.FetchMessage().isEmpty() ? kSinContenido + InfoFile.AdjNomb : almacen.FetchMessage()));
        return false;
    }

    return Archivar(
        PDataIN, [&](auto& cliente) { return cliente.LoadInSGDServerWithSerial(bytes); }, kProblemas,
        [&](IntegrationClientLibrary::T_ORFEO_SERIAL& s) {
            s.Empresa = InfoFile.CodEmpr;
            s.Guid = InfoFile.AdjGUID;
            s.FileName = InfoFile.AdjNomb;
            s.Usuario = InfoFile.CodUsua;
            s.Identificacion = InfoFile.CodEmpl;
            s.Asunto = PDataIN.value(2).toString() + QLatin1Char('_') + InfoFile.AdjNomb + QLatin1Char('_') +
                       FloatToStr(InfoFile.CodEmpl);
            Log(LineaInicio());
            Log(QStringLiteral("Radicado..") + s.Radicado);
            Log(QStringLiteral("Expediente..") + s.Expediente);
            Log(QStringLiteral("Identificador..") + s.Guid);
            Log(QStringLiteral("Anexo..") + s.FileName);
            Log(QStringLiteral("Asunto..") + s.Asunto);
            Log(LineaFin());
        },
        [&] {
            return InfoFile.LBoGUID ? DtmVestrel->UpdateStatusGuidOnDetailTable(InfoFile.AdjGUID)
                                    : DtmVestrel->UpdateStatusIdOnDetailTable(InfoFile.CodEmpr, InfoFile.RadCont,
                                                                             InfoFile.AdjCont, InfoFile.AdjGUID);
        });
}

bool TFrmTransaccionOrfeo::LoadFileToIntegrationService(QVariantList& PDataIN) {
    TCursorEspera cursor;
    QString guid = CreateGuidToFile();
    const QString archivo = QFileInfo(FFileName).fileName();
    MTOMClientLibrary::TMTOMDBStoreNativeObject almacen;
    almacen.URL = FURLMTOM;
    auto& d = almacen.DATA();
    d.EMPRESA = FEMPRESA;
    d.PROGRAMA = QStringLiteral("KVestrel");
    d.TABLA = QStringLiteral("BI_EMPDO");
    d.ARCHIVO = archivo;
    d.GUID = guid;
    d.LLAVE = QString::number(FEMPRESA) + QLatin1Char('_') + PDataIN.value(0).toString() + QLatin1Char('_') +
              PDataIN.value(1).toString() + QLatin1Char('_') + guid;
    Log(QStringLiteral("Cargando anexo a Sistema......."));
    // The file goes from disk as each request is sent, never whole in memory;
    // one that cannot be opened raises here, as reading it would.
    ServiceFiles::CheckFileReadable(FFileName);
    const auto guardado = almacen.LoadFileOnNativeStorageFromFile(FFileName);
    if (guardado->CODIGO_SALIDA() != 0) {
        Log(kProblemasAnexo + guardado->DESCRIPCION_SALIDA());
        return false;
    }
    Log(QStringLiteral("Cargando anexo a Orfeo........."));
    guid = DtmVestrel->GetGuidFromDetailTableFromKey(FEMPRESA, d.LLAVE);

    return Archivar(
        PDataIN, [&](auto& cliente) { return cliente.LoadInSGDServerWithSerialFromFile(FFileName); }, kProblemasAnexo,
        [&](IntegrationClientLibrary::T_ORFEO_SERIAL& s) {
            s.Empresa = FEMPRESA;
            s.Guid = guid;
            s.FileName = archivo;
            s.Usuario = FUSUARIO;
            s.Identificacion = FRESPONSABLE;
            s.Asunto = DBMemoAsunto->toPlainText() + QLatin1Char('_') + FFileName;
        },
        [&] { return DtmVestrel->UpdateStatusGuidOnDetailTable(guid); });
}

bool TFrmTransaccionOrfeo::Archivar(QVariantList& PDataIN, const TEnvio& enviar, const QString& rechazo,
                                    const std::function<void(IntegrationClientLibrary::T_ORFEO_SERIAL&)>& llenar,
                                    const std::function<bool()>& registrar) {
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject cliente;
    Preparar(cliente, *this);
    auto& s = cliente.SERIAL();
    s.Radicado = PDataIN.value(0).toString();
    s.Expediente = PDataIN.value(1).toString();
    s.Flujo = 0;
    llenar(s);
    const auto salida = enviar(cliente);
    if (salida->OutcomeUnknown()) {
        // The document may have been filed: it stays unmarked and the user is told.
        Log(rechazo + TextoResultadoIncierto(s.FileName) + QStringLiteral(" (") + salida->DESCRIPCION_SALIDA() +
            QLatin1Char(')'));
        return false;
    }
    if (salida->CODIGO_SALIDA() != 0) {
        Log(rechazo + salida->DESCRIPCION_SALIDA());
        return false;
    }
    // The filing holds a document from here on: the caller records it
    // whatever follows.
    double numero = 0;
    if (TryStrToFloat(s.Radicado.trimmed(), numero) && numero != 0) FRADICADO = numero;
    if (registrar()) Log(kExito);
    // An answer that cannot be read is logged as it came; the next
    // document is still sent.
    try {
        DtmOrfeoData->GetInfoFileUploadFromXML(salida->DESCRIPCION_SALIDA());
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        Log(kAnexoAlmacenado + RespuestaIlegible(salida->DESCRIPCION_SALIDA(), e.Message()));
        return true;
    }
    Log(kAnexoAlmacenado + TextoDe(DtmOrfeoData->CDSInfoFile(), QStringLiteral("Identificador")));
    return true;
}

// ============================================================== registration

void RegistrarTransaccionOrfeo() {
    RegistrarTransaccion(TFormaTransaccion::Orfeo, [](TFrmVestrel* owner) -> std::unique_ptr<ITransaccionDMS> {
        // The order matters: the form's constructor binds its controls through the global, so
        // module, global and connection must be ready before the form is made. Ownership moves to
        // the form last, and the returned form then keeps the module alive.
        auto modulo = std::make_unique<TDtmOrfeoData>(owner);
        DtmOrfeoData = modulo.get();
        if (owner) modulo->SetRemoteServer(owner->DCOMCnction);
        auto forma = std::make_unique<TFrmTransaccionOrfeo>(owner);
        forma->AdoptarModulo(std::move(modulo));
        return forma;
    });
}
