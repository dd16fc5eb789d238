#pragma once
// What the SADDA and EnterOnline transaction forms share: the queue of files
// to send, the pages "Datos Básicos" and "Log" with the log memo, the fetch
// of a file from the attachment store, the record of a file as sent, and
// the object the main form drives (which creates the system's data module
// and form, and frees both, the form first).
#include "DB.h"
#include "Forms.h"
#include "MTOMClientLibrary.h"
#include "VestrelTransacciones.h"

#include <QString>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class SClientDataSet;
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
// Closes a parameter buffer, discarding its pending insert.
void CerrarBuffer(TDataSet* ds);
// "NOM_EMPL APE_EMPL" of the employee row left in the attachment data
// module's scratch dataset by GetDataEmpleadoFromDB; "" when there is none.
QString NombreEmpleado(int CodEmpr, double CodEmpl);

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
    // A labelled row of controls on "Datos Básicos".
    void Fila(const QString& etiqueta, std::initializer_list<QWidget*> controles);
    void AgregarLog(const QString& linea);
    // "Integración" once its check passed: only "Log" stays visible, then
    // every queued file is sent in turn (unless FAdjuntar).
    void EnviarArchivos();
    // Fetches the file from the store and logs "Procesando ". False, with the
    // store's problem logged, when the fetch failed or gave no bytes.
    bool ObtenerArchivo(const MTOMClientLibrary::TInfoFile& InfoFile, TByteDynArray& bytes);
    // After the service took the file: records it as sent (by its own GUID,
    // or with the GUID made for it) and logs the success line when stored.
    bool RegistrarEnvio(const MTOMClientLibrary::TInfoFile& InfoFile);
    // Logs a refusal or a problem of the file.
    void AgregarProblema(const QString& texto);
    static void CursorPorDefecto();

private:
    QVBoxLayout* FBasicos = nullptr;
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
