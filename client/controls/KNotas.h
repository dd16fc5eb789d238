#pragma once
// The kit's notes button, as the process form uses it: the program title,
// the session user, the form's name and the server connection. The notes
// form behind its click arrives with the notes themselves; until then the
// button only runs the form's click handler and answers that no notes exist.
#include "Component.h"

#include <QPixmap>
#include <QString>
#include <QToolButton>

class SDCOMConnection;

class TKNotas : public QToolButton, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKNotas)
    explicit TKNotas(TComponent* owner = nullptr, QWidget* parent = nullptr);

    QString TituloForma;
    QString Usuario;
    QString Forma;
    SDCOMConnection* Servidor = nullptr;
    bool ShowHint = false;
    // The form's click handler, run at the start of a click.
    TNotifyEvent OnClick;

    const QPixmap& Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& bitmap);
    // Whether notes exist for this form and user.
    virtual bool ExistenNotas() const { return false; }

private:
    QPixmap FGlyph;
};
