#pragma once
// The reconcile-error form: the refused row's update kind, the server's
// message, the row's values, and the action the user chooses.
#include "dataset/DBClient.h"
#include "core/Forms.h"

class QButtonGroup;

class TReconcileErrorForm : public TForm {
public:
    VESTREL_COMPONENT(TReconcileErrorForm)
    TReconcileErrorForm(TDataSet* dataSet, TUpdateKind kind, const EReconcileError& error);
    TReconcileAction Action() const;
    void SetAction(TReconcileAction a);
    QString ErrorText() const { return FErrorText; }

private:
    QButtonGroup* FActions = nullptr;
    QString FErrorText;
};
