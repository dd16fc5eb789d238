#pragma once
// The module's data module over the attachment tables. Created at load,
// before the main form, freed at unload.
#include "Forms.h"

class TDtmVestrel : public TDataModule {
public:
    VESTREL_COMPONENT(TDtmVestrel)
    explicit TDtmVestrel(TComponent* owner = &Application);
    ~TDtmVestrel() override;
};

// The data module of the loaded module; null before load and after unload.
extern TDtmVestrel* DtmVestrel;
