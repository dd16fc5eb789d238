#pragma once
// The lookup dialog: one hidden instance, created at load after the main
// form, serves every list-of-values button of the module.
#include "Forms.h"

class TCaptura : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TCaptura)
    explicit TCaptura(TComponent* owner = &Application);
    ~TCaptura() override;
};

// The lookup dialog of the loaded module; null before load and after unload.
extern TCaptura* Captura;
