#pragma once
// The Orfeo filing wizard ("Captura Parámetros Interface Orfeo"). It files
// the queued attachments, or one document from disk, in Orfeo: either under a
// new filing that it asks the integration service for ("Crear Radicado"), or
// into an existing filing and one of its case files, listed by dependency and
// date range ("Radicado Orfeo"). Every step writes into the log memo; the
// caller reads back only FRADICADO, the filing that received at least one
// document (0 when none did).
//
// It works on the Orfeo data module DtmOrfeoData, which must exist before
// the wizard is created; the wizard frees the module it was handed.
#include "core/Forms.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "transfer/VestrelTransacciones.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataSet;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDtmOrfeoData;
class TField;
class TKPField;
class TKSDBQbe;
class TKsFecha;

class TFrmTransaccionOrfeo : public TForm, public ITransaccionDMS {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmTransaccionOrfeo)
    explicit TFrmTransaccionOrfeo(TComponent* owner = &Application);
    ~TFrmTransaccionOrfeo() override;

    using TInfoFile = MTOMClientLibrary::TInfoFile;

    // The queued attachments, in the order they are sent.
    std::vector<std::unique_ptr<TInfoFile>> Files;

    // ---- controls ------------------------------------------------------------
    QPushButton* BitBtnCancelar = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TbShtIngreso = nullptr;
    QPushButton* SpdBttnCreateRadicado = nullptr;
    QPushButton* SpdBttnUseRadicado = nullptr;
    QTabWidget* PageControl3 = nullptr;

    QWidget* TbShtBasicos01 = nullptr;
    TDBEdit* DBEIDE_RESP = nullptr;
    TKPField* KPFldCodEmpl = nullptr;
    TDBEdit* DBEDtfNmResponsable = nullptr;
    TDBMemo* MemoAsunto = nullptr;
    TDBEdit* DBEDEP_ORFE = nullptr;
    TKPField* KPldDepOrfe = nullptr;
    TDBEdit* DBEDtfNmbDependencia = nullptr;
    TDBEdit* DBESER_ORFE = nullptr;
    TKPField* KPFldSerOrfe = nullptr;
    TDBEdit* DBEDtfNmbSerie = nullptr;
    TDBEdit* DBESUB_ORFE = nullptr;
    TKPField* KPFldSubOrfe = nullptr;
    TDBEdit* DBEDtfNmbSubSerie = nullptr;
    TDBEdit* DBETIP_DOCU = nullptr;
    TKPField* KPFldTipDocu = nullptr;
    TDBEdit* DBEDtfNmbTipo = nullptr;
    TDBEdit* DBECUE_NTAI = nullptr;
    TDBEdit* DBERAD_ASOC = nullptr;
    QPushButton* SpdBttnNextAdicional = nullptr;

    QWidget* TbStRadicados = nullptr;
    TDBEdit* DBEDEP_ORFERadicado = nullptr;
    TKPField* KPFldDepOrfeRadicado = nullptr;
    TDBEdit* DBEDtfNmbDependenciaRadicado = nullptr;
    QLineEdit* EdtFecInic = nullptr;
    TKsFecha* KsFchInicio = nullptr;
    QLineEdit* EdtFecFina = nullptr;
    TKsFecha* KsFchFinal = nullptr;
    TKSDBQbe* KSDBQbe = nullptr;
    QPushButton* SpdBttnBrowseRadicados = nullptr;
    TDBGrid* DBGrdRadicados = nullptr;
    QPushButton* SpdBttnNextRadicado = nullptr;

    QWidget* TbShtExpedientes = nullptr;
    TDBGrid* DBGrdExpedientes = nullptr;
    TDBEdit* DBEEstado = nullptr;
    TDBEdit* DBENombre = nullptr;
    TDBMemo* DBMemoAsunto = nullptr;
    TDBEdit* DBEResponsable = nullptr;
    TDBEdit* DBEDependencia = nullptr;
    TDBEdit* DBETRD = nullptr;
    TKPField* KPFieldTipoAsunto = nullptr;
    TDBEdit* DBEDtfNmbTipoAsunto = nullptr;
    QPushButton* SpdBttnInfoExpediente = nullptr;
    QPushButton* SpdBttnIntegracion = nullptr;

    QWidget* TabShtAdicional = nullptr;
    TDBEdit* DBECON_ORFE = nullptr;
    TKPField* KPFldConOrfe = nullptr;
    TDBEdit* DBEDtfNmbContinente = nullptr;
    TDBEdit* DBEPAI_ORFE = nullptr;
    TKPField* KPFldPaiOrfe = nullptr;
    TDBEdit* DBEDtfNmbPais = nullptr;
    TDBEdit* DBEDTO_ORFE = nullptr;
    TKPField* KPFldDtoOrfe = nullptr;
    TDBEdit* DBEDtfNmbDepto = nullptr;
    TDBEdit* DBEMPI_ORFE = nullptr;
    TKPField* KPFldMpiOrfe = nullptr;
    TDBEdit* DBEDtfNmbMunicipio = nullptr;
    TDBGrid* DBGrdMedios = nullptr;
    TDBGrid* DBGrdTiposRadicado = nullptr;
    QPushButton* SpdBttnBackBasicos = nullptr;
    QPushButton* SpdBttnNextBasicos = nullptr;

    QWidget* TbShtLogIntegracion = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QPushButton* BitBtn3 = nullptr;

    // ---- what the main form calls ----------------------------------------------
    void OpenDataForIntegration(int CodEmpr) override;
    void LimpiarListaArchivos() override;
    // Queues one attachment from the caller's array: [0] RadTabl, [1] CodEmpr,
    // [2] RadCont, [3] AdjCont, [4] AdjNomb, [5] AdjGUID, [6] CodUsua,
    // [7] CodEmpl. An attachment without a GUID gets a new one.
    void AdicionarAdjunto(QVariantList& PDataIN) override;
    int ShowModal() override { return TForm::ShowModal(); }

    // The wizard takes over the data module it works on (freed with it).
    void AdoptarModulo(std::unique_ptr<TDtmOrfeoData> modulo);

    // ---- steps -----------------------------------------------------------------
    static QString CreateGuidToFile();
    // Asks the integration service for a new filing; false when it refused
    // (the log says why).
    bool RequestSerialToUploadFile();
    // Files one queued attachment into PDataIN's filing ([0] filing, [1] case
    // file, [2] subject prefix); true when the service accepted it.
    bool SendFileToIntegrationService(TInfoFile& InfoFile, QVariantList& PDataIN);
    // Stores the document from disk in the attachment store, then files it.
    bool LoadFileToIntegrationService(QVariantList& PDataIN);
    bool GetInfoExpedienteBySerial();

    // ---- handlers ----------------------------------------------------------------
    void FormShow();
    void SpdBttnCreateRadicadoClick();
    void SpdBttnUseRadicadoClick();
    void SpdBttnNextAdicionalClick();
    void SpdBttnBackBasicosClick();
    void SpdBttnNextBasicosClick();
    void SpdBttnBrowseRadicadosClick();
    void SpdBttnNextRdicadoClick();
    void SpdBttnInfoExpedienteClick();
    void SpdBttnIntegracionClick();
    void KPFldCodEmplClick();
    void KPldDepOrfeClick();
    void KPFldSerOrfeClick();
    void KPFldSubOrfeClick();
    void KPFldTipDocuClick();
    void KPFldConOrfeClick();
    void KPFldPaiOrfeClick();
    void KPFldDtoOrfeClick();
    void KPFldMpiOrfeClick();
    void KPFldDepOrfeRadicadoClick();
    void KPFieldTipoAsuntoClick();
    void KsFchInicioClick();
    void KsFchFinalClick();
    void KSDBQbeClick();

    // Whether a step page's tab is shown.
    bool TabVisible(QWidget* page) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SetTabVisible(QWidget* page, bool visible);
    void Log(const QString& line);
    TDataSet* Solicitud() const;
    TField* Campo(const QString& name) const;
    bool Insertando() const;
    bool Nulo(const QString& name) const;
    QString Numero(const QString& name) const;
    // The subject from the person's code and name, with the title in front.
    QString ArmarAsunto(const QString& persona) const;
    void AsignarAsunto();
    // Opens the lookup for a button whose SQL was just set, sorted by `orden`,
    // while the target dataset is being inserted.
    void AbrirLista(TKPField* boton, const QStringList& sql, const QString& orden);
    void BorrarNombres(const std::vector<TDBEdit*>& nombres);
    // Sends every queued attachment (or the document from disk) into the
    // filing of PDataIN; FRADICADO gets the filing's number as soon as the
    // service accepted one of them.
    void EnviarDocumentos(QVariantList& PDataIN);
    void LogRadicado(const QVariantList& PDataIN);
    // Files a document into PDataIN's filing with the serial header `llenar`
    // completes; `enviar` makes the call on the filing client (with the bytes,
    // or the file streamed from disk). A refusal is logged after `rechazo`.
    // On success `registrar` records the file as sent and the identifier
    // Orfeo gave is logged.
    using TEnvio = std::function<std::unique_ptr<HTTPRIOControllerLibrary::T_SALIDA>(
        HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject&)>;
    bool Archivar(QVariantList& PDataIN, const TEnvio& enviar, const QString& rechazo,
                  const std::function<void(IntegrationClientLibrary::T_ORFEO_SERIAL&)>& llenar,
                  const std::function<bool()>& registrar);

    std::unique_ptr<TDtmOrfeoData> FModulo;
    QStringList* FLogAgrupado = nullptr;  // lines of a run not yet in the log
};

// The wizard of the running Orfeo transfer; null outside one.
extern TFrmTransaccionOrfeo* FrmTransaccionOrfeo;

// Registers the wizard's maker with the main form's transfers.
void RegistrarTransaccionOrfeo();
