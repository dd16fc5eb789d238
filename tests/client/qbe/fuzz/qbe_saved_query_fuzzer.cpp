// The saved-query reader on arbitrary files: what it loads, built into a
// criteria text, must keep the invariants of SqlInvariantes.h.
#include "system/IniFiles.h"
#include "tests/client/qbe/fuzz/SqlInvariantes.h"
#include "controls/UGNDLGTexto.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One directory serves the whole process; the file in it is truncated on each run, so no bytes
    // of an earlier input remain.
    static QTemporaryDir dir;
    const QString archivo = dir.path() + QStringLiteral("/consulta.kqb");
    {
        // The inner block closes and flushes the file before TIniFile opens it by name.
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::vector<TArCampos> campos = {{"NOM_EMPL", "Nombres", "S", ""},
                                     {"COD_EMPL", "Código", "I", ""},
                                     {"FEC_INGR", "Ingreso", "D", ""},
                                     {"OBS_ERVA", "Observaciones", "M", ""}};
    std::vector<UGNDLG::TFilaConsulta> filas;
    // One row per field in the same order, because the criteria are later matched to campos by
    // position.
    for (const auto& c : campos) filas.push_back({c.lStNombCampo, c.lStTipoCampo, {}});
    TIniFile ini(archivo);
    QStringList orden;
    // An exception from the reader is an accepted outcome for a damaged file; the run fails only
    // if text that did load breaks the invariants.
    try {
        UGNDLG::LeerConsulta(ini, filas, orden, QStringLiteral("yyyy/mm/dd"), QLatin1Char('/'),
                             UGNDLG::ColumnasOfrecidas(campos, QString()));
    } catch (const std::exception&) {
        return 0;  // a file that cannot be written back
    }
    UGNDLG::TEntradaCriterios e;
    for (const auto& f : filas) e.criterios << f.criterio;
    e.orden = orden;
    // Same date marker as given to the reader, so loaded dates are built in the format they were
    // read in.
    e.marcador = QStringLiteral("yyyy/mm/dd");
    ComprobarCriterios(UGNDLG::ArmarCriterios(campos, e));
    return 0;
}
