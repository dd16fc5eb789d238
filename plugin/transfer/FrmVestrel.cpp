#include "FrmVestrel.h"

#include "Session.h"
#include "KNotas.h"
#include <QEvent>

TFrmVestrel* FrmVestrel = nullptr;

TFrmVestrel::TFrmVestrel(TComponent* owner) : TFrmFormaProcesos(owner) {
    Name = QStringLiteral("FrmVestrel");
    SetCaption(QStringLiteral("Transferencia de Archivos Gestion Documental"));
    NotasCorvane->TituloForma = Caption();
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

void TFrmVestrel::FormaProcesosFormCreate() {
    TFrmFormaProcesos::FormCreate(this);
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
        handled = TFrmFormaProcesos::event(e);
    });
    return handled;
}

bool TFrmVestrel::eventFilter(QObject* watched, QEvent* e) {
    Application.Run([&] {
        if (watched == parentWidget() && e->type() == QEvent::Resize) FillParent();
    });
    return false;
}
