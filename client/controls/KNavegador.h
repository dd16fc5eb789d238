#pragma once
// The dataset navigator: a row of twelve buttons (first, prior, next, last,
// insert, delete, edit, post, cancel, refresh, apply updates, cancel updates)
// that move through and edit the dataset of a data source. The buttons are
// enabled from the dataset's state; delete asks for confirmation unless
// ConfirmDelete is off. TKNavegador is the kit's navigator: Spanish hints and
// the kit's glyphs.
#include "core/Component.h"
#include <QPixmap>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class TDataSource;
class TDataSet;
class TDBNavigator;

enum TNavigateBtn : int {
    nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
    nbApplyUpdates, nbCancelUpdates
};
constexpr int kNavButtonCount = 12;
using TNavButtonSet = unsigned;  // bit (1u << TNavigateBtn)
constexpr TNavButtonSet kAllNavButtons = (1u << kNavButtonCount) - 1;
constexpr TNavButtonSet NavButtons(std::initializer_list<TNavigateBtn> l) {
    TNavButtonSet s = 0;
    for (TNavigateBtn b : l) s |= 1u << b;
    return s;
}

using TNavClick = std::function<void(TDBNavigator* Sender, TNavigateBtn Button)>;

// One button of a navigator; its class name is "TNavButton".
class TNavButton : public QToolButton, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TNavButton)
    TNavButton(TDBNavigator* navigator, TNavigateBtn index);

    TNavigateBtn Index() const { return FIndex; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& h) { setToolTip(h); }
    // The glyph bitmap: NumGlyphs glyphs side by side, the first shown while
    // enabled, the second while disabled.
    const QPixmap& Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& bitmap);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int n);
    bool HasGlyph() const { return !FGlyph.isNull(); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v) { setEnabled(v); }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void UpdateIcon();
    TNavigateBtn FIndex;
    QPixmap FGlyph;
    int FNumGlyphs = 1;
};

class TDBNavigator : public QWidget, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TDBNavigator)
    explicit TDBNavigator(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ds);
    TDataSource* PublishedDataSource() const override { return DataSource(); }

    TNavButton* Buttons(TNavigateBtn b) const { return FButtons[size_t(b)]; }
    TNavButton* Buttons(int i) const { return FButtons.at(size_t(i)); }

    TNavButtonSet VisibleButtons() const { return FVisible; }
    void SetVisibleButtons(TNavButtonSet s);

    // The hint list: line i is the hint of button i; a missing or empty line
    // gives that button the platform's default hint.
    const QStringList& Hints() const { return FHints; }
    void SetHints(const QStringList& hints);

    bool ConfirmDelete = true;
    TNavClick BeforeAction;
    TNavClick OnClick;

    // Runs the action of a button, as a click does.
    virtual void BtnClick(TNavigateBtn index);
    // Enables the buttons from the dataset's state.
    void UpdateButtons();

    // The platform's own hints, in button order.
    static QStringList DefaultHints();

    // Flat buttons: no frame until the mouse is over one.
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);

    // What a layout gives the navigator: the visible buttons side by side,
    // each 24 by 18 at least (more when its glyph needs it).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void HintsChanged();
    void LayoutButtons();

private:
    class TNavDataLink;
    std::unique_ptr<TNavDataLink> FDataLink;
    std::array<TNavButton*, kNavButtonCount> FButtons{};
    TNavButtonSet FVisible = kAllNavButtons;
    QStringList FHints;
    bool FFlat = false;
};

class TKNavegador : public TDBNavigator {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKNavegador)
    explicit TKNavegador(TComponent* owner = nullptr, QWidget* parent = nullptr);

    // The word that names button i's glyph ("PRIMERO" ...) and its hint.
    static QString GlyphWord(int index);
    static QString KitHint(int index);
};
