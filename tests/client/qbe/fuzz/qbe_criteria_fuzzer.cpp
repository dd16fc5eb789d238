// The criteria builder on arbitrary rows: the input's lines are the criteria
// of four fields of each type, then sort lines; the text built must keep the
// invariants of SqlInvariantes.h.
#include "tests/client/qbe/fuzz/SqlInvariantes.h"
#include "controls/UGNDLGTexto.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lineas =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    std::vector<TArCampos> campos = {{"NOM_EMPL", "Nombres", "S", ""},
                                     {"A.COD_EMPL", "Código", "I", ""},
                                     {"FEC_INGR", "Ingreso", "D", ""},
                                     {"OBS_ERVA", "Observaciones", "M", ""}};
    UGNDLG::TEntradaCriterios e;
    for (int i = 0; i < 4; ++i) e.criterios << lineas.value(i);
    e.orden = lineas.mid(4);
    e.clauswhere = size % 2;
    e.tabla = size % 3 ? QStringLiteral("A") : QString();
    e.marcador = QStringLiteral("dd/mm/yyyy");
    ComprobarCriterios(UGNDLG::ArmarCriterios(campos, e));
    return 0;
}
