#pragma once
// The process-progress window: the current item and its counter, the last
// process message, the last error with an error count, the time of the last
// item and of the whole run, and a gauge that goes from green through yellow
// to red as the run advances. Its owner drives it item by item; the stop
// button only silences further process messages.
//
// Pending events are handled at the start of every item (a full round of the
// event loop at most every kIntervaloEventosMs), so the window, its stop
// button and the rest of the program keep answering during a run. A run
// may have many quick items: the item name, its counter, the two times and
// the gauge are kept as values and painted at most every
// kIntervaloPintadoMs (each label repainted as its text changes) and at the
// end; times are taken from a monotonic clock.
//
// Because events are handled inside the owner's loop, the window is shown
// application-modal: no click or key reaches the owner's windows and starts
// the owner's work again under the loop (the owner closes the window when
// the run ends). A close asked by the window system while a run lasts (from
// Inicializar until Finalizar or the owner's close) is taken as the stop
// button; the window stays until the run ends.
#include "core/Forms.h"

#include <QString>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QToolButton;

// The platform's gauge: a horizontal bar filled in proportion to Progress
// over MaxValue, in ForeColor (a platform colour, $00BBGGRR). While painting
// is held back, a change of what it shows waits for PintarPendiente.
class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v);
    int Progress() const { return FProgress; }
    void SetProgress(int v);
    int ForeColor() const { return FForeColor; }
    void SetForeColor(int c);
    void SetPintadoRetenido(bool v) { FRetenido = v; }
    // Paints at once what changed while painting was held back (and with it
    // whatever else of the window waits to be painted); false when nothing
    // of the gauge changed.
    bool PintarPendiente();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Set(int& member, int v);
    double Ratio() const;
    int FMaxValue = 0;
    int FProgress = 0;
    int FForeColor = 0x0000FF00;
    bool FRetenido = false;
    bool FPendiente = false;
};

class TFrmInfoP50 : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmInfoP50)
    explicit TFrmInfoP50(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TFrmInfoP50() override;

    // Platform colours used by the gauge.
    static constexpr int clLime = 0x0000FF00;
    static constexpr int clBlue = 0x00FF0000;

    // ---- components ----------------------------------------------------
    QGroupBox* GBTiempos = nullptr;
    QWidget* PSuperior1 = nullptr;
    QLabel* LUltimoTiempoTitulo = nullptr;
    QLabel* LUltimoTiempo = nullptr;
    QLabel* LTiempoTranscurridoTitulo = nullptr;
    QLabel* LTiempoTranscurrido = nullptr;
    QWidget* PInferior1 = nullptr;
    TGauge* GBarraDeAvance = nullptr;
    QWidget* PSuperior = nullptr;
    QLabel* LMensaje = nullptr;
    QLabel* LNombreItemActual = nullptr;
    QLabel* LItemActual = nullptr;
    QLabel* LMensajeDelProceso = nullptr;
    QLabel* LUltimo = nullptr;
    QLabel* LUltimoError = nullptr;
    QLabel* LErrores = nullptr;
    QLabel* LNumeroDeErroresProducidos = nullptr;
    QWidget* PInferior = nullptr;
    QToolButton* BDetenerProceso = nullptr;
    QToolButton* BSalir = nullptr;
    QToolButton* SBVerDetalles = nullptr;

    // ---- the run ---------------------------------------------------------
    void Inicializar(int pCantidadDeRegistros, bool pResetAll);
    void NombreItemActual(const QString& Value);
    void NombreItemActual(const QString& Value, int pInRegActu);
    void EmpleadoActual(double pIdentificacion, const QString& pNombre);
    void EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu);
    void ItemActualTerminado();
    void EmpleadoActualTerminado();
    void EmpleadoActualTerminado(int pInRegActu);
    void MensajeDelProceso(const QString& Value);
    void UltimoError(const QString& Value);
    void Finalizar();

    // ---- handlers --------------------------------------------------------
    void FormCreate();
    void BDetenerProcesoClick();
    void BSalirClick();
    void SBVerDetallesClick();

    // State, for the owner and for checks.
    bool ContinuarProceso() const { return FContinuarProceso; }
    // Between Inicializar and Finalizar (or the owner's close).
    bool EnCorrida() const { return FEnCorrida; }
    int ItemActual() const { return FItemActual; }
    int ItemsAProcesar() const { return FItemsAProcesar; }
    int NumeroDeErroresProducidos() const { return FNumeroDeErroresProducidos; }
    bool VerDetalles() const { return FVerDetalles; }
    double ColorRojo() const { return FColorRojo; }
    double ColorVerde() const { return FColorVerde; }
    double PasosDeColor() const { return FPasosDeColor; }

    // The clock the window reads its times from, in milliseconds on a
    // monotonic scale (the system's steady clock by default).
    static void SetClock(std::function<qint64()> clock);
    // Least time between two paints of the item labels during a run.
    static constexpr int kIntervaloPintadoMs = 40;
    // Least time between two full rounds of the event loop during a run.
    static constexpr int kIntervaloEventosMs = 10;

    // "1m:5s:30ms": minutes, seconds and milliseconds of a span, hours dropped.
    static QString FormatUltimoTiempo(qint64 milliseconds);
    // "0h:00m:00s": hours (of the day), minutes and seconds of a span.
    static QString FormatTiempoTranscurrido(qint64 milliseconds);

protected:
    void FormClose(TCloseAction& action) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the window application-modal.
    void MostrarModal();
    void SetLabel(QLabel* label, const QString& text);
    void IniciarItem(const QString& nombre, int numero, bool conIdentificacion, double identificacion);
    QString TextoItem() const;
    void TerminarItem(bool setProgress, int progress);
    void ActualizarColor();
    void Acomodar();
    qint64 Ahora();
    // Whether painting is due at ahora.
    bool PintadoVencido(qint64 ahora) const;
    // Formats the kept item values into their labels and paints them.
    void Pintar();
    void MostrarCambios();
    // Lets pending events be handled at the start of an item.
    void AtenderEventos(qint64 ahora);

    bool FContinuarProceso = false;
    bool FEnCorrida = false;
    int FItemActual = 0;
    int FItemsAProcesar = 0;
    QString FNombreItem;
    bool FConIdentificacion = false;
    double FIdentificacion = 0;
    bool FItemPendiente = false;      // name or counter not yet in the labels
    bool FTiemposPendientes = false;  // times not yet in the labels
    bool FHoraDeInicioTransAsignada = false;
    qint64 FHoraDeInicioTrans = 0;
    qint64 FHoraDeInicioItem = 0;
    qint64 FUltimoTiempoMs = 0;
    qint64 FTranscurridoMs = 0;
    qint64 FUltimaLectura = 0;
    int FNumeroDeErroresProducidos = 0;
    bool FVerDetalles = false;
    int FAlturaForma = 0;
    double FColorRojo = 0;
    double FColorVerde = 255;
    double FPasosDeColor = 0;
    bool FPintado = false;            // painted at least once since Inicializar
    qint64 FUltimoPintado = 0;
    qint64 FUltimaRonda = 0;          // last full round of the event loop
    QWidget* FCambiado = nullptr;     // a label changed and not yet painted
};

// The unit's form variable: the window of the run in progress, if any.
extern TFrmInfoP50* FrmInfoP50;

// The progress window of one run: created as FrmInfoP50, closed and freed
// however the run ends.
class TProgresoDeCorrida {
public:
    explicit TProgresoDeCorrida(TComponent* owner) : p(new TFrmInfoP50(owner)) { FrmInfoP50 = p; }
    ~TProgresoDeCorrida() {
        Application.Run([&] { p->Close(); });
        delete p;  // the window clears FrmInfoP50 itself
    }
    TProgresoDeCorrida(const TProgresoDeCorrida&) = delete;
    TProgresoDeCorrida& operator=(const TProgresoDeCorrida&) = delete;
    TFrmInfoP50* operator->() const { return p; }

private:
    TFrmInfoP50* p;
};
