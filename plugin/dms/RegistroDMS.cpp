#include "dms/RegistroDMS.h"

#include "dms/FrmTransaccionEnterOnline.h"
#include "dms/FrmTransaccionOrfeo.h"
#include "dms/FrmTransaccionSadda.h"

// Each system's module adds its registration here, so that the static
// library's objects are pulled in by this call rather than by a static
// initialiser that the linker may drop.
void RegistrarFormasDMS() {
    RegistrarTransaccionOrfeo();
    RegistrarTransaccionSadda();
    RegistrarTransaccionEnterOnline();
}
