// The progress window: gauge colours, counters, times, errors, stop and exit.
#include "dialogs/FrmInfoP50.h"
#include "tests/support/WindowInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Time is driven by hand: the form reads "now" in milliseconds through the replaced clock, so
// durations and repaints are exact and no test has to wait.
class FrmInfoP50Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is static and its lambda captures this fixture. It is set before the form is
        // built and removed after the form is destroyed, so it does not outlive the fixture it
        // points to.
        TFrmInfoP50::SetClock([this] { return now; });
        form = std::make_unique<TFrmInfoP50>(nullptr);
    }
    void TearDown() override {
        form.reset();
        TFrmInfoP50::SetClock({});
    }
    // Moves the clock on by the least time between two paints.
    void Paso() { now += TFrmInfoP50::kIntervaloPintadoMs; }
    qint64 now = 1000000;
    std::unique_ptr<TFrmInfoP50> form;
};

// Counts the events of its own type it receives.
class Receptor : public QObject {
public:
    static inline const QEvent::Type kTipo = QEvent::Type(QEvent::registerEventType());
    int recibidos = 0;
    bool event(QEvent* e) override {
        if (e->type() != kTipo) return QObject::event(e);
        ++recibidos;
        return true;
    }
};

// Records what each watched widget showed the last time it was painted.
class Pintados : public QObject {
public:
    QMap<QObject*, QString> texto;
    QMap<QObject*, int> color;
    QMap<QObject*, bool> habilitado;
    void Vigilar(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        if (auto* l = qobject_cast<QLabel*>(o)) texto[o] = l->text();
        if (auto* g = qobject_cast<TGauge*>(o)) color[o] = g->ForeColor();
        if (auto* w = qobject_cast<QWidget*>(o)) habilitado[o] = w->isEnabled();
        return false;
    }
};

// A left click queued on the window at the centre of w, as the window
// system delivers it: a press and a release.
void ClickEnCola(QWidget* w) {
    QWindow* ventana = w->window()->windowHandle();
    ASSERT_NE(ventana, nullptr);
    const QPointF p = w->mapTo(w->window(), w->rect().center());
    const QPointF g = w->mapToGlobal(w->rect().center());
    QCoreApplication::postEvent(ventana, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(ventana, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

TEST_F(FrmInfoP50Test, GaugeRunsFromGreenThroughYellowToRed) {
    struct Case {
        int items;
        // The colour step is 510 divided by the items. With 4 it is 127.5: red rises to 127 and
        // 255, then green falls to 127 and 0. With 3 it is 170: one item raises red to 170, then
        // green falls to 85 and 0. With 1 there is no first half, so green drops to 0 while red is
        // still 0, giving black.
        std::vector<int> colours;  // after each item, $00BBGGRR
    } cases[] = {
        {4, {0x00FF7F, 0x00FFFF, 0x007FFF, 0x0000FF}},
        {3, {0x00FFAA, 0x0055AA, 0x0000AA}},  // red stops at 170: the first half is one item
        {1, {0x000000}},
        {2, {0x00FFFF, 0x0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The same form is used for each case, so Inicializar must also undo the blue that
        // Finalizar left on the gauge.
        form->Inicializar(c.items, true);
        EXPECT_EQ(form->GBarraDeAvance->ForeColor(), 0x00FF00);
        EXPECT_EQ(form->GBarraDeAvance->MaxValue(), c.items);
        for (size_t i = 0; i < c.colours.size(); ++i) {
            form->EmpleadoActual(double(i + 1), "Adjuntando......");
            form->EmpleadoActualTerminado();
            EXPECT_EQ(form->GBarraDeAvance->ForeColor(), c.colours[i]) << "item " << i + 1;
            EXPECT_EQ(form->GBarraDeAvance->Progress(), int(i + 1));
        }
        form->Finalizar();
        EXPECT_EQ(form->GBarraDeAvance->ForeColor(), TFrmInfoP50::clBlue);
    }
    // The last case had 2 items, so the step is 510 / 2 = 255. Finalizar leaves it unchanged.
    EXPECT_EQ(form->PasosDeColor(), 255.0);
}

TEST_F(FrmInfoP50Test, RunWithoutItemsDividesNothing) {
    form->Inicializar(0, true);
    // With no items the step is 0 instead of a division by zero, so finishing an item leaves the
    // gauge pure green.
    EXPECT_EQ(form->PasosDeColor(), 0.0);
    EXPECT_EQ(form->LItemActual->text(), "0 de 0");
    form->ItemActualTerminado();
    EXPECT_EQ(form->ColorRojo(), 0.0);
    EXPECT_EQ(form->ColorVerde(), 255.0);
    EXPECT_EQ(form->GBarraDeAvance->ForeColor(), 0x00FF00);
    form->Finalizar();
    EXPECT_EQ(form->LMensajeDelProceso->text(), "PROCESO TERMINADO");
}

TEST_F(FrmInfoP50Test, InitialisationResetsTheRun) {
    form->Inicializar(5, true);
    // The first run leaves an error, an error count and a final message behind, so the checks
    // below show that the second Inicializar clears them.
    form->UltimoError("falla");
    form->Finalizar();
    form->Inicializar(3, true);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->LItemActual->text(), "0 de 3");
    EXPECT_EQ(form->LNumeroDeErroresProducidos->text(), "0");
    EXPECT_EQ(form->LUltimoError->text(), "");
    // The starting text has two digits in each part, unlike the unpadded times written after an
    // item, such as "1m:5s:30ms".
    EXPECT_EQ(form->LUltimoTiempo->text(), "00m:00s:00ms");
    EXPECT_EQ(form->LTiempoTranscurrido->text(), "0h:00m:00s");
    EXPECT_FALSE(form->BSalir->isEnabled());
    EXPECT_TRUE(form->BDetenerProceso->isEnabled());
    EXPECT_TRUE(form->ContinuarProceso());
    EXPECT_EQ(form->LMensajeDelProceso->text(), "");
}

TEST_F(FrmInfoP50Test, CountersAndItemTexts) {
    form->Inicializar(10, true);
    // Labels are repainted only once the interval has passed, so the clock moves on before each
    // item whose text is checked.
    Paso();
    form->NombreItemActual("uno");
    EXPECT_EQ(form->LNombreItemActual->text(), "uno");
    EXPECT_EQ(form->LItemActual->text(), "1 de 10");
    Paso();
    form->NombreItemActual("dos");
    EXPECT_EQ(form->LItemActual->text(), "2 de 10");
    Paso();
    form->NombreItemActual("siete", 7);
    EXPECT_EQ(form->LItemActual->text(), "7 de 10");
    Paso();
    // The number is rounded, so 79.6 becomes 80. Without a position the counter goes on from the
    // last one given, 7, to 8.
    form->EmpleadoActual(79.6, "ANA");
    EXPECT_EQ(form->LNombreItemActual->text(), "80   ANA");
    EXPECT_EQ(form->LItemActual->text(), "8 de 10");
    Paso();
    // An explicit position replaces the counter, even with a lower value.
    form->EmpleadoActual(1001, "Adjuntando......", 3);
    EXPECT_EQ(form->LNombreItemActual->text(), "1001   Adjuntando......");
    EXPECT_EQ(form->LItemActual->text(), "3 de 10");
    // The gauge takes its own explicit value and does not follow the counter, which stays at 3.
    form->EmpleadoActualTerminado(6);
    EXPECT_EQ(form->GBarraDeAvance->Progress(), 6);
}

TEST_F(FrmInfoP50Test, ItemAndRunTimes) {
    form->Inicializar(3, true);
    form->NombreItemActual("a");
    // 65030 ms is 1 minute, 5 seconds and 30 ms. The run time shows whole seconds only, so the 30
    // ms are dropped there.
    now += 65030;
    form->ItemActualTerminado();
    EXPECT_EQ(form->LUltimoTiempo->text(), "1m:5s:30ms");
    EXPECT_EQ(form->LTiempoTranscurrido->text(), "0h:01m:05s");
    form->NombreItemActual("b");
    // The item takes 2 hours and 7 seconds, but the item time has no hours part and shows
    // 0m:7s:0ms. The run total is 65.03 + 7207 s, or 2h:01m:12s.
    now += (2 * 3600 + 7) * 1000;
    form->ItemActualTerminado();
    EXPECT_EQ(form->LUltimoTiempo->text(), "0m:7s:0ms");
    EXPECT_EQ(form->LTiempoTranscurrido->text(), "2h:01m:12s");
    // Time spent after the last item still counts: Finalizar reads the clock again and adds this
    // minute.
    now += 60 * 1000;
    form->Finalizar();
    EXPECT_EQ(form->LTiempoTranscurrido->text(), "2h:02m:12s");
    EXPECT_EQ(TFrmInfoP50::FormatUltimoTiempo(3600000 + 1), "0m:0s:1ms");
}

// Items quicker than the paint interval change the labels only when painting
// is due again; the end of the run shows the last item and its times.
TEST_F(FrmInfoP50Test, QuickItemsReachTheLabelsOnlyWhenTheyRepaint) {
    form->Inicializar(100, true);
    Paso();
    form->EmpleadoActual(1, "Adjuntando......");
    form->EmpleadoActualTerminado();
    EXPECT_EQ(form->LItemActual->text(), "1 de 100");
    // These four items take 7 ms each, 28 ms in all, which is less than the paint interval, so the
    // labels stay on item 1.
    for (int i = 2; i <= 5; ++i) {
        now += 3;
        form->EmpleadoActual(i, "Adjuntando......");
        now += 4;
        form->EmpleadoActualTerminado();
    }
    EXPECT_EQ(form->LItemActual->text(), "1 de 100");
    EXPECT_EQ(form->LNombreItemActual->text(), "1   Adjuntando......");
    EXPECT_EQ(form->GBarraDeAvance->Progress(), 5);  // the gauge follows every item
    now += TFrmInfoP50::kIntervaloPintadoMs;
    form->EmpleadoActual(6, "Adjuntando......");
    EXPECT_EQ(form->LItemActual->text(), "6 de 100");
    // Only 25 ms pass after the last repaint. Finalizar writes the pending texts, so the final
    // item and its time are shown in any case.
    now += 25;
    form->EmpleadoActualTerminado();
    form->Finalizar();
    EXPECT_EQ(form->LNombreItemActual->text(), "6   Adjuntando......");
    EXPECT_EQ(form->LUltimoTiempo->text(), "0m:0s:25ms");
    EXPECT_EQ(form->LTiempoTranscurrido->text(), "0h:00m:00s");
}

TEST_F(FrmInfoP50Test, ErrorsNameTheCurrentItemAndCount) {
    form->Inicializar(2, true);
    form->NombreItemActual("T");
    form->UltimoError("M");
    EXPECT_EQ(form->LUltimoError->text(), "T: M");
    EXPECT_EQ(form->LNumeroDeErroresProducidos->text(), "1");
    form->UltimoError("N");
    EXPECT_EQ(form->NumeroDeErroresProducidos(), 2);
    // An empty message clears the text but is not counted as an error.
    form->UltimoError("");
    EXPECT_EQ(form->LUltimoError->text(), "");
    EXPECT_EQ(form->NumeroDeErroresProducidos(), 2);
}

TEST_F(FrmInfoP50Test, StopSilencesMessagesAndFinishEnablesExit) {
    form->Inicializar(2, true);
    form->MensajeDelProceso("Verificando archivos adjuntos en Sistema.....");
    EXPECT_EQ(form->LMensajeDelProceso->text(), "Verificando archivos adjuntos en Sistema.....");
    // Stopping only clears the flag that ContinuarProceso() returns; the run's own loop has to ask
    // for it. From here on the stop message stays, even against the final text of Finalizar.
    form->BDetenerProceso->click();
    EXPECT_FALSE(form->ContinuarProceso());
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
    form->MensajeDelProceso("otro");
    form->Finalizar();
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
    EXPECT_TRUE(form->BSalir->isEnabled());
    EXPECT_FALSE(form->BDetenerProceso->isEnabled());
    // The exit button reacts only once Finalizar has enabled it; a click on a disabled button does
    // nothing.
    form->BSalir->click();
    EXPECT_FALSE(form->isVisible());
}

// However quick the items, what was posted while one ran is delivered when
// the next one starts.
TEST_F(FrmInfoP50Test, PendingEventsAreDeliveredAtEveryItem) {
    Receptor receptor;
    form->Inicializar(200, true);
    for (int i = 1; i <= 200; ++i) {
        form->EmpleadoActual(i, "Adjuntando......");
        ASSERT_EQ(receptor.recibidos, i - 1) << "item " << i;
        QCoreApplication::postEvent(&receptor, new QEvent(Receptor::kTipo));
        form->EmpleadoActualTerminado();
    }
    form->Finalizar();
}

// Timers and the window system's input need a round of the event loop: one
// runs during the run once a little time has passed.
TEST_F(FrmInfoP50Test, TimersRunDuringARun) {
    form->Inicializar(3, true);
    bool disparado = false;
    QTimer t;
    t.setSingleShot(true);
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] { disparado = true; });
    t.start();
    form->EmpleadoActual(1, "Adjuntando......");
    form->EmpleadoActualTerminado();
    now += TFrmInfoP50::kIntervaloEventosMs;
    form->EmpleadoActual(2, "Adjuntando......");
    EXPECT_TRUE(disparado);
    form->EmpleadoActualTerminado();
    form->Finalizar();
}

TEST_F(FrmInfoP50Test, StopButtonAnswersAClickDuringTheRun) {
    form->Inicializar(5, true);
    form->MensajeDelProceso("Verificando archivos adjuntos en Sistema.....");
    for (int i = 1; i <= 5; ++i) {
        form->EmpleadoActual(i, "Adjuntando......");
        EXPECT_EQ(form->ContinuarProceso(), i <= 3) << "item " << i;
        if (i == 3) ClickEnCola(form->BDetenerProceso);
        form->MensajeDelProceso("otro");
        form->EmpleadoActualTerminado();
    }
    form->Finalizar();
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
}

// The owner closes the window right after the end of the run: the last item,
// the end message, the blue gauge and the exit button are on screen by then.
TEST_F(FrmInfoP50Test, EndOfTheRunIsPaintedBeforeTheWindowCloses) {
    Pintados pintados;
    for (QWidget* w : std::initializer_list<QWidget*>{form->LItemActual, form->LMensajeDelProceso, form->LUltimoTiempo,
                                                      form->GBarraDeAvance, form->BSalir})
        pintados.Vigilar(w);
    form->Inicializar(3, true);
    EXPECT_EQ(pintados.texto.value(form->LItemActual), "0 de 3");
    for (int i = 1; i <= 3; ++i) {
        form->EmpleadoActual(i, "Adjuntando......");
        now += 2;
        form->EmpleadoActualTerminado();
    }
    form->Finalizar();
    EXPECT_EQ(pintados.texto.value(form->LItemActual), "3 de 3");
    EXPECT_EQ(pintados.texto.value(form->LUltimoTiempo), "0m:0s:2ms");
    EXPECT_EQ(pintados.texto.value(form->LMensajeDelProceso), "PROCESO TERMINADO");
    EXPECT_EQ(pintados.color.value(form->GBarraDeAvance), TFrmInfoP50::clBlue);
    EXPECT_TRUE(pintados.habilitado.value(form->BSalir));
    form->Close();
}

// Another window of the program: a button that counts its clicks and a
// field that takes typed text.
struct OtraVentana {
    QWidget ventana;
    QToolButton* boton = new QToolButton(&ventana);
    QLineEdit* campo = new QLineEdit(&ventana);
    int clics = 0;
    OtraVentana() {
        auto* l = new QVBoxLayout(&ventana);
        l->addWidget(boton);
        l->addWidget(campo);
        boton->setText("...");
        QObject::connect(boton, &QToolButton::clicked, [this] { ++clics; });
        ventana.setGeometry(20, 20, 200, 100);
        WindowInput::Ventana(boton);
        ventana.activateWindow();
        campo->setFocus();
    }
};

// The owner's loop handles events at every item: while the run lasts, what
// a person does on the other windows of the program would start their work
// again under the loop. Only the progress window takes input then.
TEST_F(FrmInfoP50Test, OnlyTheProgressWindowTakesInputDuringTheRun) {
    OtraVentana otra;
    form->Inicializar(3, true);
    form->MensajeDelProceso("Verificando archivos adjuntos en Sistema.....");
    form->EmpleadoActual(1, "Adjuntando......");
    form->EmpleadoActualTerminado();
    WindowInput::Clic(otra.boton);
    WindowInput::Escribir(otra.campo, "12");
    now += TFrmInfoP50::kIntervaloEventosMs;
    form->EmpleadoActual(2, "Adjuntando......");
    EXPECT_EQ(otra.clics, 0);
    EXPECT_EQ(otra.campo->text(), "");
    EXPECT_TRUE(form->ContinuarProceso());
    WindowInput::Clic(form->BDetenerProceso);
    EXPECT_FALSE(form->ContinuarProceso());
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
    form->EmpleadoActualTerminado();
    form->EmpleadoActual(3, "Adjuntando......");
    form->EmpleadoActualTerminado();
    form->Finalizar();
    // Closed at the end of the run, the window leaves the others free.
    WindowInput::Clic(form->BSalir);
    EXPECT_FALSE(form->isVisible());
    WindowInput::Clic(otra.boton);
    EXPECT_EQ(otra.clics, 1);
}

// The window system's close (the title bar's button, Alt+F4) during a run
// would take the window away under the owner's loop: it stops the process
// messages, as the stop button does, and the window stays until the end of
// the run; after it, the close is the exit button.
TEST_F(FrmInfoP50Test, WindowCloseDuringTheRunStopsTheMessagesAndKeepsTheWindow) {
    form->Inicializar(2, true);
    form->MensajeDelProceso("Verificando archivos adjuntos en Sistema.....");
    form->EmpleadoActual(1, "Adjuntando......");
    ASSERT_TRUE(form->isVisible());
    form->windowHandle()->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ContinuarProceso());
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
    form->EmpleadoActualTerminado();
    form->EmpleadoActual(2, "Adjuntando......");
    form->MensajeDelProceso("otro");
    form->EmpleadoActualTerminado();
    EXPECT_EQ(form->LMensajeDelProceso->text(), "DETENIENDO EL PROCESO...");
    form->Finalizar();
    EXPECT_TRUE(form->isVisible());
    form->windowHandle()->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrmInfoP50Test, DetailsToggleHidesThePanelsAndShrinksTheForm) {
    form->Inicializar(1, true);
    ASSERT_TRUE(form->VerDetalles());
    // The sizes are taken while the details are open, because they serve as the reference both for
    // the shrunken form and for the restored one.
    const int alto = form->height();
    const int altoGrupo = form->GBTiempos->height();
    const int panel = form->PSuperior->height();
    const int panel1 = form->PSuperior1->height();
    form->SBVerDetalles->click();
    EXPECT_FALSE(form->VerDetalles());
    EXPECT_FALSE(form->PSuperior->isVisible());
    EXPECT_FALSE(form->PSuperior1->isVisible());
    // The form loses the height of both panels, but the group box loses only that of PSuperior1.
    EXPECT_EQ(form->height(), alto - panel - panel1);
    EXPECT_EQ(form->GBTiempos->height(), altoGrupo - panel1);
    form->SBVerDetalles->click();
    EXPECT_TRUE(form->PSuperior->isVisible());
    EXPECT_EQ(form->height(), alto);
    EXPECT_EQ(form->GBTiempos->height(), altoGrupo);
}

TEST_F(FrmInfoP50Test, CaptionsOfTheWindow) {
    EXPECT_EQ(form->Caption(), "Información del Proceso");
    EXPECT_EQ(form->GBTiempos->title(), " Estadísticas ");
    EXPECT_EQ(form->BDetenerProceso->text(), "Detener Proceso");
    // The ampersand marks the keyboard shortcut letter and is part of the text that Qt returns.
    EXPECT_EQ(form->BSalir->text(), "&Salir");
    EXPECT_EQ(form->SBVerDetalles->text(), "&Ver Detalles");
    EXPECT_EQ(form->LErrores->text(), "Número de errores producidos:");
}

}  // namespace
