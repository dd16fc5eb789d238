#include "dms/DtmOrfeoData.h"

#include "transfer/DtmVestrel.h"
#include "dms/OrfeoXml.h"
#include "core/XMLDoc.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "data/StringList.h"
#include "core/FormatSettings.h"
#include "core/Variant.h"

#include <memory>

TDtmOrfeoData* DtmOrfeoData = nullptr;

namespace {

using T = TFieldType;

// One persistent field: name, type, size, required, display label.
struct TCampo {
    const char* nombre;
    T tipo;
    // 0 for types that take no length, such as numbers and dates.
    int tamano = 0;
    bool requerido = false;
    const char* etiqueta = nullptr;
};

// The fields of one call share one kind, so stored and calculated columns need separate calls. A
// null label leaves the display label untouched.
void Campos(TDataSet* ds, std::initializer_list<TCampo> campos, TFieldKind kind = TFieldKind::fkData) {
    for (const TCampo& c : campos) {
        TField* f = ds->AddField(QString::fromLatin1(c.nombre), c.tipo, c.tamano, kind);
        f->Required = c.requerido;
        if (c.etiqueta) f->SetDisplayLabel(QString::fromUtf8(c.etiqueta));
    }
}

// The columns of GN_RGORF in table order, with or without their labels.
void CamposRgOrf(TDataSet* ds, bool etiquetas) {
    // Both GN_RGORF datasets take their fields from this list, so a column added here reaches the
    // request row and the subject row alike, with its required flag.
    const std::initializer_list<TCampo> campos{
        {"ACT_USUA", T::ftString, 8, true},
        {"ACT_HORA", T::ftDateTime, 0, true},
        {"ACT_ESTA", T::ftString, 1, true},
        {"CAS_CONT", T::ftInteger, 0, false, "Flujo"},
        {"ADJ_GUID", T::ftString, 36, false, "Identificador de Archivo"},
        {"COD_EMPR", T::ftSmallint, 0, true},
        {"RAD_DOCU", T::ftFloat, 0, true, "Radicado"},
        {"RAD_ASUN", T::ftString, 255, true, "Asunto"},
        {"EXP_DOCU", T::ftString, 20, true, "Expediente"},
        {"IDE_RESP", T::ftFloat, 0, true, "Responsable"},
        {"TIP_DOCU", T::ftInteger, 0, false, "Tipo Documento"},
        {"SER_ORFE", T::ftInteger, 0, false, "Serie Documental"},
        {"SUB_ORFE", T::ftInteger, 0, false, "SubSerie"},
        {"DEP_ORFE", T::ftInteger, 0, false, "Dependencia"},
        {"CON_ORFE", T::ftInteger, 0, false, "Continente"},
        {"PAI_ORFE", T::ftInteger, 0, false, "País"},
        {"DTO_ORFE", T::ftInteger, 0, false, "Departamento"},
        {"MPI_ORFE", T::ftInteger, 0, false, "Municipo"},
        {"FEC_TRAN", T::ftDateTime, 0, false, "Fecha Transacción"},
        {"CUE_NTAI", T::ftString, 100, false, "Numero Identificación Externo"},
        {"RAD_ASOC", T::ftFloat, 0, false, "Radicado Asociado"},
    };
    for (const TCampo& c : campos) {
        TField* f = ds->AddField(QString::fromLatin1(c.nombre), c.tipo, c.tamano);
        f->Required = c.requerido;
        if (etiquetas && c.etiqueta) f->SetDisplayLabel(QString::fromUtf8(c.etiqueta));
    }
}

// A value's text for the subject, "" when null.
QString Texto(const TField* f) {
    return f->IsNull() ? QString() : f->AsString();
}

}  // namespace

TDtmOrfeoData::TDtmOrfeoData(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmOrfeoData");
    // The module owns these datasets, so SetRemoteServer and SetAppServer find them through
    // Components(). One added here is connected without touching those loops.
    auto dataset = [this](const char* name, const char* provider) {
        auto* ds = new SClientDataSet(this);
        ds->Name = QString::fromLatin1(name);
        ds->ProviderName = QString::fromLatin1(provider);
        return ds;
    };
    auto source = [this](const char* name, TDataSet* ds) {
        auto* s = new SDataSource(this);
        s->Name = QString::fromLatin1(name);
        s->SetDataSet(ds);
        return s;
    };
    // Created before the first opening so that Reabrir finds the parameters by name. They are
    // floats because Reabrir fills them with SetAsFloat.
    auto param = [](SClientDataSet* ds, const char* name) { ds->Params.CreateParam(T::ftFloat, QString::fromLatin1(name)); };

    SClntDtStOrfeo_trd_medios = dataset("SClntDtStOrfeo_trd_medios", "SPrvdrOrfeo_trd_medios");
    Campos(SClntDtStOrfeo_trd_medios, {{"mrec_codi", T::ftFloat, 0, true, "Codigo"},
                                       {"mrec_desc", T::ftString, 100, false, "Descrpición Medio"}});
    SClntDtStOrfeo_trd_tiposrads = dataset("SClntDtStOrfeo_trd_tiposrads", "SPrvdrOrfeo_trd_tiposrads");
    Campos(SClntDtStOrfeo_trd_tiposrads, {{"sgd_trad_codigo", T::ftFloat, 0, true, "Codigo"},
                                          {"sgd_trad_descr", T::ftString, 100, false, "Descripción"}});
    SClntDtStOrfeo_divipola_continentes = dataset("SClntDtStOrfeo_divipola_continentes", "SPrvdrOrfeo_divipola_continentes");
    Campos(SClntDtStOrfeo_divipola_continentes, {{"id_cont", T::ftFloat, 0, true, "Codigo"},
                                                 {"nombre_cont", T::ftString, 100, false, "Nombre Continente"}});
    // From here the place catalogues are filtered by the codes above them: countries by continent,
    // departments by continent and country, municipalities by those two and the department.
    // BuscarNombre can then search by the last code alone.
    SClntDtStOrfeo_divipola_paises = dataset("SClntDtStOrfeo_divipola_paises", "SPrvdrOrfeo_divipola_paises");
    param(SClntDtStOrfeo_divipola_paises, "P_ID_CONT");
    Campos(SClntDtStOrfeo_divipola_paises, {{"id_pais", T::ftFloat, 0, true, "País"},
                                            {"id_cont", T::ftFloat, 0, true},
                                            {"nombre_pais", T::ftString, 100, false, "Nombre"}});
    SClntDtStOrfeo_divipola_departamentos = dataset("SClntDtStOrfeo_divipola_departamentos", "SPrvdrOrfeo_divipola_departamentos");
    param(SClntDtStOrfeo_divipola_departamentos, "P_ID_CONT");
    param(SClntDtStOrfeo_divipola_departamentos, "P_ID_PAIS");
    Campos(SClntDtStOrfeo_divipola_departamentos, {{"dpto_codi", T::ftFloat, 0, true, "Codigo"},
                                                   {"dpto_nomb", T::ftString, 100, false, "NOmbre"},
                                                   {"id_cont", T::ftFloat},
                                                   {"id_pais", T::ftFloat}});
    SCentDaStOrfeo_divipola_externos = dataset("SCentDaStOrfeo_divipola_externos", "SPrvdrOrfeo_divipola_externos");
    param(SCentDaStOrfeo_divipola_externos, "P_ID_CONT");
    param(SCentDaStOrfeo_divipola_externos, "P_ID_PAIS");
    param(SCentDaStOrfeo_divipola_externos, "P_DPTO_CODI");
    Campos(SCentDaStOrfeo_divipola_externos, {{"id_cont", T::ftFloat},
                                              {"nombre_cont", T::ftString, 100},
                                              {"id_pais", T::ftFloat},
                                              {"nombre_pais", T::ftString, 100},
                                              {"dpto_codi", T::ftFloat},
                                              {"dpto_nomb", T::ftString, 100},
                                              {"muni_codi", T::ftFloat, 0, false, "Codigo"},
                                              {"muni_nomb", T::ftString, 100, false, "Nombre"},
                                              {"activa", T::ftFloat}});
    SClntDtStOrfeo_trd_dependencias = dataset("SClntDtStOrfeo_trd_dependencias", "SPrvdrorfeo_trd_dependencias");
    Campos(SClntDtStOrfeo_trd_dependencias, {{"depe_codi", T::ftFloat, 0, true, "Codigo"},
                                             {"depe_nomb", T::ftString, 100, false, "Dependencia"},
                                             {"dep_sigla", T::ftString, 5},
                                             {"depe_codi_padre", T::ftFloat},
                                             {"dep_direccion", T::ftString, 100},
                                             {"depe_estado", T::ftFloat}});
    SClntDtStOrfeo_trd_series = dataset("SClntDtStOrfeo_trd_series", "SPrvdrOrfeo_trd_series");
    param(SClntDtStOrfeo_trd_series, "P_DEPE_CODI");
    Campos(SClntDtStOrfeo_trd_series, {{"sgd_mrd_codigo", T::ftFloat, 0, false, "Relación"},
                                       {"sgd_srd_codigo", T::ftFloat, 0, false, "Serie"},
                                       {"sgd_srd_descrip", T::ftString, 100, false, "Descripción"}});
    SClntDtStOrfeo_trd_relaciones = dataset("SClntDtStOrfeo_trd_relaciones", "SPrvdrOrfeo_trd_relaciones");
    param(SClntDtStOrfeo_trd_relaciones, "P_DEPE_CODI");
    Campos(SClntDtStOrfeo_trd_relaciones, {{"sgd_mrd_codigo", T::ftFloat, 0, false, "Relación"},
                                           {"depe_codi", T::ftFloat},
                                           {"sgd_srd_codigo", T::ftFloat, 0, false, "Serie"},
                                           {"sgd_sbrd_version", T::ftFloat},
                                           {"sgd_tprd_version", T::ftFloat}});
    SClntDtStOrfeo_trd_externos = dataset("SClntDtStOrfeo_trd_externos", "SPrvdrOrfeo_trd_externos");
    param(SClntDtStOrfeo_trd_externos, "P_SGD_MRD_CODIGO");
    Campos(SClntDtStOrfeo_trd_externos, {{"sgd_mrd_codigo", T::ftFloat, 0, false, "RElaciòn"},
                                         {"depe_codi", T::ftFloat},
                                         {"depe_nomb", T::ftString, 100},
                                         {"dep_sigla", T::ftString, 5},
                                         {"depe_estado", T::ftFloat},
                                         {"sgd_srd_codigo", T::ftFloat},
                                         {"sgd_srd_descrip", T::ftString, 250},
                                         {"sgd_sbrd_codigo", T::ftFloat, 0, false, "SubSerie"},
                                         {"sgd_sbrd_descrip", T::ftString, 250, false, "Descripción"},
                                         {"sgd_tpr_codigo", T::ftFloat, 0, false, "Tipo"},
                                         {"sgd_tpr_descrip", T::ftString, 250, false, "Descripción Tipo"}});
    // A scratch query shared by the sub-series look-up and the log update. Both replace its SQL,
    // so a result left in it is gone after either has run.
    SClntDtSTemporal = dataset("SClntDtSTemporal", "DtsPTemporal");

    DtsOrfeo_trd_medios = source("DtsOrfeo_trd_medios", SClntDtStOrfeo_trd_medios);
    DtsOrfeo_trd_tiposrads = source("DtsOrfeo_trd_tiposrads", SClntDtStOrfeo_trd_tiposrads);
    DtsOrfeo_trd_dependencias = source("DtsOrfeo_trd_dependencias", SClntDtStOrfeo_trd_dependencias);
    DtsOrfeo_trd_series = source("DtsOrfeo_trd_series", SClntDtStOrfeo_trd_series);
    DtsOrfeo_divipola_continentes = source("DtsOrfeo_divipola_continentes", SClntDtStOrfeo_divipola_continentes);
    DtsOrfeo_divipola_paises = source("DtsOrfeo_divipola_paises", SClntDtStOrfeo_divipola_paises);
    DtsOrfeo_divipola_departamentos = source("DtsOrfeo_divipola_departamentos", SClntDtStOrfeo_divipola_departamentos);
    DtsOrfeo_divipola_externos = source("DtsOrfeo_divipola_externos", SCentDaStOrfeo_divipola_externos);
    DtsOrfeo_trd_externos = source("DtsOrfeo_trd_externos", SClntDtStOrfeo_trd_externos);

    // The request row: GN_RGORF's columns and the names the codes stand for,
    // which the record keeps until they are written again.
    SClntDtStGnRGorf = dataset("SClntDtStGnRGorf", "SPrvdrGnRgOrf");
    SClntDtStGnRGorf->SetCommandText(QStringLiteral("Select * from GN_RGORF"));
    CamposRgOrf(SClntDtStGnRGorf, true);
    // Internal-calculated fields can be assigned by the change handlers while the row is edited;
    // plain calculated ones take values just during OnCalcFields.
    Campos(SClntDtStGnRGorf,
           {{"DtfNmbDependencia", T::ftString, 150}, {"DtfNmbSerie", T::ftString, 150},
            {"DtfNmbSubSerie", T::ftString, 150}, {"DtfNmbTipo", T::ftString, 200},
            {"DtfNmbContinente", T::ftString, 150}, {"DtfNmbPais", T::ftString, 150},
            {"DtfNmbDepto", T::ftString, 500}, {"DtfNmbMunicipio", T::ftString, 150},
            {"DtfNmResponsable", T::ftString, 100}},
           TFieldKind::fkInternalCalc);
    DtsGnRgrof = source("DtsGnRgrof", SClntDtStGnRGorf);
    SClntDtStGnRGorf->AfterOpen = [this](TDataSet* ds) { SClntDtStGnRGorfAfterOpen(ds); };
    SClntDtStGnRGorf->OnCalcFields = [this](TDataSet* ds) { SClntDtStGnRGorfCalcFields(ds); };
    const std::pair<const char*, void (TDtmOrfeoData::*)(TField*)> cambios[] = {
        {"IDE_RESP", &TDtmOrfeoData::SClntDtStGnRGorfIDE_RESPChange},
        {"DEP_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfDEP_ORFEChange},
        {"SER_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfSER_ORFEChange},
        {"SUB_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfSUB_ORFEChange},
        {"CON_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfCON_ORFEChange},
        {"PAI_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfPAI_ORFEChange},
        {"DTO_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfDTO_ORFEChange},
        {"MPI_ORFE", &TDtmOrfeoData::SClntDtStGnRGorfMPI_ORFEChange},
    };
    // The fields must exist by now, as Campo looks them up. The member pointer is copied into the
    // lambda because the table is local to the constructor and gone when an event fires.
    for (const auto& [campo, manejador] : cambios)
        Campo(campo)->OnChange = [this, m = manejador](TField* f) { (this->*m)(f); };

    // A second dataset on the same table, for the subject. It has none of the change handlers, so
    // a code written here clears no other field and looks up no name.
    SClntDtStGnRGorfAsunto = dataset("SClntDtStGnRGorfAsunto", "SPrvdrGnRgOrf");
    SClntDtStGnRGorfAsunto->SetCommandText(QStringLiteral("Select * from GN_RGORF"));
    CamposRgOrf(SClntDtStGnRGorfAsunto, false);
    Campos(SClntDtStGnRGorfAsunto, {{"DtfNmbTipo", T::ftString, 200}}, TFieldKind::fkInternalCalc);
    DtsTipoAsunto = source("DtsTipoAsunto", SClntDtStGnRGorfAsunto);

    // This dataset and the three reply datasets after it serve as column templates: NuevaLista
    // copies their fields into the list that receives the data. The sources declared between them
    // start without a dataset and are pointed at a list once one is built.
    SClntDtStRadicados = dataset("SClntDtStRadicados", "");
    Campos(SClntDtStRadicados, {{"Radicado", T::ftString, 20}, {"Asunto", T::ftString, 255}, {"Fecha", T::ftString, 20}});
    SDtsRadicados = source("SDtsRadicados", nullptr);
    SClntDtStExpedientes = dataset("SClntDtStExpedientes", "");
    Campos(SClntDtStExpedientes, {{"Expediente", T::ftString, 100}});
    SDtsExpedientes = source("SDtsExpedientes", nullptr);
    SClntDtStInfoExpediente = dataset("SClntDtStInfoExpediente", "");
    Campos(SClntDtStInfoExpediente, {{"Estado", T::ftString, 50},
                                     {"Nombre", T::ftString, 150},
                                     {"Asunto", T::ftString, 255},
                                     {"Responsable", T::ftString, 150},
                                     {"Dependencia", T::ftString, 150},
                                     {"TRD", T::ftString, 255}});
    SDtsInfoExpediente = source("SDtsInfoExpediente", nullptr);
    SClntDtStInfoFileUpload = dataset("SClntDtStInfoFileUpload", "");
    Campos(SClntDtStInfoFileUpload,
           {{"Radicado", T::ftString, 20}, {"Expediente", T::ftString, 20}, {"Identificador", T::ftString, 30}});

    XMLDocument = new TXMLDocument(this);
    XMLDocument->Name = QStringLiteral("XMLDocument");
}

TDtmOrfeoData::~TDtmOrfeoData() {
    // Closes the catalogues while the module is still whole. The lists from NuevaLista need no
    // step here, since the module owns them.
    Application.Run([&] { DataModuleDestroy(this); });
    if (DtmOrfeoData == this) DtmOrfeoData = nullptr;
}

// Reaches the templates too, as they are SClientDataSet objects. The lists from NuevaLista are
// plain TClientDataSet objects, so the cast passes them over.
void TDtmOrfeoData::SetRemoteServer(TDCOMConnection* connection) {
    for (TComponent* c : Components())
        if (auto* ds = dynamic_cast<SClientDataSet*>(c)) ds->SetRemoteServer(connection);
}

void TDtmOrfeoData::SetAppServer(IAppServer* server) {
    for (TComponent* c : Components())
        if (auto* ds = dynamic_cast<SClientDataSet*>(c)) ds->SetAppServer(server);
}

TField* TDtmOrfeoData::Campo(const char* nombre) const {
    return SClntDtStGnRGorf->FieldByName(QString::fromLatin1(nombre));
}

// Opens the three catalogues that need no code from the request. The dependencies open on first
// use, and the filtered catalogues when their parent codes are known.
int TDtmOrfeoData::OpenDataForIntegration() {
    SClntDtStOrfeo_trd_medios->Open();
    SClntDtStOrfeo_trd_tiposrads->Open();
    SClntDtStOrfeo_divipola_continentes->Open();
    return 0;
}

void TDtmOrfeoData::DataModuleDestroy(TComponent* Sender) {
    (void)Sender;
    for (SClientDataSet* ds : {SClntDtStOrfeo_trd_medios, SClntDtStOrfeo_trd_tiposrads, SClntDtStOrfeo_divipola_continentes,
                               SClntDtStOrfeo_trd_dependencias, SClntDtStOrfeo_divipola_paises,
                               SClntDtStOrfeo_divipola_departamentos})
        ds->Close();
}

// ------------------------------------------------------------ name cascade

void TDtmOrfeoData::Anular(const char* codigo, const char* nombre) {
    // Clearing a code fires its own change handler, which clears the next level, so one call
    // empties the rest of the chain: a new CON_ORFE clears PAI_ORFE, that clears DTO_ORFE, and
    // that clears MPI_ORFE.
    Campo(codigo)->Clear();
    // Needed for TIP_DOCU, which has no change handler to empty its name.
    Campo(nombre)->Clear();
}

// Fetches a catalogue anew for the current codes, since new parameter values do not alter the rows
// of an open dataset. A pair names a parameter and the request column that feeds it, as P_ID_CONT
// and CON_ORFE. Callers first check that the parent codes were found.
SClientDataSet* TDtmOrfeoData::Reabrir(SClientDataSet* catalogo,
                                       std::initializer_list<std::pair<const char*, const char*>> parametros) {
    catalogo->Close();
    for (const auto& [parametro, columna] : parametros)
        catalogo->Params.ParamByName(QString::fromLatin1(parametro)).SetAsFloat(Campo(columna)->AsFloat());
    catalogo->Open();
    return catalogo;
}

SClientDataSet* TDtmOrfeoData::Abierto(SClientDataSet* catalogo) {
    // Meant for catalogues without parameters: their rows do not depend on the request, so one
    // opening serves later look-ups.
    if (!catalogo->Active()) catalogo->Open();
    return catalogo;
}

// Writes the name of a code into its name field. A null catalogue means that no look-up is
// possible and ends like a code that is not found. encontrado is set on success and otherwise left
// alone, so the caller must reset it first, or the level below would search under a stale parent.
void TDtmOrfeoData::BuscarNombre(TField* codigo, TDataSet* catalogo, const char* clave, const char* nombre,
                                 const char* calculado, bool& encontrado) {
    TField* destino = Campo(calculado);
    if (catalogo && catalogo->Locate(QString::fromLatin1(clave), codigo->Value())) {
        destino->SetAsString(catalogo->FieldByName(QString::fromLatin1(nombre))->AsString());
        encontrado = true;
    } else if (!destino->IsNull()) {
        destino->Clear();   // a code that is not found shows no name
    }
}

// Head of the place chain. FBoContinente tells the country handler whether the continent is known,
// and it returns to true just when the look-up succeeds. As PAI_ORFE is cleared here, a country
// written before its continent is lost.
void TDtmOrfeoData::SClntDtStGnRGorfCON_ORFEChange(TField* Sender) {
    FBoContinente = false;
    Anular("PAI_ORFE", "DtfNmbPais");
    SClientDataSet* catalogo = Sender->IsNull() ? nullptr : Abierto(SClntDtStOrfeo_divipola_continentes);
    BuscarNombre(Sender, catalogo, "id_cont", "nombre_cont", "DtfNmbContinente", FBoContinente);
}

// With CON_ORFE 1 and PAI_ORFE 57, the catalogue reopens with P_ID_CONT = 1 and id_pais is
// searched for 57. When the continent was not found, the code stays in the row, but its name is
// empty and FBoPais stays false.
void TDtmOrfeoData::SClntDtStGnRGorfPAI_ORFEChange(TField* Sender) {
    FBoPais = false;
    Anular("DTO_ORFE", "DtfNmbDepto");
    SClientDataSet* catalogo = nullptr;
    if (!Sender->IsNull() && FBoContinente) catalogo = Reabrir(SClntDtStOrfeo_divipola_paises, {{"P_ID_CONT", "CON_ORFE"}});
    BuscarNombre(Sender, catalogo, "id_pais", "nombre_pais", "DtfNmbPais", FBoPais);
}

// Testing FBoPais covers the continent too: it becomes true only under a known continent, and a
// new continent resets it by clearing PAI_ORFE.
void TDtmOrfeoData::SClntDtStGnRGorfDTO_ORFEChange(TField* Sender) {
    FBoDepartamento = false;
    Anular("MPI_ORFE", "DtfNmbMunicipio");
    SClientDataSet* catalogo = nullptr;
    if (!Sender->IsNull() && FBoPais)
        catalogo = Reabrir(SClntDtStOrfeo_divipola_departamentos, {{"P_ID_CONT", "CON_ORFE"}, {"P_ID_PAIS", "PAI_ORFE"}});
    BuscarNombre(Sender, catalogo, "dpto_codi", "dpto_nomb", "DtfNmbDepto", FBoDepartamento);
}

// Last level of the place chain, so nothing below is cleared. The search covers the municipalities
// of one department, identified by three codes.
void TDtmOrfeoData::SClntDtStGnRGorfMPI_ORFEChange(TField* Sender) {
    FBoMunicipio = false;
    SClientDataSet* catalogo = nullptr;
    if (!Sender->IsNull() && FBoDepartamento)
        catalogo = Reabrir(SCentDaStOrfeo_divipola_externos,
                           {{"P_ID_CONT", "CON_ORFE"}, {"P_ID_PAIS", "PAI_ORFE"}, {"P_DPTO_CODI", "DTO_ORFE"}});
    BuscarNombre(Sender, catalogo, "muni_codi", "muni_nomb", "DtfNmbMunicipio", FBoMunicipio);
}

// Head of the classification chain. It also runs when the responsible changes, because that clears
// DEP_ORFE, so the listed filings are dropped then as well.
void TDtmOrfeoData::SClntDtStGnRGorfDEP_ORFEChange(TField* Sender) {
    FBoDependencia = false;
    Anular("SER_ORFE", "DtfNmbSerie");
    SClientDataSet* catalogo = Sender->IsNull() ? nullptr : Abierto(SClntDtStOrfeo_trd_dependencias);
    BuscarNombre(Sender, catalogo, "depe_codi", "depe_nomb", "DtfNmbDependencia", FBoDependencia);
    // The filings listed belonged to the previous dependency.
    DescartarRadicados();
}

// Series are fetched per dependency. When the dependency is unknown, the series gets no name and
// the sub-series is not looked up either.
void TDtmOrfeoData::SClntDtStGnRGorfSER_ORFEChange(TField* Sender) {
    FBoSerie = false;
    Anular("SUB_ORFE", "DtfNmbSubSerie");
    SClientDataSet* catalogo = nullptr;
    if (!Sender->IsNull() && FBoDependencia) catalogo = Reabrir(SClntDtStOrfeo_trd_series, {{"P_DEPE_CODI", "DEP_ORFE"}});
    BuscarNombre(Sender, catalogo, "sgd_srd_codigo", "sgd_srd_descrip", "DtfNmbSerie", FBoSerie);
}

void TDtmOrfeoData::SClntDtStGnRGorfSUB_ORFEChange(TField* Sender) {
    FBoSubSerie = false;
    Anular("TIP_DOCU", "DtfNmbTipo");
    SClientDataSet* catalogo = nullptr;
    if (!Sender->IsNull() && FBoSerie) {
        // The dataset is closed before its SQL changes, and the names passed to Reabrir must equal
        // those after the colons. With DEP_ORFE 100 and SER_ORFE 5 the query lists the sub-series
        // of that pair; distinct folds repeated rows of the same code and description.
        SClntDtSTemporal->Close();
        SClntDtSTemporal->SQL().Clear();
        for (const char* linea : {"Select distinct(sgd_sbrd_codigo),sgd_sbrd_descrip", "  from orfeo_trd_externos",
                                  " Where depe_codi =      :P_DEPE_CODI", "   and sgd_srd_codigo = :P_SGD_SRD_CODIGO"})
            SClntDtSTemporal->SQL().Add(TDtmVestrel::Linea(QString::fromLatin1(linea)));
        catalogo = Reabrir(SClntDtSTemporal, {{"P_DEPE_CODI", "DEP_ORFE"}, {"P_SGD_SRD_CODIGO", "SER_ORFE"}});
    }
    BuscarNombre(Sender, catalogo, "sgd_sbrd_codigo", "sgd_sbrd_descrip", "DtfNmbSubSerie", FBoSubSerie);
}

void TDtmOrfeoData::SClntDtStGnRGorfIDE_RESPChange(TField* Sender) {
    (void)Sender;
    // Runs down the whole chain: a new responsible empties dependency, series, sub-series and
    // document type with their names, so it must be written before them.
    Anular("DEP_ORFE", "DtfNmbDependencia");
}

void TDtmOrfeoData::DescartarRadicados() {
    // The dependency can change before a list has been loaded, and then there is nothing to drop.
    if (!FCDSClone) return;
    FCDSClone->Close();
    Reemplazar(FCDSClone, nullptr);
}

void TDtmOrfeoData::DescartarExpedientes() {
    for (TClientDataSet** lista : {&FCDSExpedientes, &FCDSExpediente}) {
        if (!*lista) continue;
        (*lista)->Close();
        Reemplazar(*lista, nullptr);
    }
}

// Loading a row fires no change handler, so the name of a stored dependency is looked up here. For
// continent and country this just removes a name whose code is null.
void TDtmOrfeoData::SClntDtStGnRGorfCalcFields(TDataSet* DataSet) {
    if (DataSet->IsEmpty()) return;
    TField* dependencia = DataSet->FieldByName(QStringLiteral("DEP_ORFE"));
    if (!dependencia->IsNull()) {
        if (!SClntDtStOrfeo_trd_dependencias->Active()) SClntDtStOrfeo_trd_dependencias->Open();
        if (SClntDtStOrfeo_trd_dependencias->Locate(QStringLiteral("DEPE_CODI"), dependencia->Value()))
            DataSet->FieldByName(QStringLiteral("DtfNmbDependencia"))
                ->SetAsString(SClntDtStOrfeo_trd_dependencias->FieldByName(QStringLiteral("DEPE_NOMB"))->AsString());
    }
    if (DataSet->FieldByName(QStringLiteral("CON_ORFE"))->IsNull()) DataSet->FieldByName(QStringLiteral("DtfNmbContinente"))->Clear();
    if (DataSet->FieldByName(QStringLiteral("PAI_ORFE"))->IsNull()) DataSet->FieldByName(QStringLiteral("DtfNmbPais"))->Clear();
}

// ------------------------------------------------------------------- lists

void TDtmOrfeoData::Reemplazar(TClientDataSet*& lista, TClientDataSet* nueva) {
    // The member is switched before the old list is deleted, so it does not dangle in between.
    // nueva must be null or a list other than the current one.
    TClientDataSet* vieja = lista;
    lista = nueva;
    if (!vieja) return;
    // Whatever shows the old list lets go of it before it goes.
    for (SDataSource* s : {SDtsRadicados, SDtsExpedientes, SDtsInfoExpediente})
        if (s->DataSet() == vieja) s->SetDataSet(nullptr);
    delete vieja;
}

TClientDataSet* TDtmOrfeoData::NuevaLista(TDataSet* plantilla) {
    // Until release, the pointer frees a half-built list when a step throws. After that the module
    // frees it as its owner, unless Reemplazar does so earlier.
    auto lista = std::make_unique<TClientDataSet>(this);
    lista->Name = plantilla->Name + QStringLiteral("Lista");
    // The definitions shape the storage that CreateDataSet builds, and the fields added next give
    // access to it and carry the labels. Both must be in place before that call.
    for (TField* f : plantilla->Fields()) lista->FieldDefs.Add(f->FieldName(), f->DataType(), f->Size());
    for (TField* f : plantilla->Fields()) {
        TField* copia = lista->AddField(f->FieldName(), f->DataType(), f->Size());
        copia->SetDisplayLabel(f->DisplayLabel());
    }
    lista->CreateDataSet();
    return lista.release();
}

// Builds a new list from an XML reply and leaves installing it to the caller. As Reemplazar runs
// after this returns, an exception here keeps the previous list in place.
TClientDataSet* TDtmOrfeoData::LeerRespuesta(const QString& Data, TDataSet* plantilla, bool soloLectura) {
    // The text is swapped while the document is inactive; activating it parses the new text, which
    // DocumentElement depends on.
    XMLDocument->SetActive(false);
    XMLDocument->XML.clear();
    XMLDocument->XML << Data;
    XMLDocument->SetActive(true);
    std::unique_ptr<TClientDataSet> lista(NuevaLista(plantilla));
    OrfeoXml::AppendRows(*XMLDocument->DocumentElement(), *lista);
    // Set after the rows are in, as a read-only list would refuse them.
    lista->ReadOnly = soloLectura;
    lista->First();
    return lista.release();
}

// A failure surfaces as an exception, not as false. Reemplazar detaches the source from the old
// list, so it must be given the new one afterwards.
bool TDtmOrfeoData::GetDataDocumentsFromXML(const QString& Data) {
    TClientDataSet* nueva = LeerRespuesta(Data, SClntDtStRadicados, true);
    Reemplazar(FCDSClone, nueva);
    SDtsRadicados->SetDataSet(nueva);
    return true;
}

bool TDtmOrfeoData::GetDataExpedientesFromXML(const QString& Data) {
    Reemplazar(FCDSExpedientes, LeerRespuesta(Data, SClntDtStExpedientes, true));
    SDtsExpedientes->SetDataSet(FCDSExpedientes);
    return true;
}

bool TDtmOrfeoData::GetInfoExpedientesFromXML(const QString& Data) {
    // The false keeps this list editable, unlike those of the other replies.
    Reemplazar(FCDSExpediente, LeerRespuesta(Data, SClntDtStInfoExpediente, false));
    SDtsInfoExpediente->SetDataSet(FCDSExpediente);
    return true;
}

bool TDtmOrfeoData::GetInfoFileUploadFromXML(const QString& Data) {
    Reemplazar(FCDSInfoFile, LeerRespuesta(Data, SClntDtStInfoFileUpload, true));
    return true;
}

// Puts stored requests into the same list that the filings reply uses. An empty result returns at
// once and keeps the list already there. The columns are texts, so numbers and dates are converted
// and a null becomes an empty text.
void TDtmOrfeoData::SClntDtStGnRGorfAfterOpen(TDataSet* DataSet) {
    if (DataSet->IsEmpty()) return;
    std::unique_ptr<TClientDataSet> lista(NuevaLista(SClntDtStRadicados));
    TField* radicado = DataSet->FieldByName(QStringLiteral("RAD_DOCU"));
    TField* asunto = DataSet->FieldByName(QStringLiteral("RAD_ASUN"));
    TField* fecha = DataSet->FieldByName(QStringLiteral("FEC_TRAN"));
    // The scan moves the current row, which bound controls would otherwise follow. EnableControls
    // must match this call on both ways out, hence the catch and rethrow.
    DataSet->DisableControls();
    try {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            lista->Append();
            lista->FieldByName(QStringLiteral("Radicado"))->SetAsString(Texto(radicado));
            lista->FieldByName(QStringLiteral("Asunto"))->SetAsString(Texto(asunto));
            lista->FieldByName(QStringLiteral("Fecha"))->SetAsString(Texto(fecha));
            lista->Post();
        }
        DataSet->First();
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
    lista->ReadOnly = true;
    lista->First();
    TClientDataSet* nueva = lista.release();
    Reemplazar(FCDSClone, nueva);
    SDtsRadicados->SetDataSet(nueva);
}

// -------------------------------------------------------------- log update

bool TDtmOrfeoData::UpdateDataLogWithRadicado(QVariantList& PDataIN) {
    SClntDtSTemporal->Close();
    SClntDtSTemporal->SQL().Clear();
    SClntDtSTemporal->SQL().Add(TDtmVestrel::Linea(QStringLiteral("Select * FROM GN_RGORF")));
    SClntDtSTemporal->SQL().Add(TDtmVestrel::Linea(QStringLiteral(" where RAD_DOCU = :P_RAD_DOCU")));
    const QVariant radicado = PDataIN.value(0);
    // These numeric types are taken as they are. Other values are turned into text and parsed by
    // StrToFloat, so they must read as a number.
    const bool numerico = radicado.metaType().id() == QMetaType::Double || radicado.metaType().id() == QMetaType::Int ||
                          radicado.metaType().id() == QMetaType::LongLong;
    SClntDtSTemporal->Params.ParamByName(QStringLiteral("P_RAD_DOCU"))
        .SetAsFloat(numerico ? radicado.toDouble() : StrToFloat(radicado.toString()));
    SClntDtSTemporal->Open();
    // Without the filing's row there is nothing to copy: an update keyed 0
    // would write zeros over every log row of unnumbered filings.
    if (SClntDtSTemporal->IsEmpty()) {
        SClntDtSTemporal->Close();
        return false;
    }
    // Slot 0 takes the statement, 1 to 8 the codes and 9 the filing number; slot 10 is not filled
    // here. The codes follow the order of the parameters in the Update below, and the two orders
    // must be changed together: i = 3 puts DEP_ORFE into slot 4, the fourth parameter.
    QVariantList datos = VarArrayCreate(11);
    const char* columnas[] = {"TIP_DOCU", "SER_ORFE", "SUB_ORFE", "DEP_ORFE", "CON_ORFE", "PAI_ORFE", "DTO_ORFE", "MPI_ORFE"};
    for (int i = 0; i < 8; ++i) datos[i + 1] = SClntDtSTemporal->FieldByName(QString::fromLatin1(columnas[i]))->AsInteger();
    datos[9] = SClntDtSTemporal->FieldByName(QStringLiteral("RAD_DOCU"))->AsFloat();
    SClntDtSTemporal->Close();
    TStringList sentencia;
    for (const char* linea : {"Update GN_LGORF", "  set  TIP_DOCU = :P_TIP_DOCU,", "       SER_ORFE = :P_SER_ORFE,",
                              "       SUB_ORFE = :P_SUB_ORFE,", "       DEP_ORFE = :P_DEP_ORFE,",
                              "       CON_ORFE = :P_CON_ORFE,", "       PAI_ORFE = :P_PAI_ORFE,",
                              "       DTO_ORFE = :P_DTO_ORFE,", "       MPI_ORFE = :P_MPI_ORFE",
                              "where  RAD_DOCU = :P_RAD_DOCU"})
        sentencia.Add(TDtmVestrel::Linea(QString::fromLatin1(linea)));
    datos[0] = sentencia.Text();
    QVariantList args{QVariant(datos), QVariant(QVariantList()), QVariant(QString())};
    const QVariant respuesta = SClntDtSTemporal->AppServer().Call(QStringLiteral("EjecutarSQL"), args);
    bool ok = false;
    const int codigo = respuesta.toInt(&ok);
    // toInt also gives 0 for an answer that is not a number, which would pass for success; ok
    // tells the two apart.
    return ok && codigo == 0;
}

bool TDtmOrfeoData::ConcatenarDatosAsunto() {
    // The values 12, Oficio, 345 and Jefe give 12_Oficio_345_Jefe. A null part becomes empty but
    // keeps its underscore, so four nulls give three underscores. The names are taken as they
    // stand in the row and must be written before the call.
    const QString asunto = Texto(Campo("TIP_DOCU")) + QLatin1Char('_') + Texto(Campo("DtfNmbTipo")) + QLatin1Char('_') +
                           Texto(Campo("IDE_RESP")) + QLatin1Char('_') + Texto(Campo("DtfNmResponsable"));
    Campo("RAD_ASUN")->SetAsString(asunto);
    return true;
}
