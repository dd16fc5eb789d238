// The process form's rules that need no form: permissions and button
// enabling, the status line, the help look-up, error kinds, the modal guard
// and the comma text of the company lists.
#include "forms/FormaProcesosReglas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace FormaProcesos;

namespace {

// Calls the rule functions directly and compares their exact results, so no window is needed.
// Permissions and status texts run as parameterized suites: a row of the instantiation reaches the
// test body through GetParam, and its name becomes the test's suffix. The help test alone touches
// outside state, an environment variable and a temporary directory, which its fixture sets up and
// puts back. In the modal guard test the result of a call depends on the calls before it.
struct PermisoCase {
    const char* name;
    QString usuario;
    QString permisos;  // the server's permission string
    // Counts from 1 and points at the type letter; the two permission letters follow it. In 12DSN
    // position 3 gives D, then S and N.
    short posicion;
    bool acceso;
    QString permiso1, permiso2;
    bool tipoA;
    std::optional<bool> botones;  // after PEjePerm; nullopt = left as they are
};
void PrintTo(const PermisoCase& c, std::ostream* os) { *os << c.name; }

class PermisosTest : public ::testing::TestWithParam<PermisoCase> {};

TEST_P(PermisosTest, DecidesAccessLettersAndButtons) {
    const auto& c = GetParam();
    const TPermisos p = EvaluarPermisos(c.usuario, c.permisos, c.posicion);
    EXPECT_EQ(p.acceso, c.acceso);
    EXPECT_EQ(p.permiso1, c.permiso1);
    EXPECT_EQ(p.permiso2, c.permiso2);
    EXPECT_EQ(p.usuarioTipoA, c.tipoA);
    if (p.acceso) {
        EXPECT_EQ(BotonesHabilitados(p.permiso1, p.permiso2), c.botones);
    }
}

// The type letter decides what becomes of the second letter. D forces it to S, so 12DSN enables
// the buttons; A and X force it to N, so 12ASS disables them; C takes it as written. That is why
// 12CS, with nothing after the S, is denied, while 12D is let in with an empty first letter.
INSTANTIATE_TEST_SUITE_P(
    Letters, PermisosTest,
    ::testing::Values(
        PermisoCase{"type_A_SS", "U", "12ASS", 3, true, "S", "N", true, false},
        PermisoCase{"type_D_second_N_forced_S", "U", "12DSN", 3, true, "S", "S", false, true},
        PermisoCase{"type_D_no_letters", "U", "12D", 3, true, "", "S", false, std::nullopt},
        PermisoCase{"type_C_SS", "U", "12CSS", 3, true, "S", "S", false, true},
        PermisoCase{"type_C_SN", "U", "12CSN", 3, true, "S", "N", false, false},
        PermisoCase{"type_C_NS", "U", "12CNS", 3, true, "N", "S", false, true},
        PermisoCase{"type_C_no_second", "U", "12CS", 3, false, "S", "", false, std::nullopt},
        PermisoCase{"type_C_odd_letter", "U", "12CSX", 3, true, "S", "X", false, std::nullopt},
        PermisoCase{"other_type_letter", "U", "12XSS", 3, true, "S", "N", false, false},
        // The position comes from the host's string, whatever the server's layout.
        PermisoCase{"position_from_host", "U", "123DNN", 3, true, "D", "N", false, false},
        PermisoCase{"position_past_end", "U", "1", 3, false, "", "", false, std::nullopt},
        PermisoCase{"no_user", "", "12ASS", 3, false, "", "", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct EstadoCase {
    const char* name;
    QString motor, base, servidor, protocolo;
    bool traza;
    QString texto;
    std::optional<TColor> color;
};
void PrintTo(const EstadoCase& c, std::ostream* os) { *os << c.name; }

class EstadoTest : public ::testing::TestWithParam<EstadoCase> {};

TEST_P(EstadoTest, TextAndEngineColour) {
    const auto& c = GetParam();
    EXPECT_EQ(TextoEstadoConexion(c.motor, c.base, c.servidor, c.protocolo), c.texto);
    EXPECT_EQ(ColorMotor(c.motor, c.traza), c.color);
}

// Spacing is part of the expected text. For ORA the base slot is filled with 16 blanks and the
// base name X is printed as the server, so the servidor value Y appears nowhere; the other engines
// print both. Tracing changes the colour of PG but not its text.
INSTANTIATE_TEST_SUITE_P(
    Engines, EstadoTest,
    ::testing::Values(
        EstadoCase{"ora", "ORA", "X", "Y", "DCOM", false,
                   "    Motor :ORA  Base:" + QString(16, ' ') + "Servidor: X     Protocolo: DCOM", clRed},
        EstadoCase{"mssql", "MSSQL", "DB", "SRV", "NET", false,
                   "    Motor :MSSQL  Base: DB  Servidor: SRV     Protocolo: NET", clBlue},
        EstadoCase{"pg", "PG", "db", "h", "DCOM", false, "    Motor :PG  Base: db  Servidor: h     Protocolo: DCOM",
                   clGreen},
        EstadoCase{"pg_traced", "PG", "db", "h", "DCOM", true,
                   "    Motor :PG  Base: db  Servidor: h     Protocolo: DCOM", TColor(0x0006FFFF)},
        EstadoCase{"unknown_engine_keeps_colour", "DB2", "d", "s", "P", false,
                   "    Motor :DB2  Base: d  Servidor: s     Protocolo: P", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A TColor holds red in its low byte and blue in its third: 0x0006FFFF splits into red 255, green
// 255 and blue 6.
TEST(Colores, PlatformValuesAndPanels) {
    EXPECT_EQ(clRed, 255u);
    EXPECT_EQ(clBlue, 0xFF0000u);
    EXPECT_EQ(clGreen, 0x8000u);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clTraza), QColor(255, 255, 6));
    EXPECT_EQ(ColorPanelesEmpresa("1", "1"), clBtnFace);
    EXPECT_EQ(ColorPanelesEmpresa("2", "1"), clInfoBk);
}

// A private configuration root where help.ini may or may not exist.
class AyudaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOld = qgetenv("VESTREL_ROOT");
        qputenv("VESTREL_ROOT", FDir.path().toUtf8());
    }
    // Runs after a failed test too, so later tests in the same process do not inherit a root that
    // FDir is about to delete.
    void TearDown() override { qputenv("VESTREL_ROOT", FOld); }
    // Creates the parent directories first, because QFile does not. The file is flushed and closed
    // when f leaves scope, before the caller goes on to BuscarAyuda.
    void Escribir(const QString& rel, const QByteArray& texto) {
        const QString p = FDir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    QTemporaryDir FDir;
    QByteArray FOld;
};

TEST_F(AyudaTest, LookUpTable) {
    const struct {
        const char* name;
        const char* archivoRel;  // nullptr: no help.ini
        QByteArray contenido;
        // The key comes from the second and third characters, upper-cased: both KVestrel and
        // kvestrel give VE.
        QString programa;
        TAyuda::Caso caso;
        QString archivo, mensaje;
    } casos[] = {
        {"missing_file", nullptr, "", "KVestrel", TAyuda::SinArchivo, "",
         "Archivo c:\\Corvane\\Version\\help.ini\rNo Existe en el Disco Duro!!"},
        {"key_found_case_insensitive_path", "corvane/VERSION/Help.ini", "[ayudas]\nve=c:\\Corvane\\Ayuda\\vestrel.chm\n",
         "KVestrel", TAyuda::Archivo, "c:\\Corvane\\Ayuda\\vestrel.chm", ""},
        {"key_upper_cased", "Corvane/Version/help.ini", "[AYUDAS]\nVE=v.chm\n", "kvestrel", TAyuda::Archivo, "v.chm",
         ""},
        {"key_missing", "Corvane/Version/help.ini", "[AYUDAS]\nNM=n.chm\n", "KVestrel", TAyuda::SinClave, "",
         "No Existe Seccion en Archivo c:\\Corvane\\Version\\help.ini\rPara Modulo VE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty root, or the help.ini of an earlier row could be found under
        // another spelling of the path. The call deletes the root itself as well, hence the mkpath
        // after it.
        QDir(FDir.path()).removeRecursively();
        QDir().mkpath(FDir.path());
        if (c.archivoRel) Escribir(c.archivoRel, c.contenido);
        const TAyuda a = BuscarAyuda(c.programa);
        EXPECT_EQ(a.caso, c.caso);
        EXPECT_EQ(a.clave, "VE");
        EXPECT_EQ(a.archivo, c.archivo);
        EXPECT_EQ(a.mensaje, c.mensaje);
    }
}

TEST(TipoError, KindLettersInTheirOrder) {
    const EOutOfResources recursos("r");
    const EDatabaseError db("d");
    const EConvertError conv("c");
    const Exception otra("x");
    const EInOutError io("io");
    EXPECT_EQ(TipoError(&recursos), "R");  // although it is also an out-of-memory error
    EXPECT_EQ(TipoError(&db), "D");
    EXPECT_EQ(TipoError(&conv), "C");
    EXPECT_EQ(TipoError(&otra), "X");
    EXPECT_EQ(TipoError(&io), "X");
    EXPECT_EQ(TipoError(nullptr), "G");
    const EOutOfMemory memoria("m");
    // Plain memory exhaustion gets no letter and is thrown on to the caller, so the check for
    // EOutOfResources must come before the one for its base class.
    EXPECT_THROW(TipoError(&memoria), EOutOfMemory);
}

// The level goes 0, 1, 2, 1, 0. Comenzar returns true just on leaving 0 and Terminar just on
// reaching it, so one pair of true results frames the whole nest, however deep.
TEST(GuardaModal, NestedDialogsEnableOnlyAfterTheOuterEnds) {
    TGuardaModal g;
    EXPECT_TRUE(g.Comenzar());
    EXPECT_FALSE(g.Comenzar());
    EXPECT_FALSE(g.Terminar());  // the inner dialog ends: still disabled
    EXPECT_TRUE(g.Terminar());
    EXPECT_FALSE(g.Terminar());  // an unmatched end changes nothing
    EXPECT_EQ(g.Nivel(), 0);
    EXPECT_TRUE(g.Comenzar());
}

// Blanks split items as commas do, unless quotes enclose them, and a doubled quote inside quotes
// yields one. An unclosed quote runs to the end of the text. A NUL character ends the text, so the
// ",c" behind it is dropped.
TEST(CommaText, PlatformSplitting) {
    const struct {
        QString texto;
        QStringList items;
    } casos[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"Empresa Uno,Dos", {"Empresa", "Uno", "Dos"}},
        {"\"Empresa Uno\",\"Dos \"\"D\"\"\"", {"Empresa Uno", "Dos \"D\""}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {" a , b ", {"a", "b"}},
        // What follows a closing quote is the next item.
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"ab\" cd", {"ab", "cd"}},
        {"\"sin cierre", {"sin cierre"}},
        // A trailing comma adds an empty item only when nothing follows it.
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"a ,", {"a", ""}},
        {",", {"", ""}},
        {QString("a,b") + QChar(0) + ",c", {"a", "b"}},
    };
    for (const auto& c : casos) EXPECT_EQ(LeerCommaText(c.texto), c.items) << c.texto.toStdString();
}

}  // namespace
