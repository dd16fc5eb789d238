#pragma once
// What the SADDA and EnterOnline transaction forms share: the queue of files
// to send, the pages "Datos Básicos" and "Log" with the log memo, the fetch
// of a file from the attachment store, the record of a file as sent, and
// the object the main form drives (which creates the system's data module
// and form, and frees both, the form first).
#include "dataset/DB.h"
#include "core/Forms.h"
#include "services/MTOMClientLibrary.h"
#include "transfer/VestrelTransacciones.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class SClientDataSet;
class SDataSource;
class TKPField;
class TDBEdit;
class TDataSource;
class TDataSet;
class TFrmVestrel;

// ---- dataset set-up shared by the data modules -------------------------------

struct TDefCampo {
    const char* nombre;
    TFieldType tipo;
    int tamano = 0;
    const char* etiqueta = nullptr;
};

// A client dataset of `provider` (empty: none), with its parameters.
SClientDataSet* NuevoDataSet(TComponent* owner, const QString& name, const QString& provider,
                             std::initializer_list<std::pair<const char*, TFieldType>> params = {});
// Adds fields of one kind to a closed dataset.
void AgregarCampos(TDataSet* ds, std::initializer_list<TDefCampo> campos, TFieldKind kind);
// A data source of a data module on one of its datasets.
SDataSource* NuevaFuente(TComponent* owner, const QString& name, TDataSet* ds);
// Runs a look-up of a log row by attachment GUID (:P_ADJ_GUID) on a data
// module's scratch dataset, its lines padded to 45 characters; true when it
// finds a row, which stays there. Never raises.
bool ConsultaPorGuid(SClientDataSet* temporal, std::initializer_list<const char*> lineas, const QString& pGuid);
// Closes a parameter buffer, discarding its pending insert.
void CerrarBuffer(TDataSet* ds);
// "NOM_EMPL APE_EMPL" of the employee row left in the attachment data
// module's scratch dataset by GetDataEmpleadoFromDB; "" when there is none.
QString NombreEmpleado(int CodEmpr, double CodEmpl);

// The employee names a run has looked up, by company and identification:
// a calculated field fires at every assignment of its row, and the name of
// a key is looked up once (NombreEmpleado) until Limpiar.
class TNombresEmpleados {
public:
    QString Nombre(int CodEmpr, double CodEmpl);
    void Limpiar() { FNombres.clear(); }

private:
    std::map<std::pair<int, double>, QString> FNombres;
};

// The lines a form logs during a run of sends: while one lives, the lines go
// through `corrida` into a list and reach `memo` in one edit when it ends,
// however the run ends (an edit per line lays the memo out again each time,
// and nothing is painted before the run ends anyway).
class TLineasDeCorrida {
public:
    TLineasDeCorrida(QPlainTextEdit* memo, QStringList*& corrida);
    ~TLineasDeCorrida();
    TLineasDeCorrida(const TLineasDeCorrida&) = delete;
    TLineasDeCorrida& operator=(const TLineasDeCorrida&) = delete;

private:
    QPlainTextEdit* FMemo;
    QStringList*& FCorrida;
    QStringList FLineas;
};
// Adds a line to the memo, or to the lines of the run in progress.
void AgregarLinea(QPlainTextEdit* memo, QStringList* corrida, const QString& linea);

// ---- the forms ------------------------------------------------------------------

class TFrmTransaccionArchivos : public TForm {
public:
    VESTREL_COMPONENT(TFrmTransaccionArchivos)
    TFrmTransaccionArchivos(TComponent* owner, const QString& name);
    ~TFrmTransaccionArchivos() override;

    QString FURLHTTPRIO;
    QString FURLMTOM;
    QString FUSUARIO;
    int FEMPRESA = 0;
    bool FAdjuntar = false;
    std::vector<std::unique_ptr<MTOMClientLibrary::TInfoFile>> Files;
    // The store client of the file in progress.
    std::unique_ptr<MTOMClientLibrary::TMTOMDBStoreNativeObject> FMTOMDBStoreNativeObject;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TbShtIngreso = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* TbShtBasicos = nullptr;
    QWidget* TbShtLogIntegracion = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* SpdBttnIntegracion = nullptr;

    bool LimpiarListaArchivos();
    // Queues one file from an attachment array (0 origin table, 1 company,
    // 2 RAD_CONT, 3 ADJ_CONT, 4 name, 5 GUID or "", 6 user, 7 owner, 8 type);
    // a file without a GUID gets a new one.
    bool AdicionarAdjunto(QVariantList& PDataIN);
    virtual bool GetDataInformacionGUI(QVariantList& PDataIN) = 0;
    static QString CreateGuidToFile();
    virtual bool SendFileToIntegrationService(MTOMClientLibrary::TInfoFile& InfoFile) = 0;

    // The lines of the log memo.
    QStringList LineasLog() const;

protected:
    // The rows of "Datos Básicos" go here, above the "Integración" button.
    QVBoxLayout* Basicos() const { return FBasicos; }
    // An edit of "Datos Básicos" on a field of the data source.
    TDBEdit* CampoDB(const QString& name, TDataSource* fuente, const QString& campo, bool soloLectura, bool habilitado = true);
    // A list-of-values button of "Datos Básicos" that fills `campo` of the buffer.
    TKPField* BotonLista(const QString& name, const QString& campo, const QStringList& titulos, TDataSet* buffer);
    // The list of a button, only of the transfer company's rows ("WHERE
    // COD_EMPR = n": the same code names another row in another company),
    // opened in `campo` order while the buffer is being inserted. Nothing
    // while the buffer has no employee.
    void AbrirLista(TKPField* boton, TDataSet* buffer, const QString& seleccion, const QString& tabla, const QString& campo);
    // A labelled row of controls on "Datos Básicos".
    void Fila(const QString& etiqueta, std::initializer_list<QWidget*> controles);
    void AgregarLog(const QString& linea);
    // "Integración" once its check passed: only "Log" stays visible, then
    // every queued file is sent in turn (unless FAdjuntar).
    void EnviarArchivos();
    // Fetches the file from the store and logs "Procesando ". False, with the
    // store's problem logged, when the fetch failed or gave no bytes.
    bool ObtenerArchivo(const MTOMClientLibrary::TInfoFile& InfoFile, TByteDynArray& bytes);
    // The service's answer for a file: a refusal is logged with its text;
    // on 0 the file is recorded as sent (by its own GUID, or with the GUID
    // made for it), the success line is logged when that was stored, and
    // then `aviso` with the identifier (looked up only for a file with its
    // own GUID once recorded), ":" and the service's text. True on 0. A call
    // whose outcome is unknown (the request went out, no answer came back)
    // leaves the file unmarked and says it may have been filed.
    bool RegistrarRespuesta(const MTOMClientLibrary::TInfoFile& InfoFile, int codigo, const QString& texto,
                            const QString& aviso, const std::function<QString()>& identificador,
                            bool incierto = false);
    // Frees the clients of the file in progress (the store's and `cliente`)
    // and restores the cursor when the send of one file ends, however.
    template <class TCliente>
    struct TFinEnvio {
        TFrmTransaccionArchivos* f;
        std::unique_ptr<TCliente>& cliente;
        ~TFinEnvio() {
            cliente.reset();
            f->FMTOMDBStoreNativeObject.reset();
            CursorPorDefecto();
        }
    };
    // Logs a refusal or a problem of the file.
    void AgregarProblema(const QString& texto);
    static void CursorPorDefecto();

private:
    QVBoxLayout* FBasicos = nullptr;
    QStringList* FLineasDeCorrida = nullptr;  // lines of a run not yet in the log
};

extern const QString kProblemasInterface;  // "Problemas Integración con Interface ="
extern const QString kIntegracionSatisfactoria;

// The object the main form drives: creates the data module and the form,
// both owned by the main form, into their global references; copies the
// fields the main form set into the form before it is shown.
template <class TDtm, class TFrm>
class TTransaccionArchivos : public ITransaccionDMS {
public:
    TTransaccionArchivos(TComponent* owner, TDtm*& modulo, TFrm*& forma) {
        FModulo = new TDtm(owner);
        modulo = FModulo;
        FForma = new TFrm(owner);
        forma = FForma;
    }
    ~TTransaccionArchivos() override {
        delete FForma;
        delete FModulo;
    }
    void OpenDataForIntegration(int CodEmpr) override { FModulo->OpenDataForIntegration(CodEmpr); }
    void LimpiarListaArchivos() override { FForma->LimpiarListaArchivos(); }
    void AdicionarAdjunto(QVariantList& adjunto) override { FForma->AdicionarAdjunto(adjunto); }
    void GetDataInformacionGUI(QVariantList& datos) override { FForma->GetDataInformacionGUI(datos); }
    int ShowModal() override {
        FForma->FURLHTTPRIO = FURLHTTPRIO;
        FForma->FURLMTOM = FURLMTOM;
        FForma->FUSUARIO = FUSUARIO;
        FForma->FEMPRESA = FEMPRESA;
        FForma->FAdjuntar = FAdjuntar;
        return FForma->ShowModal();
    }
    TDtm* Modulo() const { return FModulo; }
    TFrm* Forma() const { return FForma; }

private:
    TDtm* FModulo = nullptr;
    TFrm* FForma = nullptr;
};
