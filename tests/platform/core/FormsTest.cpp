#include "Application.h"
#include "Dialogs.h"
#include "Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TFrmPrueba : public TForm {
public:
    VESTREL_COMPONENT(TFrmPrueba)
    using TForm::TForm;
    ~TFrmPrueba() override { DoDestroy(); }

    TCloseAction closeAction = TCloseAction::caHide;
    int closes = 0;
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

    other->show();
    other->Close();
    EXPECT_FALSE(Application.Terminated);
    EXPECT_FALSE(other->isVisible());

    main->show();
    main->Close();
    EXPECT_TRUE(Application.Terminated);
    EXPECT_EQ(main->closes, 1);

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
    QPointer<TFrmPrueba> watch(f);
    f->Close();
    EXPECT_FALSE(f->isVisible());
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
    EXPECT_EQ(owner->FindComponent(QStringLiteral("frmhija")), owned);
    delete owner;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Application.ComponentCount(), 0);
}

TEST_F(FormsTest, ShowModalHeadlessRecordsTheFormAndReturnsTheAnswer) {
    new TFrmPrueba();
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
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_FALSE(f.Modal());
}

TEST_F(FormsTest, InteractiveModalLoopEndsWhenModalResultIsSet) {
    new TFrmPrueba();
    TFrmPrueba f;
    QTimer::singleShot(30, &f, [&] { f.ModalResult = mrYes; });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &f, [&] { f.ModalResult = mrAbort; });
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

TEST_F(FormsTest, SizeLimitsAndHandle) {
    TFrmPrueba f;
    f.SetMaxHeight(300);
    f.SetMaxWidth(400);
    EXPECT_EQ(f.maximumHeight(), 300);
    EXPECT_EQ(f.maximumWidth(), 400);
    f.SetMaxHeight(0);
    EXPECT_EQ(f.maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_NE(f.Handle(), 0u);
    EXPECT_EQ(f.Handle(), quintptr(f.winId()));
}

}  // namespace
