#pragma once
// The process form: the ancestor of every program's main form. Its creation
// builds the shared layout (menus, work area, buttons, status line, company
// selector); its show handler FormCreate is the session start: connection to
// the application server, login, launch hand-off, session and permission
// checks, company list and initial company, date format, status line and
// language. It also serves the company change, close, help, export, the
// error hand-off to the error library, status hints, the modal guard and the
// host's size limits.
#include "forms/CliAncestro.h"
#include "forms/FormaProcesosReglas.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QLabel;
class IAppServer;
class QEvent;
class QKeyEvent;
class QResizeEvent;
class TDataSet;
class TField;
class SClientDataSet;
class SDCOMConnection;
class SDataSource;
class TKSDBQbe;
class TKNotas;
class TKsCmbCodigo;
class TPBJustOne;

// A panel with a caption and a background colour.
class TKPanel : public QLabel {
    Q_OBJECT
public:
    explicit TKPanel(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& c) { setText(c); }
    FormaProcesos::TColor Color() const { return FColor; }
    void SetColor(FormaProcesos::TColor c);

private:
    FormaProcesos::TColor FColor = FormaProcesos::clBtnFace;
};

// The export file dialog's settings.
struct TSaveDialogConf {
    QString DefaultExt;
    QString Filter;
    QString FileName;
};

// One saved before-post handler.
struct TBeforePostEntry {
    QVariant valor;
    TDataSet* dataSet = nullptr;
    std::function<void(TDataSet*)> handler;
};

// The screen cursor number of the help cursor.
constexpr int kCursorAyuda = 5;

class TFrmFormaProcesos : public TFrmCliAncestro {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmFormaProcesos)
    // The creation handler GnProceFormCreate runs at the end of construction.
    explicit TFrmFormaProcesos(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TFrmFormaProcesos() override;

    // Consecutive document numbers of a company's document type for the
    // period of `Fecha`. Leer_Consecutivo answers the current number, 0 for a
    // type without consecutive, -1 for an unknown type or any error, -2 when
    // the number is past its maximum and -3 when the period has no row.
    // Actualizar_Consecutivo adds 1 to the number in force.
    int Leer_Consecutivo(qint16 Empresa, qint16 Documento, const QDate& Fecha);
    bool Actualizar_Consecutivo(qint16 Empresa, qint16 Documento, const QDate& Fecha);

    // ---- components ---------------------------------------------------------
    TPBJustOne* PBJustOne1 = nullptr;
    QMenuBar* MnMnuPrincipal = nullptr;
    QMenu* ExportarDatos1 = nullptr;
    QAction* Texto1 = nullptr;
    QAction* XML1 = nullptr;
    QMenu* MnuParametros = nullptr;
    QAction* MnuIGnDigif = nullptr;
    QAction* MnuParametrosDependInfo = nullptr;
    QAction* Vacio01 = nullptr;
    SClientDataSet* CdsTemporal = nullptr;
    SClientDataSet* QryGnUempr = nullptr;
    SDCOMConnection* DCOMCnction = nullptr;
    SDataSource* DtsFrm = nullptr;
    TSaveDialogConf Exportar;
    QWidget* PnlFrmPrncpal = nullptr;
    QWidget* Panel2 = nullptr;
    QScrollArea* ScBFrm = nullptr;
    QWidget* PnlOkCancel = nullptr;
    QWidget* Panel3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TKSDBQbe* KSDBQbe1 = nullptr;
    QPushButton* BitBtnAcepta = nullptr;
    QPushButton* BitBtnAyuda = nullptr;
    QPushButton* BitBtnCancela = nullptr;
    QWidget* PnlStatus = nullptr;
    TKPanel* PD = nullptr;
    TKPanel* pnlEmpresa = nullptr;
    QLabel* dbtEmpresa = nullptr;
    TKPanel* pnlUsuario = nullptr;
    TKPanel* pnlPrograma = nullptr;
    TKPanel* PnlMotor = nullptr;
    QWidget* GridPanel1 = nullptr;
    QWidget* PnlMenu = nullptr;
    QWidget* PnlCorvanE = nullptr;
    QLabel* ImgCorvanE = nullptr;
    TKNotas* NotasCorvane = nullptr;
    TKsCmbCodigo* cmbEmpresa = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;

    // ---- fields ---------------------------------------------------------------
    QString gStSvrVersion;
    QString gStSvrDate;
    bool gBoTraza = false;
    std::unique_ptr<std::vector<TBeforePostEntry>> ListaBeforePost;

    // ---- handlers bound by the form ---------------------------------------
    // Creation: the process-wide component list, the linked-libraries menu
    // item and the language component.
    void GnProceFormCreate(TComponent* Sender);
    // The session start (the show handler).
    void FormCreate(TComponent* Sender);
    // The company change behind the company selector.
    virtual void cmbEmpresaChange(TComponent* Sender);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void FormResize(TComponent* Sender);
    void BitBtnCancelaClick(TComponent* Sender);
    void BitBtnAyudaClick(TComponent* Sender);
    void Texto1Click(TComponent* Sender);
    void XML1Click(TComponent* Sender);
    // The error hand-off (nullptr: no exception object).
    void AppException(TComponent* Sender, const Exception* E);
    void MostrarAyuda(TComponent* Sender);
    void ObjectMouseEnter(TComponent* Sender);
    void ObjectMouseLeave(TComponent* Sender);
    void ApplicationEventsModalBegin(TComponent* Sender);
    void ApplicationEventsModalEnd(TComponent* Sender);
    void ImgCorvanEClick(TComponent* Sender);
    void MnuIGnDigifClick(TComponent* Sender);
    void NotasCorvaneClick(TComponent* Sender);
    void BeforePostMaestro(TDataSet* DataSet);

    // The generic server call over this form's connection.
    int ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn, QVariant& pDataOut,
                           QString& pStError);

    void PgnVerificarPermisos();
    void PEjePerm();
    void CambiarAltura(int Alto);
    void CambiarTamano(int Alto, int Ancho);

    // The idle caption of the hint panel.
    static const QString kCaptionInactivo;
    // The company-permission message of a company change without selection.
    static const QString kSinEmpresa;

    // The mouse-enter handler on a widget (used for the kit's buttons).
    void ConectarAyudaFlotante(QWidget* w);
    // The modal guard's nesting level (0: not inside a modal dialog).
    int NivelModal() const { return FGuardaModal.Nivel(); }

protected:
    // The close and destroy handlers.
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The application server's object and the opening of the connection
    // (an in-process server may stand in for both).
    virtual IAppServer& Servidor();
    virtual void Conectar();

    // Steps of the session start.
    virtual QStringList ObtenerDireccionesIP();
    void ConfigurarSesion();
    void AsignarEventosAplicacion();
    bool FBoValidarSesion(const QString& mensaje, bool rechazada, bool otra);
    void LlenarEmpresas(const QStringList& codigos, const QStringList& nombres);
    void SeleccionarEmpresaInicial();
    void AsignarFormatoFecha(const QString& formato);
    void AbrirConsultaInicial();
    // Loads the "AYUDA" cursor as screen cursor kCursorAyuda and shows the
    // default cursor again.
    void InicializarCursorAyuda();
    void MostrarEstadoConexion(const QString& motor, const QString& base, const QString& servidor);
    void InicializarIdioma();

    // Steps of the company change, the export and the dressing.
    void DecorarComponentes();
    void AsignarServidorComponentes();
    void ActualizarGlyphNotas();
    void ColorearPanelesEstado();
    void ExportarDatos(int modo, const QString& archivo);
    bool FBoCampoExportable(const TField* field) const;

private:
    void CrearComponentes();
    void ModalCambio(bool comienza);
    // Asks where to save, as a file of this extension and filter, and exports there.
    void ExportarComo(int modo, const QString& extension, const QString& filtro);

    FormaProcesos::TGuardaModal FGuardaModal;
    int FModalListener = -1;
    bool FEventosAsignados = false;
};
