#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TFrmPrueba : public TForm {
public:
    VESTREL_COMPONENT(TFrmPrueba)
    using TForm::TForm;
    // DoDestroy has to be called here, while the object is still a TFrmPrueba. From the base
    // destructor a virtual call would no longer reach the FormDestroy override below.
    ~TFrmPrueba() override { DoDestroy(); }

    TCloseAction closeAction = TCloseAction::caHide;
    int closes = 0;
    // The counter lives outside the form because it is read after the form is gone. Null means
    // nothing is counted.
    int* destroyed = nullptr;

protected:
    void FormClose(TCloseAction& action) override {
        ++closes;
        action = closeAction;
    }
    void FormDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { Application.Reset(); }
    void TearDown() override { Application.Reset(); }
};

TEST_F(FormsTest, FirstFormBecomesMainFormAndClosingItEndsTheApplication) {
    auto* main = new TFrmPrueba();
    auto* other = new TFrmPrueba();
    EXPECT_EQ(Application.MainForm, main);
    EXPECT_EQ(main->Owner(), &Application);

    // The secondary form is closed first. Once the main form has closed, Terminated is already
    // true and this half would prove nothing.
    other->show();
    other->Close();
    EXPECT_FALSE(Application.Terminated);
    EXPECT_FALSE(other->isVisible());

    main->show();
    main->Close();
    EXPECT_TRUE(Application.Terminated);
    EXPECT_EQ(main->closes, 1);

    // With caHide the closed form still exists, so the test deletes it, and that must also clear
    // the MainForm pointer.
    delete main;
    EXPECT_EQ(Application.MainForm, nullptr);
}

TEST_F(FormsTest, CloseHandlerDecidesWhatCloseDoes) {
    new TFrmPrueba();  // the main form, left alone
    auto* f = new TFrmPrueba();
    f->show();
    f->closeAction = TCloseAction::caNone;
    f->Close();
    EXPECT_TRUE(f->isVisible());

    f->closeAction = TCloseAction::caFree;
    // A QPointer turns null when its object dies, so the deletion can be observed without touching
    // f afterwards.
    QPointer<TFrmPrueba> watch(f);
    f->Close();
    EXPECT_FALSE(f->isVisible());
    // caFree hides the form at once but leaves the deletion to a posted event. No event loop runs
    // here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(FormsTest, WindowCloseGoesThroughTheCloseHandler) {
    new TFrmPrueba();
    auto* f = new TFrmPrueba();
    f->show();
    f->closeAction = TCloseAction::caNone;
    f->close();  // the window system's close request
    EXPECT_EQ(f->closes, 1);
    EXPECT_TRUE(f->isVisible());
    f->closeAction = TCloseAction::caHide;
    f->close();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(FormsTest, DestroyRunsFormDestroyOnceAndOwnerFreesOwnedForms) {
    int destroyed = 0;
    auto* owner = new TFrmPrueba();
    auto* owned = new TFrmPrueba(owner);
    owned->destroyed = &destroyed;
    owned->Name = QStringLiteral("FrmHija");
    // Component names match without regard to case: "frmhija" finds "FrmHija".
    EXPECT_EQ(owner->FindComponent(QStringLiteral("frmhija")), owned);
    delete owner;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Application.ComponentCount(), 0);
}

TEST_F(FormsTest, ShowModalHeadlessRecordsTheFormAndReturnsTheAnswer) {
    new TFrmPrueba();
    // The responder is never handed to the form; its being alive is enough for ShowModal to turn
    // to it.
    TRecordingResponder r;
    TFrmPrueba f;
    f.SetCaption(QStringLiteral("Captura"));
    bool visibleWhileAsked = false;
    r.OnRequest = [&](const TDialogRequest& req) { visibleWhileAsked = req.form->isVisible(); };
    r.Push(mrOk);
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_TRUE(visibleWhileAsked);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.closes, 1);
    ASSERT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::ModalForm);
    EXPECT_EQ(r.Requests()[0].formClass, QStringLiteral("TFrmPrueba"));
    EXPECT_EQ(r.Requests()[0].caption, QStringLiteral("Captura"));
}

TEST_F(FormsTest, ModalResultSetByTheFormWinsOverTheAnswer) {
    new TFrmPrueba();
    TRecordingResponder r;
    TFrmPrueba f;
    // The responder presses the form's cancel button.
    r.OnRequest = [&](const TDialogRequest& req) { static_cast<TForm*>(req.form)->Close(); };
    r.Push(mrOk);
    // Close on a modal form sets mrCancel while the request is still being answered, so the pushed
    // mrOk is not used.
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_FALSE(f.Modal());
}

TEST_F(FormsTest, InteractiveModalLoopEndsWhenModalResultIsSet) {
    new TFrmPrueba();
    TFrmPrueba f;
    // The timer is started before ShowModal, which does not return until the loop ends.
    QTimer::singleShot(30, &f, [&] { f.ModalResult = mrYes; });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &f, [&] { f.ModalResult = mrAbort; });
    // If the first timer failed to end the loop, this one would after five seconds, and the test
    // would fail on mrAbort instead of hanging.
    guard.start(5000);
    EXPECT_EQ(f.ShowModal(), mrYes);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.closes, 1);
}

TEST_F(FormsTest, InteractiveModalLoopClosedByWindowIsCancel) {
    new TFrmPrueba();
    TFrmPrueba f;
    QTimer::singleShot(30, &f, [&] { f.close(); });
    EXPECT_EQ(f.ShowModal(), mrCancel);
}

// A modal form opens centred where its Position says; a form that is not on
// screen hands the centring on to the main form, then to the screen.
TEST_F(FormsTest, ModalFormOpensWherePositionSays) {
    auto* main = new TFrmPrueba();
    main->setGeometry(20, 30, 300, 200);
    main->show();
    TFrmPrueba propietario;
    // The client areas of the two windows centre on (169, 129) and (529, 359), far enough apart
    // that the tolerance of 4 cannot confuse them.
    propietario.setGeometry(380, 260, 300, 200);
    propietario.show();
    // Never shown, so as an owner it stands for a form that is not on screen.
    TFrmPrueba oculto;
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint disenada(5, 7);

    struct Case {
        TPosition position;
        TForm* owner;
        QPoint centre;  // null: the designed top-left stays
    } cases[] = {
        {poScreenCenter, &propietario, pantalla.center()},
        {poDesktopCenter, nullptr, QGuiApplication::primaryScreen()->virtualGeometry().center()},
        {poMainFormCenter, &propietario, main->frameGeometry().center()},
        {poOwnerFormCenter, &propietario, propietario.frameGeometry().center()},
        {poOwnerFormCenter, nullptr, main->frameGeometry().center()},
        {poOwnerFormCenter, &oculto, main->frameGeometry().center()},
        {poDesigned, &propietario, QPoint()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        // The cast gives both branches of the conditional a common type, as Application is a
        // component but not a form.
        TFrmPrueba f(c.owner ? static_cast<TComponent*>(c.owner) : &Application);
        f.Position = c.position;
        f.setGeometry(QRect(disenada, QSize(120, 80)));
        TRecordingResponder r;
        QRect visto, cliente;
        r.OnRequest = [&](const TDialogRequest& req) {
            visto = req.form->frameGeometry();
            cliente = req.form->geometry();
        };
        f.ShowModal();
        // A null point doubles as the mark for "not centred", so no case can expect a centre of
        // exactly (0, 0).
        if (c.centre.isNull()) {
            EXPECT_EQ(cliente.topLeft(), disenada);
        } else {
            // The window frame is only known once the form was first shown.
            EXPECT_LE((visto.center() - c.centre).manhattanLength(), 4) << visto.center().x() << "," << visto.center().y();
        }
        EXPECT_EQ(cliente.size(), QSize(120, 80));
    }
    // Centred on a window near the edge, the form stays on the screen.
    propietario.move(pantalla.right() - 50, pantalla.bottom() - 50);
    // The owner is 300 wide and starts 50 pixels before the right edge, so its centre lies about
    // 99 pixels past it. A form 120 wide centred there would be wholly off screen unless it is
    // pulled back.
    TFrmPrueba f(&propietario);
    f.Position = poOwnerFormCenter;
    f.resize(120, 80);
    TRecordingResponder r;
    QRect visto;
    r.OnRequest = [&](const TDialogRequest& req) { visto = req.form->frameGeometry(); };
    f.ShowModal();
    EXPECT_TRUE(pantalla.adjusted(-4, -4, 4, 4).contains(visto)) << visto.x() << "," << visto.y();
}

// A form given no place of its own opens over the main window, not where the
// window manager drops it; whatever its place, it opens inside the screen.
TEST_F(FormsTest, FormWithoutAPlaceOpensOverTheMainWindowAndInsideTheScreen) {
    auto* main = new TFrmPrueba();
    main->setGeometry(200, 150, 300, 200);
    main->show();
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    for (TPosition p : {poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly}) {
        SCOPED_TRACE(int(p));
        TFrmPrueba f;
        f.Position = p;
        f.resize(120, 80);
        TRecordingResponder r;
        QRect visto;
        r.OnRequest = [&](const TDialogRequest& req) { visto = req.form->frameGeometry(); };
        f.ShowModal();
        EXPECT_LE((visto.center() - main->frameGeometry().center()).manhattanLength(), 4)
            << visto.x() << "," << visto.y();
    }

    struct Case {
        const char* nombre;
        TPosition position;
        QRect geometria;  // as designed
    } cases[] = {
        {"designed past the bottom-right corner", poDesigned,
         QRect(pantalla.right() - 40, pantalla.bottom() - 30, 120, 80)},
        {"designed above and left of the screen", poDesigned, QRect(pantalla.left() - 60, pantalla.top() - 50, 120, 80)},
        {"larger than the screen", poScreenCenter, QRect(0, 0, pantalla.width() + 200, pantalla.height() + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        TFrmPrueba f;
        f.Position = c.position;
        f.setGeometry(c.geometria);
        TRecordingResponder r;
        QRect visto;
        r.OnRequest = [&](const TDialogRequest& req) { visto = req.form->frameGeometry(); };
        f.ShowModal();
        EXPECT_TRUE(pantalla.contains(visto)) << visto.x() << "," << visto.y() << " " << visto.width() << "x"
                                              << visto.height();
    }
}

TEST_F(FormsTest, SizeLimitsAndHandle) {
    TFrmPrueba f;
    f.SetMaxHeight(300);
    f.SetMaxWidth(400);
    EXPECT_EQ(f.maximumHeight(), 300);
    EXPECT_EQ(f.maximumWidth(), 400);
    // Zero means no limit, not a height of zero.
    f.SetMaxHeight(0);
    EXPECT_EQ(f.maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_NE(f.Handle(), 0u);
    EXPECT_EQ(f.Handle(), quintptr(f.winId()));
}

}  // namespace
