#pragma once
// The notes and alerts form: the notes of a program form, or of one field of
// a record and that field's value, with their alert, alternate user, attached
// files and employees. The notes button creates it for each use, calls one of
// the entry operations and frees it. An alert note marked "Correo" is mailed
// to its alternate user when it is saved.
#include "core/Forms.h"

#include <QList>
#include <QPixmap>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>

class IAppServer;
class QLabel;
class QPainter;
class QPushButton;
class QTabWidget;
class QToolButton;
class SClientDataSet;
class SDataSource;
class SDCOMConnection;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBCmbCodigoBox;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TField;
class TKNavegador;
class TKsFecha;

// One attached file of the note being mailed.
struct TArchivoCorreo {
    QString ruta;         // RUT_FILE as stored
    QString descripcion;  // DES_FILE
};

// What an alert e-mail says, read from the note being saved.
struct TNotaCorreo {
    QString tema;          // TEM_NOTA
    QVariant fechaAlerta;  // FEC_ALER (null when none)
    QString prioridad;     // the item the priority combo shows ("" when none)
    QStringList lineas;    // DES_NOT1 .. DES_NOT5, as stored ("" when null)
    QString texto;         // LIT_NOTA
    QList<TArchivoCorreo> archivos;
};

// Why an alert e-mail was not sent, when the mail settings cannot carry it.
extern const QString kCorreoTlsSinSsl;    // "USETLS" without "USEASSL"
extern const QString kCorreoClaveSinTls;  // a server that offers its login over a plain connection

// The body of an alert e-mail, lines joined with CR LF.
QString CuerpoCorreoAlerta(const TNotaCorreo& nota);
// The file name part of a stored path: the text after its last "\" or ":"
// (or "/", the local separator).
QString NombreArchivoNota(const QString& ruta);

class TFrmNotas : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmNotas)
    explicit TFrmNotas(TComponent* owner = &Application);
    ~TFrmNotas() override;

    // Datasets
    SClientDataSet* QryGnNotas = nullptr;
    SClientDataSet* QryExiste = nullptr;
    SClientDataSet* QryTemporal = nullptr;
    SClientDataSet* QryUsuarios = nullptr;
    SClientDataSet* QryGnConot = nullptr;
    SClientDataSet* QryValidar = nullptr;
    SClientDataSet* QryGnNfile = nullptr;
    SClientDataSet* QryBiEmple = nullptr;
    SDataSource* DtsGnNotas = nullptr;
    SDataSource* DtsUsuarios = nullptr;
    SDataSource* DtsGnNfile = nullptr;
    SDataSource* DtsGnConot = nullptr;

    // Controls
    QLabel* LblTitulo = nullptr;
    QToolButton* SpdBttnGrilla = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TKNavegador* DBNvgNotas = nullptr;
    TDBEdit* DBETEM_NOTA = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QTabWidget* PgeCtrlNotas = nullptr;
    TDBRadioGroup* DBRdGrpTipo = nullptr;
    TDBEdit* DBEDES_NOT[5] = {};
    TDBLookupComboBox* DBLkpCmbBxUsuAlte = nullptr;
    TDBCheckBox* DBChckBxAlerta = nullptr;
    TDBEdit* DBEFEC_ALER = nullptr;
    TKsFecha* KsFchCumplir = nullptr;
    TDBCheckBox* DBChckBxCumplida = nullptr;
    TDBCheckBox* DBChckBxMostrar = nullptr;
    TDBCheckBox* DBChckBxCorreo = nullptr;
    TDBCmbCodigoBox* DBCCBPrio = nullptr;
    QList<QPixmap> ImgLstPrio;   // the priority images, one per item
    TDBMemo* DBMLIT_NOTA = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TKNavegador* KNavegador2 = nullptr;
    QPushButton* BtnAbrir = nullptr;
    QLabel* StatusPanel[3] = {};
    QString ODFilesTitle = QStringLiteral("Archivo a Adicionar");
    // A server object the datasets use instead of the connection's (an in-process server).
    IAppServer* AppServer = nullptr;

    // Entry operations
    void PGenerarNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                       const QString& pTituloCampo, const QString& pTemaCampo);
    bool PExistenNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pNombreCampo, const QString& pTemaCampo,
                       const QString& pAliasName);
    void PGenerarNotaUnica(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                           const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                           const QString& pTituloCampo, const QString& pTemaCampo, int pRmtNota);
    QString PVerNota(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                     const QString& pStForNota, int pInRmtNota);

    // The alert e-mail of the current note, and its two look-ups.
    void EnviarCorreoAlerta();
    bool LeerCuentaCorreo(const QString& usuario, QString& nombre, QString& buzon, QString& clave);
    QString BuscarCorreoUsuario(const QString& usuario);

    // Handlers of the controls (also what tests press).
    void SpdBttnGrillaClick();
    void SpeedButton1Click();
    void DBChckBxAlertaClick();
    void DBGrid2EditButtonClick();
    // One priority item: the rectangle in the combo's colour, the item's image
    // at its top-left corner, the text 22 pixels in from the left edge.
    void DBCCBPrioDrawItem(QPainter* p, const QRect& rect, int index);
    void AbrirArchivo();

    bool Modificado() const { return gBoModificado; }
    int RmtNota() const { return FRMT_NOTA; }

protected:
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void AsignarServidorNotas(SDCOMConnection* servidor);
    void ConsultarNotas(const QString& usuario, const QString& forma, const QString& campo, const QString& valor);
    void ContarNotas(const QString& usuario, const QString& forma, const QString& campo, const QString& valor);
    bool ExisteNota();
    void ConsultarNotaUnica(const QString& usuario, const QString& forma, int numero);
    void ConsultarNota(const QString& forma, int numero);
    void CerrarNotas();
    int SiguienteNumeroNota();
    void AbrirArchivosNota(const QString& forma, int numero);
    void AbrirEmpleadosNota(const QString& forma, int numero);
    // Both lists of one note; and whether they are open on that note now.
    void AbrirListasNota(const QString& forma, int numero);
    bool ListasDeNota(const QString& forma, int numero) const;
    void AbrirNotas(const QString& sql, const std::function<void()>& valores);
    void MostrarEstado(const QString& usuario);
    // The connection of the datasets and the scope of the entry operation.
    void AsignarAlcance(SDCOMConnection* servidor, const QString& usuario, const QString& forma, const QString& campo,
                        const QString& tema, const QString& alias);
    // The caption (title, and with a field its title and value), then the form modally; closes the list after.
    void MostrarNotas(const QString& titulo, const QString& tituloCampo);
    QVariant FechaServidor();
    void HabilitarAlerta(bool activa);
    TNotaCorreo NotaActual();
    void MostrarErrorEnvio(const Exception& e);

    // Dataset events
    void QryGnNotasAfterOpen(TDataSet* ds);
    void QryGnNotasAfterScroll(TDataSet* ds);
    void QryGnNotasNewRecord(TDataSet* ds);
    void QryGnNotasAfterEdit(TDataSet* ds);
    void QryGnNotasBeforePost(TDataSet* ds);
    void QryGnNotasAfterPost(TDataSet* ds);
    void QryGnNotasBeforeDelete(TDataSet* ds);
    void QryGnNotasAfterDelete(TDataSet* ds);
    void ALE_NOTAChange(TField* f);
    void QryGnNfileNewRecord(TDataSet* ds);
    void QryGnNfileBeforeEdit(TDataSet* ds);
    void QryGnNfileAfterPost(TDataSet* ds);
    void QryGnNfileAfterDelete(TDataSet* ds);
    void QryGnConotBeforeChange(TDataSet* ds);
    void QryGnConotNewRecord(TDataSet* ds);
    void QryGnConotAfterPost(TDataSet* ds);
    void QryGnConotCalcFields(TDataSet* ds);
    void COD_EMPLChange(TField* f);
    // The employee row of an identification: {cod_empr, name}; empty when
    // none (only an active contract when `activo`).
    QVariantList BuscarEmpleado(double codEmpl, bool activo);

    QString FUsuario, FNombreForma, FNombreCampo, FTemaCampo, FAliasName, FTituloForma;
    int FRMT_NOTA = 0;
    bool gBoModificado = false;
    // The note whose delete is running: its files and employees go after it.
    QString FBorrandoForma;
    int FBorrandoNumero = 0;
    bool FBorrarArchivos = false;
    bool FBorrando = false;
};

// The notes form of the running use; null outside one.
extern TFrmNotas* FrmNotas;
