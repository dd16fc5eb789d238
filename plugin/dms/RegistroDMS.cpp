#include "RegistroDMS.h"

#include "FrmTransaccionEnterOnline.h"
#include "FrmTransaccionOrfeo.h"
#include "FrmTransaccionSadda.h"

// Each system's module adds its registration here, so that the static
// library's objects are pulled in by this call rather than by a static
// initialiser that the linker may drop.
void RegistrarFormasDMS() {
    RegistrarTransaccionOrfeo();
    RegistrarTransaccionSadda();
    RegistrarTransaccionEnterOnline();
}
