#pragma once
// The EnterOnline form of a block: all attachments of an event-type node,
// listed with their employees, sent under the node's event type.
#include "dms/FrmTransaccionEnterOnline.h"

class TDBGrid;

class TFrmTransactionBlockEnterOnline : public TFrmEnterOnlineComun {
public:
    VESTREL_COMPONENT(TFrmTransactionBlockEnterOnline)
    explicit TFrmTransactionBlockEnterOnline(TComponent* owner = &Application);
    ~TFrmTransactionBlockEnterOnline() override;

    TDBGrid* DBGrid1 = nullptr;

    // Fills the buffer from an event array (0 the event type, 3 the company)
    // and lists the queued files.
    bool GetDataInformacionGUI(QVariantList& PDataIN) override;
};

// The block EnterOnline form of the running transfer; null outside one.
extern TFrmTransactionBlockEnterOnline* FrmTransactionBlockEnterOnline;
