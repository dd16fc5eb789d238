// The reconcile-error dialog, shown through the dialog service.
#include "dataset/ReconcileError.h"
#include "core/Dialogs.h"
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

QString UpdateKindText(TUpdateKind k) {
    switch (k) {
    case ukModify: return QStringLiteral("Modified");
    case ukInsert: return QStringLiteral("Inserted");
    case ukDelete: return QStringLiteral("Deleted");
    }
    return {};
}

// Child widgets take the form as parent, which deletes them. The value grid is built only for an
// open dataset; with a null or closed one the form shows just the message and the choices.
TReconcileErrorForm::TReconcileErrorForm(TDataSet* dataSet, TUpdateKind kind, const EReconcileError& error)
    : TForm(nullptr), FErrorText(error.Message()) {
    Name = QStringLiteral("ReconcileErrorForm");
    SetCaption(QStringLiteral("Update Error - ") + UpdateKindText(kind));
    auto* layout = new QVBoxLayout(this);
    auto* msg = new QLabel(FErrorText, this);
    msg->setWordWrap(true);
    layout->addWidget(msg);
    if (dataSet && dataSet->Active()) {
        auto* grid = new QTableWidget(dataSet->FieldCount(), 3, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("Field Name"), QStringLiteral("Modified Value"),
                                         QStringLiteral("Original Value")});
        int r = 0;
        for (auto* f : dataSet->Fields()) {
            grid->setItem(r, 0, new QTableWidgetItem(f->FieldName()));
            grid->setItem(r, 1, new QTableWidgetItem(f->IsNull() ? QStringLiteral("<Null>") : f->AsString()));
            const QVariant old = f->OldValue();
            grid->setItem(r, 2, new QTableWidgetItem(VarIsNull(old) ? QStringLiteral("<Null>") : old.toString()));
            ++r;
        }
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(grid);
    }
    FActions = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    // Indexed by the action's numeric value, so the labels must follow the order of
    // TReconcileAction from raSkip to raRefresh, and raSkip must be 0.
    const char* names[] = {"Skip", "Abort", "Merge", "Correct", "Cancel", "Refresh"};
    for (int a = raSkip; a <= raRefresh; ++a) {
        auto* b = new QRadioButton(QString::fromLatin1(names[a]), this);
        // The action doubles as the button id, which lets Action cast the checked id back and
        // SetAction find its button.
        FActions->addButton(b, a);
        row->addWidget(b);
    }
    // Preselected so that OK without a further choice answers Skip.
    FActions->button(raSkip)->setChecked(true);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrOk; }));
    QObject::connect(cancel, &QPushButton::clicked, this, Guarded([this] { ModalResult = mrCancel; }));
}

TReconcileAction TReconcileErrorForm::Action() const {
    const int id = FActions->checkedId();
    return id < 0 ? raSkip : TReconcileAction(id);
}

// An action without a button leaves the current choice unchanged.
void TReconcileErrorForm::SetAction(TReconcileAction a) {
    if (auto* b = FActions->button(a)) b->setChecked(true);
}

TReconcileAction HandleReconcileError(TDataSet* DataSet, TUpdateKind UpdateKind, EReconcileError& ReconcileError) {
    TReconcileErrorForm form(DataSet, UpdateKind, ReconcileError);
    const int r = form.ShowModal();
    // A result in this range names the action directly and bypasses the radio buttons. Subtracting
    // 100 relies on ReconcileResult adding the same offset: 102 gives action 2, labelled Merge.
    if (r >= ReconcileResult(raSkip) && r <= ReconcileResult(raRefresh)) return TReconcileAction(r - 100);
    if (r == mrOk) return form.Action();
    // Cancel, like any other result not handled above, counts as Abort, so an unanswered error
    // does not pass as a skip.
    return raAbort;
}
