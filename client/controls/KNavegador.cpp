#include "controls/KNavegador.h"
#include "core/Application.h"
#include "dataset/DB.h"
#include "dataset/DBClient.h"
#include "core/Dialogs.h"
#include "resources/Glyphs.h"

#include <QEnterEvent>
#include <algorithm>
#include <QEvent>
#include <QIcon>
#include <QResizeEvent>

// Pending changes of a client dataset (apply and cancel updates).
static bool NavUpdatesPending(TDataSet* ds) {
    // Any other kind of dataset fails the cast and counts as having nothing pending, which keeps
    // the two update buttons disabled for it.
    auto* cds = dynamic_cast<TClientDataSet*>(ds);
    return cds && cds->ChangeCount() > 0;
}
static void NavApplyUpdates(TDataSet* ds) {
    // -1 sets no limit on the number of failing records, so one rejected row does not stop the
    // others from being tried.
    if (auto* cds = dynamic_cast<TClientDataSet*>(ds)) cds->ApplyUpdates(-1);
}
static void NavCancelUpdates(TDataSet* ds) {
    if (auto* cds = dynamic_cast<TClientDataSet*>(ds)) cds->CancelUpdates();
}

// ---- TNavButton -------------------------------------------------------------

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : QToolButton(navigator), TComponent(navigator), FIndex(index) {
    SetOwnerDeletes(false);  // the navigator's widget tree destroys it
    setObjectName(QStringLiteral("TNavButton%1").arg(int(index)));
    // A click leaves the keyboard focus in the control being edited.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TNavButton::SetGlyph(const QPixmap& bitmap) {
    FGlyph = bitmap;
    UpdateIcon();
}

void TNavButton::SetNumGlyphs(int n) {
    // Counts below 1 become 1. This setter and SetGlyph both rebuild the icon, so they can be
    // called in either order.
    FNumGlyphs = n < 1 ? 1 : n;
    UpdateIcon();
}

void TNavButton::UpdateIcon() {
    setIcon(GlyphIcon(FGlyph, FNumGlyphs));
    if (!FGlyph.isNull()) setIconSize(QSize(FGlyph.width() / FNumGlyphs, FGlyph.height()));
}

void TNavButton::enterEvent(QEnterEvent* e) {
    Application.Run([&] {
        QToolButton::enterEvent(e);
        if (OnMouseEnter) OnMouseEnter(this);
    });
}

void TNavButton::leaveEvent(QEvent* e) {
    Application.Run([&] {
        QToolButton::leaveEvent(e);
        if (OnMouseLeave) OnMouseLeave(this);
    });
}

// ---- TDBNavigator -----------------------------------------------------------

class TDBNavigator::TNavDataLink : public TDataLink {
public:
    // Runs in the navigator's initializer list, before its buttons exist, so it may only store the
    // pointer.
    explicit TNavDataLink(TDBNavigator* nav) : FNav(nav) {}

protected:
    void ActiveChanged() override { FNav->UpdateButtons(); }
    void DataSetChanged() override { FNav->UpdateButtons(); }
    void EditingChanged() override { FNav->UpdateButtons(); }
    void RecordChanged(TField*) override { FNav->UpdateButtons(); }

private:
    TDBNavigator* FNav;
};

QStringList TDBNavigator::DefaultHints() {
    return {QStringLiteral("First record"), QStringLiteral("Prior record"), QStringLiteral("Next record"),
            QStringLiteral("Last record"),  QStringLiteral("Insert record"), QStringLiteral("Delete record"),
            QStringLiteral("Edit record"),  QStringLiteral("Post edit"),     QStringLiteral("Cancel edit"),
            QStringLiteral("Refresh data"), QStringLiteral("Apply updates"), QStringLiteral("Cancel updates")};
}

TDBNavigator::TDBNavigator(TComponent* owner, QWidget* parent)
    : QWidget(parent), TComponent(owner), FDataLink(std::make_unique<TNavDataLink>(this)) {
    if (parent) SetOwnerDeletes(false);
    for (int i = 0; i < kNavButtonCount; ++i) {
        auto* b = new TNavButton(this, TNavigateBtn(i));
        FButtons[size_t(i)] = b;
        QObject::connect(b, &QToolButton::clicked, this, Guarded([this, i] { BtnClick(TNavigateBtn(i)); }));
    }
    HintsChanged();
    // As the platform's navigator: a fixed row of buttons, never stretched
    // or squeezed by a layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(24 * kNavButtonCount, 18);
    LayoutButtons();
}

TDBNavigator::~TDBNavigator() {
    // Detach from the data source before the buttons go.
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBNavigator::DataSource() const { return FDataLink->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* ds) {
    FDataLink->SetDataSource(ds);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet s) {
    FVisible = s & kAllNavButtons;
    for (int i = 0; i < kNavButtonCount; ++i) FButtons[size_t(i)]->setVisible(FVisible & (1u << i));
    LayoutButtons();
    updateGeometry();
}

void TDBNavigator::SetFlat(bool v) {
    FFlat = v;
    for (TNavButton* b : FButtons) b->setAutoRaise(v);
}

QSize TDBNavigator::sizeHint() const {
    int w = 0, h = 0;
    for (int i = 0; i < kNavButtonCount; ++i) {
        if (!(FVisible & (1u << i))) continue;
        // The button's own hint counts its glyph; the frame it draws around
        // it is left out, so that a 16-pixel glyph fits the 24 by 18 button.
        const QSize glyph = FButtons[size_t(i)]->icon().isNull() ? QSize() : FButtons[size_t(i)]->iconSize();
        w += std::max(24, glyph.width() + 4);
        h = std::max({h, 18, glyph.height() + 2});
    }
    return {w, h};
}

QSize TDBNavigator::minimumSizeHint() const { return sizeHint(); }

void TDBNavigator::SetHints(const QStringList& hints) {
    // A list equal to the defaults is stored as empty, which HintsChanged reads as "use the
    // defaults".
    FHints = hints == DefaultHints() ? QStringList() : hints;
    HintsChanged();
}

void TDBNavigator::HintsChanged() {
    const QStringList defaults = DefaultHints();
    for (int i = 0; i < kNavButtonCount; ++i) {
        // value() gives empty text past the end of the list, so a short list or a blank entry
        // falls back to the default hint of that button.
        const QString h = FHints.value(i);
        FButtons[size_t(i)]->SetHint(h.isEmpty() ? defaults.at(i) : h);
    }
}

void TDBNavigator::LayoutButtons() {
    int visible = 0;
    for (int i = 0; i < kNavButtonCount; ++i)
        if (FVisible & (1u << i)) ++visible;
    // Also avoids the division by zero below.
    if (visible == 0) return;
    // The visible buttons share the width; the remainder goes to the first ones.
    const int w = width() / visible, extra = width() % visible;
    int x = 0, n = 0;
    for (int i = 0; i < kNavButtonCount; ++i) {
        if (!(FVisible & (1u << i))) continue;
        const int bw = w + (n < extra ? 1 : 0);
        FButtons[size_t(i)]->setGeometry(x, 0, bw, height());
        x += bw;
        ++n;
    }
}

void TDBNavigator::resizeEvent(QResizeEvent* e) {
    Application.Run([&] {
        QWidget::resizeEvent(e);
        LayoutButtons();
    });
}

void TDBNavigator::changeEvent(QEvent* e) {
    Application.Run([&] {
        QWidget::changeEvent(e);
        // The navigator's own enabled state is part of the button rules, and the data link does
        // not report it, so it is followed here.
        if (e->type() == QEvent::EnabledChange) UpdateButtons();
    });
}

void TDBNavigator::UpdateButtons() {
    TDataSet* ds = FDataLink->DataSet();
    // The order of the tests matters: the data source is only dereferenced once a dataset is known
    // to exist. When this is false, all the buttons go off.
    const bool active = isEnabled() && ds && FDataLink->DataSource()->Enabled() && ds->Active();
    const bool upEnable = active && !ds->Bof();
    const bool dnEnable = active && !ds->Eof();
    const bool canModify = active && ds->CanModify();
    // While editing or inserting, Post and Cancel are on and Edit is off; Insert stays available.
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    // Changes waiting in a dataset that cannot be modified do not enable the update buttons.
    const bool pending = canModify && NavUpdatesPending(ds);
    auto set = [&](TNavigateBtn b, bool v) { FButtons[size_t(b)]->setEnabled(v); };
    set(nbFirst, upEnable);
    set(nbPrior, upEnable);
    set(nbNext, dnEnable);
    set(nbLast, dnEnable);
    set(nbDelete, canModify && !(ds->Bof() && ds->Eof()) && !ds->IsEmpty());
    set(nbInsert, canModify);
    set(nbEdit, canModify && !editing);
    set(nbPost, canModify && editing);
    set(nbCancel, canModify && editing);
    set(nbRefresh, canModify);
    set(nbApplyUpdates, pending);
    set(nbCancelUpdates, pending);
}

void TDBNavigator::BtnClick(TNavigateBtn index) {
    TDataSet* ds = FDataLink->DataSet();
    if (ds && ds->Active()) {
        // Runs before the dataset is touched, so an exception thrown here prevents the action. It
        // is not called for a closed or absent dataset.
        if (BeforeAction) BeforeAction(this, index);
        switch (index) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        case nbDelete:
            // Without ConfirmDelete the question is skipped; with it, every answer except mrCancel
            // deletes.
            if (!ConfirmDelete ||
                MessageDlg(QStringLiteral("Delete record?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrCancel)
                ds->Delete();
            break;
        case nbApplyUpdates: NavApplyUpdates(ds); break;
        case nbCancelUpdates: NavCancelUpdates(ds); break;
        }
    }
    // Called even when there is no active dataset, but not when the action above throws, for
    // example on a rejected Post.
    if (OnClick) OnClick(this, index);
}

// ---- TKNavegador ------------------------------------------------------------

namespace {
struct TKitButton {
    const char* word;
    const char* hint;
};
// Rows follow the TNavigateBtn order. The word selects the glyph resource, so row 0 loads
// "dbn_PRIMERO"; a row out of place would give a button the wrong picture and hint.
const TKitButton kKitButtons[kNavButtonCount] = {
    {"PRIMERO", "Primer Registro"},   {"ANTERIOR", "Anterior"},
    {"PROXIMO", "Siguiente"},         {"ULTIMO", "Último Registro"},
    {"INSERTAR", "Insertar"},         {"BORRAR", "Borrar"},
    {"EDITAR", "Editar"},             {"APLICAR", "Aplicar"},
    {"CANCELAR", "Cancelar"},         {"REFRESCAR", "Refrescar"},
    {"APLICAR CAMBIOS", "Aplicar Cambios"}, {"CANCELAR CAMBIOS", "Cancelar Cambios"},
};
}  // namespace

QString TKNavegador::GlyphWord(int index) { return QString::fromUtf8(kKitButtons[index].word); }
// Decoded as UTF-8 because hints such as "Último Registro" hold accented letters. The index is not
// checked and must be below kNavButtonCount.
QString TKNavegador::KitHint(int index) { return QString::fromUtf8(kKitButtons[index].hint); }

TKNavegador::TKNavegador(TComponent* owner, QWidget* parent) : TDBNavigator(owner, parent) {
    QStringList hints;
    for (int i = 0; i < kNavButtonCount; ++i) hints << KitHint(i);
    // Goes through SetHints so that the texts are stored and a later HintsChanged keeps them
    // instead of restoring the English defaults.
    SetHints(hints);
    for (int i = 0; i < kNavButtonCount; ++i) {
        TNavButton* b = Buttons(i);
        b->setEnabled(true);
        // Matches the 24 by 18 cells of the base constructor's size; a later resize or change of
        // visible buttons lays them out again.
        b->setGeometry(24 * i, 0, 24, 18);
        b->SetGlyph(LoadBitmapResource(QStringLiteral("dbn_%1").arg(GlyphWord(i))));
        // Each bitmap holds two pictures side by side, normal and disabled; this call rebuilds the
        // icon that SetGlyph first made with the previous count.
        b->SetNumGlyphs(2);
        b->setEnabled(false);
        b->setEnabled(true);
        b->SetHint(KitHint(i));
    }
    // As a navigator read from a form: the buttons follow the data source
    // (none yet, so they start disabled).
    UpdateButtons();
}
