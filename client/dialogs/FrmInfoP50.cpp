#include "dialogs/FrmInfoP50.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <chrono>
#include <cmath>

TFrmInfoP50* FrmInfoP50 = nullptr;

namespace {

// One clock shared by all instances, held in a function-local static so that it exists whenever it
// is first asked for. While it is empty, Ahora reads the steady clock.
std::function<qint64()>& ClockRef() {
    static std::function<qint64()> clock;
    return clock;
}

// Layout of the window (pixels).
constexpr int kAncho = 430;
constexpr int kMargen = 4;
constexpr int kTituloGrupo = 18;
constexpr int kAltoPSuperior1 = 44;
constexpr int kAltoPInferior1 = 26;
constexpr int kAltoPSuperior = 124;
constexpr int kAltoPInferior = 36;

// Red sits in the lowest byte and blue in the third, the reverse of the usual RGB order: 33023 is
// 255 + 128 * 256, so it gives red 255, green 128 and blue 0.
QColor PlatformColor(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, QRect r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

QToolButton* NewButton(QWidget* parent, const QString& name, const QString& text, QRect r) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setGeometry(r);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- gauge

// The gauge paints all of its rectangle: what lies beneath is not painted
// again with it.
TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A run moves the gauge once per item: it is repainted only when what it
// shows (the filled width, the percentage or the colour) changes.
void TGauge::Set(int& member, int v) {
    const double before = Ratio();
    const int widthBefore = int(width() * before);
    const int percentBefore = int(before * 100);
    const bool colour = &member == &FForeColor && member != v;
    member = v;
    const double after = Ratio();
    if (!colour && int(width() * after) == widthBefore && int(after * 100) == percentBefore) return;
    if (FRetenido)
        FPendiente = true;
    else
        update();
}

bool TGauge::PintarPendiente() {
    if (!FPendiente) return false;
    FPendiente = false;
    repaint();
    return true;
}

double TGauge::Ratio() const {
    // A maximum of zero or less gives an empty bar instead of a division by zero, and progress
    // outside the range is held at empty or full.
    return FMaxValue > 0 ? std::clamp(double(FProgress) / FMaxValue, 0.0, 1.0) : 0.0;
}

void TGauge::SetMaxValue(int v) { Set(FMaxValue, v); }
void TGauge::SetProgress(int v) { Set(FProgress, v); }
void TGauge::SetForeColor(int c) { Set(FForeColor, c); }

void TGauge::paintEvent(QPaintEvent*) {
    Application.Run([&] {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const double ratio = Ratio();
        p.fillRect(QRect(0, 0, int(width() * ratio), height()), PlatformColor(FForeColor));
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(int(ratio * 100)));
    });
}

// ---------------------------------------------------------------- window

TFrmInfoP50::TFrmInfoP50(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
    Name = QStringLiteral("FrmInfoP50");
    SetCaption(QStringLiteral("Información del Proceso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    GBTiempos = new QGroupBox(QStringLiteral(" Estadísticas "), this);
    GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
    PSuperior1 = new QWidget(GBTiempos);
    PSuperior1->setObjectName(QStringLiteral("PSuperior1"));
    LUltimoTiempoTitulo = NewLabel(PSuperior1, QStringLiteral("Label1"), QStringLiteral("Ultimo tiempo Registrado:"),
                                   QRect(6, 2, 170, 18));
    LUltimoTiempo = NewLabel(PSuperior1, QStringLiteral("LUltimoTiempo"), {}, QRect(180, 2, 220, 18));
    LTiempoTranscurridoTitulo = NewLabel(PSuperior1, QStringLiteral("Label2"), QStringLiteral("Tiempo Transcurrido:"),
                                         QRect(6, 22, 170, 18));
    LTiempoTranscurrido = NewLabel(PSuperior1, QStringLiteral("LTiempoTranscurrido"), {}, QRect(180, 22, 220, 18));
    PInferior1 = new QWidget(GBTiempos);
    PInferior1->setObjectName(QStringLiteral("PInferior1"));
    GBarraDeAvance = new TGauge(PInferior1);
    GBarraDeAvance->setObjectName(QStringLiteral("GBarraDeAvance"));
    GBarraDeAvance->setGeometry(6, 3, kAncho - 2 * kMargen - 20, kAltoPInferior1 - 6);
    GBarraDeAvance->SetForeColor(clLime);

    PSuperior = new QWidget(this);
    PSuperior->setObjectName(QStringLiteral("PSuperior"));
    LMensaje = NewLabel(PSuperior, QStringLiteral("LMensaje"), QStringLiteral("Mensaje del Proceso:"),
                        QRect(6, 4, 200, 18));
    LNombreItemActual = NewLabel(PSuperior, QStringLiteral("LNombreItemActual"), {}, QRect(6, 24, 300, 18));
    LItemActual = NewLabel(PSuperior, QStringLiteral("LItemActual"), {}, QRect(306, 24, 110, 18));
    LItemActual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMensajeDelProceso = NewLabel(PSuperior, QStringLiteral("LMensajeDelProceso"), {}, QRect(6, 44, 410, 18));
    LUltimo = NewLabel(PSuperior, QStringLiteral("LUltimo"), QStringLiteral("Ultimo Error:"), QRect(6, 64, 90, 18));
    LUltimoError = NewLabel(PSuperior, QStringLiteral("LUltimoError"), {}, QRect(96, 64, 320, 34));
    LUltimoError->setWordWrap(true);
    LUltimoError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LErrores = NewLabel(PSuperior, QStringLiteral("LErrores"), QStringLiteral("Número de errores producidos:"),
                        QRect(6, 100, 200, 18));
    LNumeroDeErroresProducidos = NewLabel(PSuperior, QStringLiteral("LNumeroDeErroresProducidos"),
                                          QStringLiteral("0"), QRect(210, 100, 100, 18));
    // The labels a run changes fill their own background: repainting one
    // paints nothing beneath it.
    for (QLabel* l : {LUltimoTiempo, LTiempoTranscurrido, LNombreItemActual, LItemActual, LMensajeDelProceso,
                      LUltimoError, LNumeroDeErroresProducidos})
        l->setAutoFillBackground(true);

    PInferior = new QWidget(this);
    PInferior->setObjectName(QStringLiteral("PInferior"));
    BDetenerProceso = NewButton(PInferior, QStringLiteral("BDetenerProceso"), QStringLiteral("Detener Proceso"),
                                QRect(6, 6, 130, 24));
    BSalir = NewButton(PInferior, QStringLiteral("BSalir"), QStringLiteral("&Salir"), QRect(142, 6, 130, 24));
    SBVerDetalles = NewButton(PInferior, QStringLiteral("SBVerDetalles"), QStringLiteral("&Ver Detalles"),
                              QRect(278, 6, 130, 24));

    connect(BDetenerProceso, &QToolButton::clicked, this, Guarded([this] { BDetenerProcesoClick(); }));
    connect(BSalir, &QToolButton::clicked, this, Guarded([this] { BSalirClick(); }));
    connect(SBVerDetalles, &QToolButton::clicked, this, Guarded([this] { SBVerDetallesClick(); }));

    Application.Run([&] { FormCreate(); });
    Acomodar();
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
}

TFrmInfoP50::~TFrmInfoP50() {
    DoDestroy();
    // The global pointer is cleared only when it names this window, so destroying another instance
    // leaves it alone.
    if (FrmInfoP50 == this) FrmInfoP50 = nullptr;
}

void TFrmInfoP50::FormCreate() {
    FVerDetalles = true;
}

void TFrmInfoP50::SetClock(std::function<qint64()> clock) {
    ClockRef() = std::move(clock);
}

// Each reading is also kept in FUltimaLectura, from which Pintar takes the time of its paint
// without reading the clock again.
qint64 TFrmInfoP50::Ahora() {
    if (ClockRef()) {
        FUltimaLectura = ClockRef()();
    } else {
        using namespace std::chrono;
        FUltimaLectura = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    return FUltimaLectura;
}

QString TFrmInfoP50::FormatUltimoTiempo(qint64 ms) {
    // A negative span, possible when the clock is replaced during a run, shows as zero. 65432 ms
    // becomes "1m:5s:432ms".
    if (ms < 0) ms = 0;
    const qint64 minutos = (ms / 60000) % 60;
    const qint64 segundos = (ms / 1000) % 60;
    const qint64 milis = ms % 1000;
    return QStringLiteral("%1m:%2s:%3ms").arg(minutos).arg(segundos).arg(milis);
}

QString TFrmInfoP50::FormatTiempoTranscurrido(qint64 ms) {
    // Minutes and seconds are padded to two digits but hours are not: 3725000 ms becomes
    // "1h:02m:05s".
    if (ms < 0) ms = 0;
    const qint64 horas = (ms / 3600000) % 24;
    const qint64 minutos = (ms / 60000) % 60;
    const qint64 segundos = (ms / 1000) % 60;
    return QStringLiteral("%1h:%2m:%3s")
        .arg(horas)
        .arg(minutos, 2, 10, QLatin1Char('0'))
        .arg(segundos, 2, 10, QLatin1Char('0'));
}

// The labels an operation changes are repainted together when it ends
// (MostrarCambios): one paint of the window's changed parts.
void TFrmInfoP50::SetLabel(QLabel* label, const QString& text) {
    if (label->text() == text) return;
    label->setText(text);
    FCambiado = label;
}

// Paints at once every part of the window that changed: one repaint paints
// all that is waiting to be painted, the gauge held back included.
void TFrmInfoP50::MostrarCambios() {
    if (GBarraDeAvance->PintarPendiente()) {
        FCambiado = nullptr;
        return;
    }
    if (FCambiado) FCambiado->repaint();
    FCambiado = nullptr;
}

bool TFrmInfoP50::PintadoVencido(qint64 ahora) const {
    // Due when nothing has been painted since Inicializar, when the interval has passed, or when
    // the clock reads earlier than the last paint. Without the last case a clock set back would
    // hold up painting until it caught up again.
    return !FPintado || ahora - FUltimoPintado >= kIntervaloPintadoMs || ahora < FUltimoPintado;
}

void TFrmInfoP50::Pintar() {
    FPintado = true;
    FUltimoPintado = FUltimaLectura;
    if (FItemPendiente) {
        SetLabel(LNombreItemActual, TextoItem());
        SetLabel(LItemActual, QStringLiteral("%1 de %2").arg(FItemActual).arg(FItemsAProcesar));
        FItemPendiente = false;
    }
    if (FTiemposPendientes) {
        SetLabel(LUltimoTiempo, FormatUltimoTiempo(FUltimoTiempoMs));
        SetLabel(LTiempoTranscurrido, FormatTiempoTranscurrido(FTranscurridoMs));
        FTiemposPendientes = false;
    }
    MostrarCambios();
}

void TFrmInfoP50::NombreItemActual(const QString& Value) {
    // Without a number from the caller the count goes on from the last item: Inicializar leaves it
    // at 0, so the first item is 1. After a call with an explicit number it continues from that
    // number.
    IniciarItem(Value, FItemActual + 1, false, 0);
}

void TFrmInfoP50::NombreItemActual(const QString& Value, int pInRegActu) {
    IniciarItem(Value, pInRegActu, false, 0);
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre) {
    IniciarItem(pNombre, FItemActual + 1, true, pIdentificacion);
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu) {
    IniciarItem(pNombre, pInRegActu, true, pIdentificacion);
}

void TFrmInfoP50::IniciarItem(const QString& nombre, int numero, bool conIdentificacion, double identificacion) {
    FNombreItem = nombre;
    FConIdentificacion = conIdentificacion;
    FIdentificacion = identificacion;
    FItemActual = numero;
    FItemPendiente = true;
    FHoraDeInicioItem = Ahora();
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = FHoraDeInicioItem;
        FHoraDeInicioTransAsignada = true;
    }
    if (PintadoVencido(FHoraDeInicioItem)) Pintar();
    AtenderEventos(FHoraDeInicioItem);
}

// Posted events (and the clicks the window system has already handed over)
// are cheap to deliver: at every item. A full round of the event loop asks
// the system for new input, timers and sockets, which costs about as much as
// a quick item: at most every kIntervaloEventosMs.
void TFrmInfoP50::AtenderEventos(qint64 ahora) {
    if (ahora - FUltimaRonda >= kIntervaloEventosMs || ahora < FUltimaRonda) {
        FUltimaRonda = ahora;
        QCoreApplication::processEvents();
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

// The identification rounded to no decimals, as the "0" pattern shows it,
// before the employee's text.
QString TFrmInfoP50::TextoItem() const {
    if (!FConIdentificacion) return FNombreItem;
    // Rounding -0.4 gives negative zero, which would print as "-0"; the comparison below replaces
    // it with plain zero. 1234.6 shows as "1235" before the name.
    const double r = std::round(FIdentificacion);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0) + QStringLiteral("   ") + FNombreItem;
}

void TFrmInfoP50::MensajeDelProceso(const QString& Value) {
    if (!FContinuarProceso) return;
    SetLabel(LMensajeDelProceso, Value);
    MostrarCambios();
}

void TFrmInfoP50::UltimoError(const QString& Value) {
    if (Value.isEmpty()) {
        SetLabel(LUltimoError, QString());
        MostrarCambios();
        return;
    }
    Pintar();  // the item the error belongs to shows with it
    SetLabel(LUltimoError, TextoItem() + QStringLiteral(": ") + Value);
    ++FNumeroDeErroresProducidos;
    SetLabel(LNumeroDeErroresProducidos, QString::number(FNumeroDeErroresProducidos));
    MostrarCambios();
}

void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
    FPintado = false;
    NombreItemActual(QString());
    FItemsAProcesar = pCantidadDeRegistros;
    FItemActual = 0;
    FItemPendiente = true;
    if (pResetAll) {
        FNumeroDeErroresProducidos = 0;
        SetLabel(LNumeroDeErroresProducidos, QStringLiteral("0"));
        UltimoError(QString());
        FTiemposPendientes = false;
        SetLabel(LUltimoTiempo, QStringLiteral("00m:00s:00ms"));
        SetLabel(LTiempoTranscurrido, QStringLiteral("0h:00m:00s"));
        BSalir->setEnabled(false);
        BDetenerProceso->setEnabled(true);
        FHoraDeInicioTransAsignada = false;
        FContinuarProceso = true;
    }
    Pintar();
    MensajeDelProceso(QString());
    // The gauge moves with every item but is painted with the labels.
    GBarraDeAvance->SetPintadoRetenido(true);
    GBarraDeAvance->SetMaxValue(pCantidadDeRegistros);
    GBarraDeAvance->SetProgress(0);
    FColorRojo = 0;
    FColorVerde = 255;
    ActualizarColor();
    // Half of the run turns green into yellow, the other half yellow into
    // red. A run without items has no steps.
    FPasosDeColor = pCantidadDeRegistros > 0 ? 255.0 / (pCantidadDeRegistros / 2.0) : 0.0;
    FEnCorrida = true;
    MostrarModal();
    FUltimaRonda = FUltimaLectura;
    QCoreApplication::processEvents();
}

void TFrmInfoP50::ActualizarColor() {
    const int rojo = int(std::trunc(FColorRojo)) % 256;
    const int verde = int(std::trunc(FColorVerde)) % 256;
    // Red goes in the low byte and green in the next, with no blue: 0 and 255 give 65280, green,
    // while 255 and 255 give 65535, yellow.
    GBarraDeAvance->SetForeColor(rojo + verde * 256);
}

void TFrmInfoP50::TerminarItem(bool setProgress, int progress) {
    const qint64 ahora = Ahora();
    FUltimoTiempoMs = ahora - FHoraDeInicioItem;
    FTranscurridoMs = ahora - FHoraDeInicioTrans;
    FTiemposPendientes = true;
    GBarraDeAvance->SetProgress(setProgress ? progress : GBarraDeAvance->Progress() + 1);
    const int maximo = GBarraDeAvance->MaxValue();
    if (maximo > 0) {
        const double ratio = double(GBarraDeAvance->Progress()) / maximo;
        if (ratio <= 0.5) {
            FColorRojo += FPasosDeColor;
            if (FColorRojo > 255) FColorRojo = 255;
        } else {
            FColorVerde -= FPasosDeColor;
            if (FColorVerde < 0) FColorVerde = 0;
        }
    }
    ActualizarColor();
    if (PintadoVencido(ahora)) Pintar();
}

void TFrmInfoP50::ItemActualTerminado() {
    TerminarItem(false, 0);
}

void TFrmInfoP50::EmpleadoActualTerminado() {
    TerminarItem(false, 0);
}

void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
    TerminarItem(true, pInRegActu);
}

void TFrmInfoP50::Finalizar() {
    FTranscurridoMs = Ahora() - FHoraDeInicioTrans;
    // The end of the run is painted at once: the owner may close the window
    // before the event loop runs again.
    BSalir->setEnabled(true);
    BDetenerProceso->setEnabled(false);
    GBarraDeAvance->SetForeColor(clBlue);
    if (FContinuarProceso) SetLabel(LMensajeDelProceso, QStringLiteral("PROCESO TERMINADO"));
    SetLabel(LTiempoTranscurrido, FormatTiempoTranscurrido(FTranscurridoMs));
    Pintar();
    GBarraDeAvance->SetPintadoRetenido(false);
    FEnCorrida = false;
}

// The window system takes a window's modality when it is shown: a window
// already shown without it is shown again.
void TFrmInfoP50::MostrarModal() {
    if (windowModality() != Qt::ApplicationModal) {
        if (isVisible()) hide();
        setWindowModality(Qt::ApplicationModal);
    }
    show();
}

// Closed by its owner (or by "&Salir"), the window ends the run it showed.
void TFrmInfoP50::FormClose(TCloseAction& action) {
    (void)action;
    FEnCorrida = false;
}

// The owner's loop still uses the window: during a run a close asked by the
// window system only stops the process messages.
void TFrmInfoP50::closeEvent(QCloseEvent* event) {
    if (!FEnCorrida) {
        TForm::closeEvent(event);
        return;
    }
    event->ignore();
    Application.Run([&] { BDetenerProcesoClick(); });
}

void TFrmInfoP50::BDetenerProcesoClick() {
    // The message must come before the flag is cleared, since MensajeDelProceso shows nothing once
    // the run is marked as stopped.
    MensajeDelProceso(QStringLiteral("DETENIENDO EL PROCESO..."));
    FContinuarProceso = false;
}

void TFrmInfoP50::BSalirClick() {
    Close();
}

void TFrmInfoP50::SBVerDetallesClick() {
    FVerDetalles = !FVerDetalles;
    Acomodar();
}

// Places the panels; the detail panels (PSuperior, PSuperior1) only while
// the details are shown, the form and the statistics box shrinking by them.
void TFrmInfoP50::Acomodar() {
    PSuperior->setVisible(FVerDetalles);
    PSuperior1->setVisible(FVerDetalles);
    const int anchoInterior = kAncho - 2 * kMargen;
    // Heights add up from the top. With details the box takes 18 + 44 + 26 + 4 = 92 and the form 4
    // + 92 + 124 + 36 + 4 = 260; without them the box takes 48 and the form 92.
    int y = kTituloGrupo;
    if (FVerDetalles) {
        PSuperior1->setGeometry(4, y, anchoInterior - 8, kAltoPSuperior1);
        y += kAltoPSuperior1;
    }
    PInferior1->setGeometry(4, y, anchoInterior - 8, kAltoPInferior1);
    y += kAltoPInferior1 + 4;
    GBTiempos->setGeometry(kMargen, kMargen, anchoInterior, y);
    int alto = kMargen + y;
    if (FVerDetalles) {
        PSuperior->setGeometry(kMargen, alto, anchoInterior, kAltoPSuperior);
        alto += kAltoPSuperior;
    }
    PInferior->setGeometry(kMargen, alto, anchoInterior, kAltoPInferior);
    alto += kAltoPInferior + kMargen;
    // Fixes the minimum and maximum size together, so the height changes only through the details
    // button and not by dragging.
    setFixedSize(kAncho, alto);
    FAlturaForma = alto;
}
