#pragma once
// The kit's notes button: opens the notes and alerts form for its form, or
// for one field of a dataset and that field's current value, and shows in
// its glyph whether notes exist ("NOTASB") or not ("NOTAS").
//
// With a DataSet assigned, the button hooks the dataset's AfterScroll and
// AfterPost: each hook runs the dataset's own handler first, then refreshes
// the glyph for the field's new value. Assigning another dataset (or none),
// or freeing the button, gives the dataset back the handlers it had; a hook
// that another handler has wrapped in the meantime stays in place but only
// forwards to the handler it wrapped. The dataset must outlive the button or
// be unassigned before it goes.
#include "core/Component.h"
#include "dataset/DB.h"

#include <QPixmap>
#include <QString>
#include <QToolButton>
#include <memory>

class IAppServer;
class SDCOMConnection;
class TFrmNotas;

class TKNotas : public QToolButton, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKNotas)
    explicit TKNotas(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TKNotas() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ds);
    TDataSet* PublishedDataSet() const override { return FDataSet; }
    QString TituloForma;
    QString Forma;
    QString Campo;
    QString Usuario;
    SDCOMConnection* Servidor = nullptr;
    // A server object the notes form uses instead of Servidor's (an in-process server).
    IAppServer* AppServer = nullptr;
    bool ShowHint = false;
    // The form's click handler, run at the start of a click.
    TNotifyEvent OnClick;

    const QPixmap& Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& bitmap);
    // Shows the glyph "NOTASB" (notes exist) or "NOTAS".
    void MostrarGlyph(bool hayNotas);
    // The resource name of the glyph shown by MostrarGlyph: "NOTAS" or "NOTASB".
    QString GlyphName() const { return FGlyphName; }
    // Whether notes of the form (belonging to no field) exist for the user,
    // or general notes of the form. Does not change the glyph.
    bool ExistenNotas() const;
    // What a press of the button runs: the form's handler, then the notes
    // form of the scope, then the glyph.
    virtual void Click();
    // The text of the current value of the field Campo of DataSet.
    QString TextoValorCampo() const;

private:
    struct THook;
    void Desenganchar();
    void Revisar(TDataSet* ds);
    // A notes form owned by the button's owner, kept in FrmNotas.
    std::unique_ptr<TFrmNotas> NuevaForma(TComponent* owner) const;

    QPixmap FGlyph;
    QString FGlyphName;
    TDataSet* FDataSet = nullptr;
    // The installation of the hooks on FDataSet: cleared when they are taken off.
    std::shared_ptr<TKNotas*> FEnganche;
};
