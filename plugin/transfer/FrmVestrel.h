#pragma once
// The module's main form: borderless, it fills the container the host puts
// it in. Its show handler runs at the end of construction (the form is
// visible from creation): it sets the program code and then runs the
// process-form ancestor's session start.
#include "Forms.h"

class QEvent;

class TFrmVestrel : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmVestrel)
    explicit TFrmVestrel(TComponent* owner = &Application);
    ~TFrmVestrel() override;

    // Height and width limits the host sets through its resize calls.
    // They belong to the process-form ancestor; they live here until that
    // ancestor is this form's base class.
    void CambiarAltura(int Alto);
    void CambiarTamano(int Alto, int Ancho);

protected:
    // The show handler: program code "KVestrel", then the session start.
    virtual void FormCreate(TComponent* Sender);
    // Call site of the process-form ancestor's show handler (the session
    // start). Empty while this form derives directly from TForm.
    virtual void FormaProcesosFormCreate() {}

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillParent();
};

// The main form of the loaded module; null before load and after unload.
extern TFrmVestrel* FrmVestrel;
