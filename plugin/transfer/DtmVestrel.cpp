#include "DtmVestrel.h"

TDtmVestrel* DtmVestrel = nullptr;

TDtmVestrel::TDtmVestrel(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmVestrel");
}

TDtmVestrel::~TDtmVestrel() = default;
