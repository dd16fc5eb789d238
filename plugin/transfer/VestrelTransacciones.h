#pragma once
// What the main form hands a document system's transaction form (Orfeo,
// SADDA, EnterOnline) and reads back from it. Each system's module registers
// a maker for its data module and form; a system without one ends its
// transfer with the message for an interface that is not available.
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class TFrmVestrel;

class ITransaccionDMS {
public:
    virtual ~ITransaccionDMS() = default;

    // Fields the main form sets (each form uses those it has).
    QString FURLHTTPRIO;
    QString FURLMTOM;
    bool FBoPROXY = false;
    bool FAdjuntar = false;
    // With FAdjuntar: the full path of the document from disk to send.
    QString FFileName;
    int FEMPRESA = 0;
    QString FUSUARIO;
    double FRESPONSABLE = 0;
    QString FASUNTO;
    QString FTITULO;
    // What the Orfeo form leaves: the filing number (0 when none came back).
    double FRADICADO = 0;

    // The system's data module: OpenDataForIntegration with the company.
    virtual void OpenDataForIntegration(int CodEmpr) = 0;
    virtual void LimpiarListaArchivos() = 0;
    virtual void AdicionarAdjunto(QVariantList& adjunto) = 0;
    virtual void GetDataInformacionGUI(QVariantList& datos) { (void)datos; }
    // Shows the form modally; answers its modal result.
    virtual int ShowModal() = 0;
};

enum class TFormaTransaccion { Orfeo, Sadda, EnterOnline, EnterOnlineBloque };

using TCrearTransaccion = std::function<std::unique_ptr<ITransaccionDMS>(TFormaTransaccion, TFrmVestrel* owner)>;

// A replacement maker for every form at once (the tests set it); when set it
// is asked first. A maker that answers null means the form is not available.
TCrearTransaccion& FabricaTransacciones();

// Each system's module registers the maker of its forms when the module
// loads; a form without a maker is not available.
using TCrearForma = std::function<std::unique_ptr<ITransaccionDMS>(TFrmVestrel* owner)>;
void RegistrarTransaccion(TFormaTransaccion forma, TCrearForma crear);
// The registered maker of a form, or an empty one.
TCrearForma MakerTransaccion(TFormaTransaccion forma);

// The text of a transfer to a system whose interface is not available.
extern const QString kInterfaceNoImplementada;  // "Interface Documental(SGD) No Implementada.."
// What the user is told when a send failed after its request went out: the
// document may have been filed, so it is left unmarked and must be checked in
// the document system before it is sent again.
QString TextoResultadoIncierto(const QString& archivo);
// What the user is told when the document system accepted a document but
// its sent mark could not be stored: it is filed, and must not be sent again
// without checking.
QString TextoArchivadoSinRegistro(const QString& archivo);
