#pragma once
// The Orfeo data module: the Orfeo catalogues the filing wizard shows and
// looks codes up in, the filing request row (one GN_RGORF row kept in insert
// state, never posted) whose code changes keep the names and the lower levels
// of each hierarchy consistent, the lists read from the integration service's
// XML answers, and the copy of a filing's classification into GN_LGORF.
// Lives for one Orfeo transfer (created by the main form into DtmOrfeoData).
#include "core/Forms.h"

#include <QString>
#include <QVariantList>

class SClientDataSet;
class SDataSource;
class TClientDataSet;
class TDataSet;
class TDCOMConnection;
class TField;
class TXMLDocument;
class IAppServer;

class TDtmOrfeoData : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmOrfeoData)
    explicit TDtmOrfeoData(TComponent* owner = &Application);
    ~TDtmOrfeoData() override;

    // Catalogues
    SClientDataSet* SClntDtStOrfeo_trd_medios = nullptr;
    SClientDataSet* SClntDtStOrfeo_trd_tiposrads = nullptr;
    SClientDataSet* SClntDtStOrfeo_divipola_continentes = nullptr;
    SClientDataSet* SClntDtStOrfeo_divipola_paises = nullptr;
    SClientDataSet* SClntDtStOrfeo_divipola_departamentos = nullptr;
    SClientDataSet* SCentDaStOrfeo_divipola_externos = nullptr;   // municipalities
    SClientDataSet* SClntDtStOrfeo_trd_dependencias = nullptr;
    SClientDataSet* SClntDtStOrfeo_trd_series = nullptr;
    SClientDataSet* SClntDtStOrfeo_trd_relaciones = nullptr;
    SClientDataSet* SClntDtStOrfeo_trd_externos = nullptr;
    // Scratch dataset: its statement is set before each use.
    SClientDataSet* SClntDtSTemporal = nullptr;

    SDataSource* DtsOrfeo_trd_medios = nullptr;
    SDataSource* DtsOrfeo_trd_tiposrads = nullptr;
    SDataSource* DtsOrfeo_trd_dependencias = nullptr;
    SDataSource* DtsOrfeo_trd_series = nullptr;
    SDataSource* DtsOrfeo_divipola_continentes = nullptr;
    SDataSource* DtsOrfeo_divipola_paises = nullptr;
    SDataSource* DtsOrfeo_divipola_departamentos = nullptr;
    SDataSource* DtsOrfeo_divipola_externos = nullptr;
    SDataSource* DtsOrfeo_trd_externos = nullptr;

    // The filing request row and the holder of a document's type.
    SClientDataSet* SClntDtStGnRGorf = nullptr;
    SDataSource* DtsGnRgrof = nullptr;
    SClientDataSet* SClntDtStGnRGorfAsunto = nullptr;
    SDataSource* DtsTipoAsunto = nullptr;

    // Layouts of the lists the XML readers build (no provider).
    SClientDataSet* SClntDtStRadicados = nullptr;
    SDataSource* SDtsRadicados = nullptr;
    SClientDataSet* SClntDtStExpedientes = nullptr;
    SDataSource* SDtsExpedientes = nullptr;
    SClientDataSet* SClntDtStInfoExpediente = nullptr;
    SDataSource* SDtsInfoExpediente = nullptr;
    SClientDataSet* SClntDtStInfoFileUpload = nullptr;

    TXMLDocument* XMLDocument = nullptr;

    // The main form's connection, remote server of every dataset with a provider.
    void SetRemoteServer(TDCOMConnection* connection);
    // An in-process server used instead (tests).
    void SetAppServer(IAppServer* server);

    // Opens media, filing types and continents. The result carries no meaning.
    int OpenDataForIntegration();

    // The readers of the service's answers: each builds a new list from the
    // rows of the answer's document element. A malformed answer, or one with
    // a document type declaration or entities, raises EDOMParseError.
    bool GetDataDocumentsFromXML(const QString& Data);     // filings of a dependency
    bool GetDataExpedientesFromXML(const QString& Data);   // case files of a filing
    bool GetInfoExpedientesFromXML(const QString& Data);   // data of one case file
    bool GetInfoFileUploadFromXML(const QString& Data);    // identifiers of a new filing

    // Drops the case files and the case-file data read for a filing, so that
    // nothing of one filing is left when another is opened.
    void DescartarExpedientes();

    // Copies the classification of the GN_RGORF row of filing PDataIN[0]
    // into the GN_LGORF rows of that filing: True when the server answers 0.
    // Without such a row nothing runs and the answer is False.
    bool UpdateDataLogWithRadicado(QVariantList& PDataIN);
    // RAD_ASUN := TIP_DOCU_DtfNmbTipo_IDE_RESP_DtfNmResponsable.
    bool ConcatenarDatosAsunto();

    void DataModuleDestroy(TComponent* Sender);
    void SClntDtStGnRGorfAfterOpen(TDataSet* DataSet);
    void SClntDtStGnRGorfCalcFields(TDataSet* DataSet);
    void SClntDtStGnRGorfIDE_RESPChange(TField* Sender);
    void SClntDtStGnRGorfDEP_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfSER_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfSUB_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfCON_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfPAI_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfDTO_ORFEChange(TField* Sender);
    void SClntDtStGnRGorfMPI_ORFEChange(TField* Sender);

    // The lists built from the answers (null until the first of their kind).
    TClientDataSet* CDSClone() const { return FCDSClone; }
    TClientDataSet* CDSExpedientes() const { return FCDSExpedientes; }
    TClientDataSet* CDSExpediente() const { return FCDSExpediente; }
    TClientDataSet* CDSInfoFile() const { return FCDSInfoFile; }

private:
    // A new list with the layout (names, types, sizes, labels) of a template.
    TClientDataSet* NuevaLista(TDataSet* plantilla);
    // Parses an answer and builds a new list of the template's columns from its rows.
    TClientDataSet* LeerRespuesta(const QString& Data, TDataSet* plantilla, bool soloLectura);
    // Replaces a list: a data source still showing the old one is detached first.
    void Reemplazar(TClientDataSet*& lista, TClientDataSet* nueva);
    // A code's name: when the catalogue (null: no lookup) holds the code,
    // its name goes into the calculated column and found is set; otherwise
    // the column shows no name.
    void BuscarNombre(TField* codigo, TDataSet* catalogo, const char* clave, const char* nombre, const char* calculado,
                      bool& encontrado);
    // Closes a catalogue, gives it parameters from columns of the request row and opens it.
    SClientDataSet* Reabrir(SClientDataSet* catalogo, std::initializer_list<std::pair<const char*, const char*>> parametros);
    // A catalogue opened without parameters when closed.
    SClientDataSet* Abierto(SClientDataSet* catalogo);
    // The code and its name of a lower level set to null.
    void Anular(const char* codigo, const char* nombre);
    void DescartarRadicados();
    TField* Campo(const char* nombre) const;

    bool FBoContinente = false, FBoPais = false, FBoDepartamento = false, FBoMunicipio = false;
    bool FBoDependencia = false, FBoSerie = false, FBoSubSerie = false;
    TClientDataSet* FCDSClone = nullptr;
    TClientDataSet* FCDSExpedientes = nullptr;
    TClientDataSet* FCDSExpediente = nullptr;
    TClientDataSet* FCDSInfoFile = nullptr;
};

// The Orfeo data module of the running transfer; null outside one.
extern TDtmOrfeoData* DtmOrfeoData;
