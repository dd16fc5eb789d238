#pragma once
// The module's main form: borderless, it fills the container the host puts
// it in. Its show handler runs at the end of construction (the form is
// visible from creation): it sets the program code and then runs the
// process-form ancestor's session start.
#include "FormaProcesos.h"

class QEvent;

class TFrmVestrel : public TFrmFormaProcesos {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmVestrel)
    explicit TFrmVestrel(TComponent* owner = &Application);
    ~TFrmVestrel() override;

protected:
    // The show handler: program code "KVestrel", then the session start.
    virtual void FormCreate(TComponent* Sender);
    // Call site of the process-form ancestor's show handler (the session start).
    virtual void FormaProcesosFormCreate();

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillParent();
};

// The main form of the loaded module; null before load and after unload.
extern TFrmVestrel* FrmVestrel;
