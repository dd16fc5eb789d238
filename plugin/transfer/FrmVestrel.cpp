#include "FrmVestrel.h"

#include "Session.h"
#include <QEvent>

TFrmVestrel* FrmVestrel = nullptr;

TFrmVestrel::TFrmVestrel(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("FrmVestrel");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Qt sends no show event from inside a constructor: run the show handler
    // here. A failing session start is reported; creation goes on.
    Application.Run([&] { FormCreate(this); });
}

TFrmVestrel::~TFrmVestrel() {
    DoDestroy();
}

void TFrmVestrel::FormCreate(TComponent* Sender) {
    (void)Sender;
    gStPrograma = QStringLiteral("KVestrel");
    FormaProcesosFormCreate();
}

void TFrmVestrel::CambiarAltura(int Alto) {
    SetMaxHeight(Alto - 18);
}

void TFrmVestrel::CambiarTamano(int Alto, int Ancho) {
    SetMaxHeight(Alto - 18);
    SetMaxWidth(Ancho - 2);
}

// Aligned to the client area of whatever widget the form is placed in.
void TFrmVestrel::FillParent() {
    if (QWidget* p = parentWidget()) setGeometry(p->rect());
}

bool TFrmVestrel::event(QEvent* e) {
    bool handled = false;
    Application.Run([&] {
        if (e->type() == QEvent::ParentAboutToChange) {
            if (QWidget* p = parentWidget()) p->removeEventFilter(this);
        } else if (e->type() == QEvent::ParentChange) {
            if (QWidget* p = parentWidget()) {
                p->installEventFilter(this);
                FillParent();
            }
        }
        handled = TForm::event(e);
    });
    return handled;
}

bool TFrmVestrel::eventFilter(QObject* watched, QEvent* e) {
    Application.Run([&] {
        if (watched == parentWidget() && e->type() == QEvent::Resize) FillParent();
    });
    return false;
}
