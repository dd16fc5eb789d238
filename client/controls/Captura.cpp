#include "Captura.h"

TCaptura* Captura = nullptr;

TCaptura::TCaptura(TComponent* owner) : TForm(owner) {
    Name = QStringLiteral("Captura");
    hide();
}

TCaptura::~TCaptura() {
    DoDestroy();
}
