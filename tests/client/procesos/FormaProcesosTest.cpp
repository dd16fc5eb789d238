// The process form against an in-process application server: the session
// start (login, launch hand-off, session and permission checks, companies,
// status line), the company change, the error hand-off, export and help.
#include "tests/client/qbe/FakeAppServer.h"
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "tests/support/HostSession.h"
#include "system/Registry.h"
#include "forms/Session.h"
#include "forms/SiblingLibs.h"
#include "controls/KNavegador.h"
#include "controls/KNotas.h"
#include "controls/KPField.h"
#include "controls/KSDBQbe.h"
#include "controls/KsCmCod.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "forms/FormaProcesos.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <memory>

using namespace FormaProcesos;

namespace {

// The sixteen login results, with the values a test may change.
struct TResultadosLogin {
    QString motor = "PG", base = "vestrel", servidor = "dbhost", mensaje;
    // rechazada makes the start end the application with mensaje; empresas set to false means the
    // user has no company permission.
    bool rechazada = false, empresas = true;
    // Two parallel lists, paired by position. The names are quoted because they contain blanks.
    QString codigos = "1,2", nombres = "\"Empresa Uno\",\"Empresa Dos\"";
    // permisos repeats the company and type letter of the host session and adds the permission
    // letters, so a test that changes one usually changes both.
    QString permisos = "1DSS", formato = "dd/mm/yyyy";
    bool traza = false;
    // Fewer than 16 shortens the list from its end; 15 drops traza, as a server that does not
    // report tracing would.
    int elementos = 16;
    // The form reads the results by position, so the order here is part of the protocol: permisos
    // is at index 11, formato at 13 and traza at 15.
    QVariantList Lista() const {
        QVariantList r{motor, base, servidor, mensaje, rechazada, false, empresas, codigos, nombres, "9.1",
                       "2026-12-01", permisos, 0, formato, short(0), traza};
        while (r.size() > elementos) r.removeLast();
        return r;
    }
};

// The form with the in-process server in place of the connection.
class TFormaPrueba : public TFrmFormaProcesos {
public:
    // The server is borrowed, not owned, and has to outlive the form.
    explicit TFormaPrueba(TFakeAppServer* s) : TFrmFormaProcesos(nullptr), server(s) {}
    ~TFormaPrueba() override = default;
    TFakeAppServer* server;
    // The login request carries the first of these; an empty list tests a machine without an
    // address.
    QStringList direcciones{"10.1.2.3", "127.0.0.1"};
    using TFrmFormaProcesos::AppException;
    using TFrmFormaProcesos::ExportarDatos;
    using TFrmFormaProcesos::FormClose;

protected:
    IAppServer& Servidor() override { return *server; }
    // Leaves a marker in the call list instead of connecting, so tests can check that connecting
    // comes before the first server call.
    void Conectar() override { server->calls.emplace_back("<conectar>", QVariantList()); }
    QStringList ObtenerDireccionesIP() override { return direcciones; }
};

class FormaProcesosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRaiz.isValid());
        FOldRoot = qgetenv("VESTREL_ROOT");
        // Points the root at a temporary folder, where the launch parameter and the help file of
        // these tests live. TearDown puts the former value back.
        qputenv("VESTREL_ROOT", FRaiz.path().toUtf8());
        sesion.Begin(FRaiz.path() + "/siblings.log", "srv01");
        // A start overwrites this global with the server's format, so it is set again for each
        // test. gStFechaCliente below is written in the same format.
        FormatSettings.ShortDateFormat = "dd/mm/yyyy";
        gStLoginValor1 = "a";
        gStLoginValor2 = "b";
        gStPrograma = "KVestrel";
        gStFechaCliente = "01/02/2026";

        // The lambda reads resultados and login when the call arrives, so a test can still change
        // them after SetUp and before Iniciar.
        server.onCall = [this](const QString& m, QVariantList& args) -> QVariant {
            if (m == "ProgramLogin") {
                // Positions 1 and 2 are output arguments: the result list and the failure text
                // that the form shows when the login returns 1.
                args[1] = resultados.Lista();
                args[2] = QString("credenciales no validas");
                return login;
            }
            return 0;
        };
        // The conditions are tried in order and the first match answers; anything unrecognised
        // gets the employee columns with no rows.
        server.onGetRecords = [this](const TLecturaProveedor& r) -> TDataPacket {
            if (r.provider == "DtsGnEmpre")
                return PacketOf({{"COD_EMPR", TFieldType::ftSmallint}, {"NOM_EMPR", TFieldType::ftString, 80}},
                                {{r.params.empty() ? QVariant() : r.params[0].value, "Empresa"}});
            if (r.commandText.contains("GN_DDIGI"))
                return PacketOf({{"COD_VARI", TFieldType::ftString, 20}}, {{" dfa1 "}, {"DFB2"}});
            if (r.commandText.contains("GN_USUAR")) return PacketOf({{"COD_LANG", TFieldType::ftInteger}});
            if (r.commandText.contains("GN_WEBSE")) return PacketOf({{"WES_URLU", TFieldType::ftString, 200}});
            if (r.commandText.contains("AS EXISTE")) return PacketOf({{"EXISTE", TFieldType::ftInteger}}, {{notas}});
            return PacketOf({{"COD_EMPR", TFieldType::ftSmallint}, {"COD_EMPL", TFieldType::ftFloat},
                             {"NOM_EMPL", TFieldType::ftString, 40}});
        };
        forma = std::make_unique<TFormaPrueba>(&server);
        forma->NotasCorvane->TituloForma = "Transferencia de Archivos Gestion Documental";
        // The notes control and both datasets are given the in-process server directly, since no
        // real connection is opened.
        forma->NotasCorvane->AppServer = &server;
        for (auto* ds : {static_cast<TClientDataSet*>(forma->CdsTemporal), static_cast<TClientDataSet*>(forma->CdsGnEmpre)})
            ds->SetAppServer(&server);
        qbeDs = std::make_unique<SClientDataSet>();
        qbeDs->Name = "SClntDtStGnInfoEmpty";
        qbeDs->ProviderName = "DtsPTemporal";
        qbeDs->SetAppServer(&server);
        // The fields are defined up front because the start looks for them in the host's
        // condition.
        qbeDs->AddField("COD_EMPR", TFieldType::ftSmallint);
        qbeDs->AddField("COD_EMPL", TFieldType::ftFloat);
        qbeDs->AddField("NOM_EMPL", TFieldType::ftString, 40);
        qbeDs->SetCommandText("SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0");
        forma->KSDBQbe1->SetDataset(qbeDs.get());
        forma->KSDBQbe1->Tag = 1;
        forma->DtsFrm->SetDataSet(qbeDs.get());
    }
    void TearDown() override {
        // The form is released before the dataset its controls point to, and the environment is
        // restored last.
        forma.reset();
        qbeDs.reset();
        sesion.End();
        qputenv("VESTREL_ROOT", FOldRoot);
    }

    // Runs the session start as the host's creation does.
    void Iniciar() {
        Application.Run([&] { forma->FormCreate(forma.get()); });
    }
    // The lines of the sibling libraries' call log.
    std::vector<QJsonObject> Hermanas() const {
        return sesion.SiblingCalls();
    }
    std::vector<QJsonObject> ErroresMostrados() const { return sesion.ErrorsShown(); }
    void PonerParametro(const QString& v) {
        QFile f(FRaiz.path() + "/ZluParams.value");
        // A failed assertion leaves just this helper, not the calling test. Opening for writing
        // empties the file, so "" stores a blank value.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(v.toUtf8());
    }
    QString Parametro() const {
        QFile f(FRaiz.path() + "/ZluParams.value");
        // A missing file and an empty one both read as "".
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void PonerRegistro(const QString& v) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("ZiRizUruzUve", true));
        reg.WriteString("CusVerK", v);
    }
    QString Registro() const {
        TRegistry reg;
        // Tells a missing key apart from a blanked value; consuming the hand-off must blank the
        // value and leave the key.
        if (!reg.OpenKey("ZiRizUruzUve", false)) return "<none>";
        return reg.ReadString("CusVerK");
    }
    QVariantList ArgsDe(const QString& metodo) const {
        // Returns the first call's arguments, so a test that looks at a later call has to clear
        // server.calls beforehand.
        for (const auto& c : server.calls)
            if (c.first == metodo) return c.second;
        return {};
    }

    QTemporaryDir FRaiz;
    QByteArray FOldRoot;
    THostSession sesion;
    // Declared before forma and so destroyed after it, as the form keeps a plain pointer to the
    // server.
    TFakeAppServer server;
    TResultadosLogin resultados;
    // The code ProgramLogin returns: 0 accepts, 1 fails with the server's text, 2 accepts only if
    // the menu left a hand-off value.
    int login = 0;
    int notas = 0;  // what the notes count answers
    std::unique_ptr<TFormaPrueba> forma;
    std::unique_ptr<SClientDataSet> qbeDs;
    TRecordingResponder respuestas;
};

// ---- login x launch hand-off -------------------------------------------------------

struct HandOffCase {
    const char* name;
    int login;
    // Whether the menu left its value in the parameter file and in the registry.
    bool parametro, registro;
    bool completa;        // the start reaches the company change
    QString error;        // the message handed to the error library ("" none)
    bool consumidos;      // both hand-off values are blank afterwards
};
// Found by GoogleTest when it prints a parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class HandOffTest : public FormaProcesosTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOffTest, OutcomeMessageAndConsumption) {
    const auto& c = GetParam();
    login = c.login;
    // Both places are written in each case, blank if unused, so values from an earlier case cannot
    // leak in.
    PonerParametro(c.parametro ? "menu" : "");
    PonerRegistro(c.registro ? "menu" : "");
    Iniciar();

    const QStringList metodos = server.Methods();
    ASSERT_GE(metodos.size(), 2);
    EXPECT_EQ(metodos[0], "<conectar>");
    EXPECT_EQ(metodos[1], "ProgramLogin");  // DCOM: no Set_Appserver
    EXPECT_EQ(metodos.contains("AsignaEmpresa"), c.completa);
    const auto errores = ErroresMostrados();
    if (c.error.isEmpty()) {
        EXPECT_TRUE(errores.empty());
    } else {
        // The count has to be fatal, since the next lines index the first entry.
        ASSERT_EQ(errores.size(), 1u);
        EXPECT_EQ(errores[0]["message"].toString(), c.error);
        EXPECT_EQ(errores[0]["kind"].toString(), "X");
        EXPECT_EQ(errores[0]["title"].toString(), "Transferencia de Archivos Gestion Documental");
    }
    if (c.consumidos) {
        EXPECT_EQ(Parametro(), "");
        EXPECT_EQ(Registro(), "");
    } else {
        // A failed login must leave the values where they were, so that a later start can still
        // use them.
        EXPECT_EQ(Parametro(), c.parametro ? "menu" : "");
        EXPECT_EQ(Registro(), c.registro ? "menu" : "");
    }
}

// The fixed prefix followed by the text the fake server puts in the third argument.
const QString kFallaLogin = "Error al iniciar sesión: credenciales no validas";
const QString kSinMenu =
    "No ha ejecutado el programa a través del Menú CORVANE VUV o el tiempo de sesión ha sido superado.";

// Covers each login code with all four combinations of the two hand-off values. Code 0 ignores
// them but still blanks them, code 1 fails and keeps them, and code 2 needs at least one. For
// example, two_registry passes on the registry value alone, while two_none is told to start from
// the menu.
INSTANTIATE_TEST_SUITE_P(
    Table, HandOffTest,
    ::testing::Values(HandOffCase{"ok_none", 0, false, false, true, "", true},
                      HandOffCase{"ok_param", 0, true, false, true, "", true},
                      HandOffCase{"ok_registry", 0, false, true, true, "", true},
                      HandOffCase{"ok_both", 0, true, true, true, "", true},
                      HandOffCase{"fail_none", 1, false, false, false, kFallaLogin, false},
                      HandOffCase{"fail_param", 1, true, false, false, kFallaLogin, false},
                      HandOffCase{"fail_registry", 1, false, true, false, kFallaLogin, false},
                      HandOffCase{"fail_both", 1, true, true, false, kFallaLogin, false},
                      HandOffCase{"two_none", 2, false, false, false, kSinMenu, true},
                      HandOffCase{"two_param", 2, true, false, true, "", true},
                      HandOffCase{"two_registry", 2, false, true, true, "", true},
                      HandOffCase{"two_both", 2, true, true, true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every control of the form carries its name: the components are found by
// it, and so are the panels, menus and buttons built as plain Qt objects
// (the language component's entries name controls by it).
TEST_F(FormaProcesosTest, EveryControlCarriesItsName) {
    for (const char* n : {"PBJustOne1", "KSDBQbe1", "NotasCorvane", "cmbEmpresa", "CdsTemporal", "QryGnUempr",
                          "DCOMCnction", "DtsFrm", "CdsGnEmpre", "KLngDefiCorvane"}) {
        EXPECT_TRUE(forma->FindComponent(n)) << n;
    }
    for (const char* n : {"MnMnuPrincipal", "ExportarDatos1", "Texto1", "XML1", "MnuParametros", "MnuIGnDigif",
                          "MnuParametrosDependInfo", "Vacio01", "PnlFrmPrncpal", "Panel2", "ScBFrm", "PnlOkCancel",
                          "Panel3", "ProgressBar1", "BitBtnAcepta", "BitBtnAyuda", "BitBtnCancela", "PnlStatus", "PD",
                          "pnlEmpresa", "dbtEmpresa", "pnlUsuario", "pnlPrograma", "PnlMotor", "GridPanel1", "PnlMenu",
                          "PnlCorvanE", "ImgCorvanE"}) {
        EXPECT_TRUE(forma->findChild<QObject*>(QString::fromLatin1(n))) << n;
    }
}

TEST_F(FormaProcesosTest, SecondStartFindsTheHandOffConsumed) {
    login = 2;
    PonerParametro("menu");
    Iniciar();
    EXPECT_TRUE(ErroresMostrados().empty());
    Iniciar();
    const auto errores = ErroresMostrados();
    // The log covers both starts, so a single entry shows that the first start had no error and
    // the second did.
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0]["message"].toString(), kSinMenu);
}

TEST_F(FormaProcesosTest, LoginRequestAndDcomIdentity) {
    // A two-digit company checks that the type letter is located and not assumed to be second: in
    // "12D" it stands at position 3, counted from one.
    gStSesionHost = "12D";
    resultados.codigos = "12";
    resultados.nombres = "Doce";
    resultados.permisos = "12DSS";
    Iniciar();
    const QVariantList req = ArgsDe("ProgramLogin").value(0).toList();
    // The company travels as a number and the type as its own letter, both cut from "12D"; the
    // address is the first of direcciones.
    EXPECT_EQ(req, QVariantList({"a", "ADMIN", "b", "D", 12, "KVestrel", "10.1.2.3", "DCOM"}));
    EXPECT_EQ(forma->DCOMCnction->ComputerName, "srv01");
    EXPECT_EQ(forma->DCOMCnction->ServerName(), ServerIdentity::kName);
    // With DCOM the bridge identity stays blank; the test for the other protocol checks the
    // reverse.
    EXPECT_EQ(forma->DCOMCnction->ServerNameNet(), "");
    EXPECT_EQ(gStEmpresa, "12");
    EXPECT_EQ(gStTipoUsuario, "D");
    EXPECT_EQ(gSmPosTipoUsuario, 3);
}

TEST_F(FormaProcesosTest, OtherProtocolSetsTheAppServerFirstAndUsesTheBridge) {
    gStProtocolo = "NET";
    Iniciar();
    const QStringList m = server.Methods();
    ASSERT_GE(m.size(), 3);
    EXPECT_EQ(m.mid(0, 3), QStringList({"<conectar>", "Set_Appserver", "ProgramLogin"}));
    EXPECT_EQ(ArgsDe("Set_Appserver"), QVariantList({"NET", "srv01"}));
    // Over the bridge the computer name is left blank, and the server's name goes to Set_Appserver
    // instead.
    EXPECT_EQ(forma->DCOMCnction->ComputerName, "");
    EXPECT_EQ(forma->DCOMCnction->ServerNameNet(), ServerIdentity::kNameNet);
    EXPECT_EQ(forma->DCOMCnction->PublicKeyToken(), ServerIdentity::kPublicKeyToken);
}

TEST_F(FormaProcesosTest, NoIPv4AddressGivesAnEmptyAddress) {
    forma->direcciones.clear();
    Iniciar();
    EXPECT_EQ(gStIPMaquina, "");
    // The sixth index holds the address. The login is still sent, with a blank in that place.
    EXPECT_EQ(ArgsDe("ProgramLogin").value(0).toList().value(6), QVariant(QString()));
}

TEST_F(FormaProcesosTest, TypeLetterMissingGoesToTheDefaultErrorDialog) {
    gStSesionHost = "12X";
    Iniciar();
    // Not even the connection marker is there: an invalid type letter stops the start before it
    // touches the server.
    EXPECT_TRUE(server.calls.empty());
    ASSERT_EQ(respuestas.Texts().size(), 1);
    EXPECT_EQ(respuestas.Texts()[0], "Tipo de Usuario Inválido");
    // The message comes through the ordinary dialog and is not handed to the error library.
    EXPECT_TRUE(ErroresMostrados().empty());
}

TEST_F(FormaProcesosTest, NonNumericCompanyIsAConversionError) {
    gStSesionHost = "7ASC";
    Iniciar();
    const auto errores = ErroresMostrados();
    ASSERT_EQ(errores.size(), 1u);
    // "C" is the kind given to EConvertError, as ErrorKindsReachTheErrorLibrary shows.
    EXPECT_EQ(errores[0]["kind"].toString(), "C");
}

TEST_F(FormaProcesosTest, SessionRefusalsEndTheApplication) {
    const struct {
        const char* name;
        QString usuario;
        bool rechazada;
        QString texto, caption;
    } casos[] = {
        {"no_user", "", false, "CorvanE\rNo Existe Usuario de Conexión a CorvanE!!", ""},
        {"refused", "ADMIN", true, "CorvanE\rSesión bloqueada", "Transferencia de Archivos Gestion Documental"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        respuestas.Clear();
        server.calls.clear();
        // Each case ends the application, so the flag must be lowered again or the second check
        // would pass on the first case's result.
        Application.Terminated = false;
        gStUsuarioHost = c.usuario;
        resultados.rechazada = c.rechazada;
        // Supplied in both cases, though it is shown just when rechazada is true; the missing user
        // has a text of its own.
        resultados.mensaje = "Sesión bloqueada";
        Iniciar();
        ASSERT_EQ(respuestas.Requests().size(), 1u);
        EXPECT_EQ(respuestas.Requests()[0].text, c.texto);
        EXPECT_EQ(respuestas.Requests()[0].caption, c.caption);
        EXPECT_EQ(respuestas.Requests()[0].type, TMsgDlgType::mtError);
        EXPECT_TRUE(Application.Terminated);
        // A refused session must stop before the company is assigned on the server.
        EXPECT_FALSE(server.Methods().contains("AsignaEmpresa"));
    }
}

// ---- permissions ----------------------------------------------------------------

struct PermisoFormaCase {
    const char* name;
    // sesion is what the host passes in; permisos is the login result, starting with the same
    // company and letter.
    QString sesion, permisos;
    bool aceptaHabilitado, tipoA, terminada;
    QString mensaje;
};
void PrintTo(const PermisoFormaCase& c, std::ostream* os) { *os << c.name; }

class PermisoFormaTest : public FormaProcesosTest, public ::testing::WithParamInterface<PermisoFormaCase> {};

TEST_P(PermisoFormaTest, ButtonsFlagAndQuit) {
    const auto& c = GetParam();
    gStSesionHost = c.sesion;
    resultados.permisos = c.permisos;
    Iniciar();
    EXPECT_EQ(forma->BitBtnAcepta->isEnabled(), c.aceptaHabilitado);
    // The accept button and the query button are enabled or disabled together.
    EXPECT_EQ(forma->KSDBQbe1->isEnabled(), c.aceptaHabilitado);
    EXPECT_EQ(gBoUsuarioTipoA, c.tipoA);
    EXPECT_EQ(Application.Terminated, c.terminada);
    EXPECT_EQ(respuestas.Texts(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    // The start goes on to the companies in every case.
    EXPECT_EQ(forma->cmbEmpresa->count(), 2);
}

// Type A gets both buttons disabled and the flag raised. Type D is let in even with "1DSN", so its
// last letter does not count. Type C depends on the letters: "1CSS" enters, while "1CS", one
// letter short, shows the message and ends the application, with the buttons still enabled.
INSTANTIATE_TEST_SUITE_P(
    Letters, PermisoFormaTest,
    ::testing::Values(PermisoFormaCase{"type_A", "1A", "1ASS", false, true, false, ""},
                      PermisoFormaCase{"type_D_forced", "1D", "1DSN", true, false, false, ""},
                      PermisoFormaCase{"type_C_granted", "1C", "1CSS", true, false, false, ""},
                      PermisoFormaCase{"type_C_refused", "1C", "1CS", true, false, true,
                                       "El Usuario No Tiene Permiso Para Acceder Al Programa"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- companies and status line ----------------------------------------------------

TEST_F(FormaProcesosTest, CompanyListInitialCompanyAndOneChange) {
    gStSesionHost = "2D";
    resultados.codigos = "1,2,3";
    resultados.nombres = "\"Uno\",\"Dos\"";  // one name short: pairs up to the shorter list
    Iniciar();
    // Three codes against two names leave two pairs; company 3 is dropped because it has no name.
    EXPECT_EQ(forma->cmbEmpresa->Codigos(), QStringList({"1", "2"}));
    EXPECT_EQ(forma->cmbEmpresa->Items(), QStringList({"Uno", "Dos"}));
    EXPECT_EQ(forma->cmbEmpresa->ItemIndex(), 1);
    // Filling the list and choosing the first company must together cause a single assignment on
    // the server.
    EXPECT_EQ(server.Methods().count("AsignaEmpresa"), 1);
    EXPECT_EQ(ArgsDe("AsignaEmpresa"), QVariantList({QVariant(QVariantList{2})}));
    EXPECT_EQ(Application.Tag, 2);
}

TEST_F(FormaProcesosTest, HostCompanyAbsentSelectsTheFirst) {
    gStSesionHost = "9D";
    Iniciar();
    // Company 9 is not in the list "1,2", so the start falls back to index 0, which is company 1.
    EXPECT_EQ(forma->cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(gStEmpresa, "1");
    EXPECT_EQ(forma->PD->Color(), clInfoBk);  // not the session's first company
}

TEST_F(FormaProcesosTest, NoCompanyPermissionOnlyShowsTheMessage) {
    resultados.empresas = false;
    Iniciar();
    EXPECT_EQ(respuestas.Texts(),
              QStringList{"El Usuario \"ADMIN\" no tiene permisos para la(s) empresa(s) del sistema."});
    EXPECT_FALSE(server.Methods().contains("AsignaEmpresa"));
    // Unlike a refused session, this one leaves the application running, with no company and a
    // blank status line.
    EXPECT_FALSE(Application.Terminated);
    EXPECT_EQ(forma->Vacio01->text().trimmed(), "");
}

struct EstadoFormaCase {
    const char* name;
    QString motor;
    // Length of the login result list; traza travels as the sixteenth element and is lost with 15.
    int elementos;
    bool traza;
    TColor color;
};
void PrintTo(const EstadoFormaCase& c, std::ostream* os) { *os << c.name; }

class EstadoFormaTest : public FormaProcesosTest, public ::testing::WithParamInterface<EstadoFormaCase> {};

TEST_P(EstadoFormaTest, StatusTextAndEngineColour) {
    const auto& c = GetParam();
    resultados.motor = c.motor;
    resultados.elementos = c.elementos;
    resultados.traza = c.traza;
    Iniciar();
    // The expected text comes from the form's own helper, so this checks which values reach it and
    // not the wording.
    EXPECT_EQ(forma->Vacio01->text(), TextoEstadoConexion(c.motor, "vestrel", "dbhost", "DCOM"));
    EXPECT_EQ(forma->PnlMotor->Color(), c.color);
    EXPECT_EQ(forma->pnlPrograma->Caption(), "KVestrel");
    EXPECT_EQ(forma->pnlUsuario->Caption(), "ADMIN:" + gStUsuarioWindows);
    // The help cursor is loaded as screen cursor 5; the default one shows.
    ASSERT_TRUE(Screen.HasCursor(kCursorAyuda));
    EXPECT_EQ(Screen.Cursors(kCursorAyuda).shape(), Qt::BitmapCursor);
    EXPECT_EQ(Screen.Cursors(kCursorAyuda).pixmap().size(), QSize(32, 32));
    // Cursor 0 is the default one: loading the help cursor must not also activate it.
    EXPECT_EQ(Screen.Cursor(), 0);
}

// Each engine has its colour, and tracing overrides it. In fifteen_no_trace, traza is true but cut
// from the list, so the panel stays green: a missing element counts as no tracing.
INSTANTIATE_TEST_SUITE_P(Engines, EstadoFormaTest,
                         ::testing::Values(EstadoFormaCase{"ora", "ORA", 16, false, clRed},
                                           EstadoFormaCase{"mssql", "MSSQL", 16, false, clBlue},
                                           EstadoFormaCase{"pg", "PG", 16, false, clGreen},
                                           EstadoFormaCase{"pg_traced", "PG", 16, true, clTraza},
                                           EstadoFormaCase{"fifteen_no_trace", "PG", 15, true, clGreen}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormaProcesosTest, DateFormatReachesSettingsClientDateAndQbe) {
    resultados.formato = "yyyy-mm-dd";
    Iniciar();
    EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(forma->KSDBQbe1->FormatoFecha(), "yyyy-mm-dd");
    // SetUp left "01/02/2026" in day-first order; rewritten in the new format it is the first of
    // February, not the second of January.
    EXPECT_EQ(gStFechaCliente, "2026-02-01");
}

// ---- company change ----------------------------------------------------------------

TEST_F(FormaProcesosTest, CompanyChangeCallsRowDigiflagsColoursAndEmptyQuery) {
    Iniciar();
    // Forgets the calls and reads of the start, so the exact counts below belong to the company
    // change alone.
    server.calls.clear();
    server.reads.clear();
    // A filter left on the scratch dataset by earlier work is cleared first.
    forma->CdsTemporal->Filter = "COD_VARI = 'X'";
    forma->CdsTemporal->Filtered = true;
    forma->cmbEmpresa->SetItemIndex(1);
    forma->cmbEmpresaChange(forma->cmbEmpresa);
    EXPECT_EQ(gStEmpresa, "2");
    EXPECT_EQ(Application.Tag, 2);
    EXPECT_EQ(server.Methods(), QStringList{"AsignaEmpresa"});
    EXPECT_EQ(forma->KSDBQbe1->FCodEmpr, "2");
    // The order is fixed by the indexes below: the empty query, the company row, then the
    // digiflags.
    ASSERT_EQ(server.reads.size(), 3u);
    // The leading 1 = 0 belongs to the dataset's own text; the change adds the company and its own
    // 1=0, which keeps the list empty until the user queries.
    EXPECT_EQ(server.reads[0].commandText.trimmed(),
              "SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0 AND COD_EMPR = 2 And  1=0");
    EXPECT_EQ(server.reads[1].provider, "DtsGnEmpre");
    ASSERT_EQ(server.reads[1].params.size(), 1u);
    EXPECT_EQ(server.reads[1].params[0].name, "PSM_COD_EMPR");
    EXPECT_EQ(server.reads[1].params[0].value, QVariant::fromValue(short(2)));
    EXPECT_EQ(server.reads[2].commandText,
              "SELECT COD_VARI FROM GN_DDIGI\r\nWHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG\r\n");
    // The statement compares in capitals, so the program name has to be sent in capitals too.
    EXPECT_EQ(server.reads[2].params.at(0).value.toString(), "KVESTREL");
    ASSERT_TRUE(gLsDigiflags);
    // " dfa1 " arrives as "DFA1". The leftover filter on COD_VARI = 'X' would have hidden both
    // codes.
    EXPECT_EQ(*gLsDigiflags, QStringList({"DFA1", "DFB2"}));
    for (TKPanel* p : {forma->PD, forma->pnlUsuario, forma->pnlPrograma, forma->pnlEmpresa})
        EXPECT_EQ(p->Color(), clInfoBk);
    // The scratch dataset is shared by other operations, so it is handed back closed, without text
    // or filter.
    EXPECT_EQ(forma->CdsTemporal->CommandText(), "");
    EXPECT_FALSE(forma->CdsTemporal->Active());
    EXPECT_EQ(forma->CdsTemporal->Filter, "");
    EXPECT_FALSE(forma->CdsTemporal->Filtered);

    // Going back to the session's own company restores the normal colour; the highlight marks
    // working in another one.
    forma->cmbEmpresa->SetItemIndex(0);
    forma->cmbEmpresaChange(forma->cmbEmpresa);
    for (TKPanel* p : {forma->PD, forma->pnlUsuario, forma->pnlPrograma, forma->pnlEmpresa})
        EXPECT_EQ(p->Color(), clBtnFace);
}

TEST_F(FormaProcesosTest, DigiflagFailureStillResetsTheScratchDataset) {
    Iniciar();
    // The capture copies the former handler before the assignment replaces it, so other reads are
    // still answered.
    server.onGetRecords = [old = server.onGetRecords](const TLecturaProveedor& r) -> TDataPacket {
        if (r.commandText.contains("GN_DDIGI")) throw EDatabaseError("no such table: GN_DDIGI");
        return old(r);
    };
    // Called outside Application.Run, so the exception reaches the test; the scratch dataset must
    // be cleared on the way out.
    EXPECT_THROW(forma->cmbEmpresaChange(forma->cmbEmpresa), EDatabaseError);
    EXPECT_EQ(forma->CdsTemporal->CommandText(), "");
    EXPECT_FALSE(forma->CdsTemporal->Active());
}

TEST_F(FormaProcesosTest, ChangeWithoutSelectionEndsButStillTellsTheServer) {
    Iniciar();
    server.calls.clear();
    respuestas.Clear();
    forma->cmbEmpresa->SetItemIndex(-1);
    forma->cmbEmpresaChange(forma->cmbEmpresa);
    EXPECT_EQ(respuestas.Texts(), QStringList{"Usuario No tiene permiso de acceso a ésta empresa!!!"});
    EXPECT_EQ(respuestas.Requests()[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(Application.Terminated);
    // With no selection the company in force is still 1, from the start, and that is the one sent.
    EXPECT_EQ(ArgsDe("AsignaEmpresa"), QVariantList({QVariant(QVariantList{1})}));
}

TEST_F(FormaProcesosTest, HostConditionOnAFieldOpensTheFirstQueryWithCompany) {
    gStFiltroHost = "AND COD_EMPL > 5";
    Iniciar();
    // The flag is lowered again after the first query, so the host's condition is used once.
    EXPECT_FALSE(gBoFiltroHostCampo);
    // The first query: the company, a blank, then the host's condition.
    EXPECT_TRUE(qbeDs->Active());
    EXPECT_EQ(qbeDs->CommandText().simplified(),
              "SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0 AND COD_EMPR = 1 AND COD_EMPL > 5");
    // simplified() above collapses runs of blanks, so the single blank between both conditions is
    // checked on the raw text.
    EXPECT_TRUE(qbeDs->CommandText().contains("= 1 AND COD_EMPL"));
    // The query-by-example company was set by the first change all the same.
    EXPECT_EQ(forma->KSDBQbe1->FCodEmpr, "1");
    server.reads.clear();
    forma->cmbEmpresa->SetItemIndex(1);
    forma->cmbEmpresaChange(forma->cmbEmpresa);
    // The second change returns to the empty query, without the host's condition.
    EXPECT_EQ(server.reads.at(0).commandText.trimmed(),
              "SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0 AND COD_EMPR = 2 And  1=0");
}

TEST_F(FormaProcesosTest, HostConditionNamingNoFieldLeavesTheFlagOff) {
    // No field of the dataset has this name, so the condition is not applied and the first query
    // is the empty one.
    gStFiltroHost = "AND OTRA_COSA = 1";
    Iniciar();
    EXPECT_FALSE(gBoFiltroHostCampo);
    EXPECT_EQ(server.reads.at(0).commandText.trimmed(),
              "SELECT COD_EMPR, COD_EMPL, NOM_EMPL FROM BI_EMPLE WHERE 1 = 0 AND COD_EMPR = 1 And  1=0");
}

// ---- close, size ---------------------------------------------------------------------

TEST_F(FormaProcesosTest, CloseReportsTheExitAndSwallowsErrors) {
    Iniciar();
    server.calls.clear();
    // Makes the exit report fail: closing must go on although the server cannot be reached.
    server.onCall = [](const QString&, QVariantList&) -> QVariant { throw Exception("server gone"); };
    TCloseAction a = TCloseAction::caHide;
    EXPECT_NO_THROW(forma->FormClose(a));
    EXPECT_EQ(server.Methods(), QStringList{"ActualizarSalidas"});
    EXPECT_EQ(ArgsDe("ActualizarSalidas"), QVariantList{"KVestrel"});
    // The digiflag list is released even when the report to the server has failed.
    EXPECT_FALSE(gLsDigiflags);
}

TEST_F(FormaProcesosTest, ResizeCentresTheButtonPanel) {
    // An even and an odd width; the expected position rounds down by integer division.
    for (int ancho : {640, 901}) {
        forma->resize(ancho, 400);
        forma->FormResize(forma.get());
        EXPECT_EQ(forma->PnlOkCancel->x(), (ancho - forma->PnlOkCancel->width()) / 2) << ancho;
    }
}

TEST_F(FormaProcesosTest, SizeLimits) {
    forma->CambiarTamano(500, 800);
    // The limits are the given size less a margin: 500 - 18 = 482 high and 800 - 2 = 798 wide.
    EXPECT_EQ(forma->MaxHeight(), 482);
    EXPECT_EQ(forma->MaxWidth(), 798);
    forma->CambiarAltura(300);
    // CambiarAltura applies the same height margin: 300 - 18 = 282.
    EXPECT_EQ(forma->MaxHeight(), 282);
}

// ---- error hand-off -----------------------------------------------------------------

TEST_F(FormaProcesosTest, ErrorKindsReachTheErrorLibrary) {
    const EOutOfResources recursos("sin recursos");
    const EDatabaseError db("tabla");
    const EConvertError conv("conversion");
    const Exception otra("otra");
    const struct {
        const Exception* e;
        QString kind, message;
    } casos[] = {{&recursos, "R", "sin recursos"}, {&db, "D", "tabla"}, {&conv, "C", "conversion"},
                 {&otra, "X", "otra"}, {nullptr, "G", ""}};
    for (const auto& c : casos) forma->AppException(forma.get(), c.e);
    const auto errores = ErroresMostrados();
    ASSERT_EQ(errores.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(errores[i]["kind"].toString(), casos[i].kind);
        EXPECT_EQ(errores[i]["message"].toString(), casos[i].message);
        EXPECT_EQ(errores[i]["reserved"].toInt(), 0);
    }
    const EOutOfMemory memoria("sin memoria");
    // Lack of memory is thrown on to the caller and not passed to the error library.
    EXPECT_THROW(forma->AppException(forma.get(), &memoria), EOutOfMemory);
}

TEST_F(FormaProcesosTest, MissingErrorLibraryIsReportedAndTheErrorDropped) {
    QTemporaryDir vacia;
    // An empty folder as library path makes loading the error library fail. The variable is
    // removed before the checks, so later tests find the libraries again.
    qputenv("VESTREL_LIB_DIR", vacia.path().toUtf8());
    const Exception e("perdida");
    forma->AppException(forma.get(), &e);
    qunsetenv("VESTREL_LIB_DIR");
    EXPECT_EQ(respuestas.Texts(), QStringList{"No se ha sido posible cargar la librería de Errores: ZluError.dll."});
    EXPECT_TRUE(ErroresMostrados().empty());
}

// ---- export -------------------------------------------------------------------------

class ExportarTest : public FormaProcesosTest {
protected:
    void SetUp() override {
        // The base set-up must come first: it creates the form and the folder used below.
        FormaProcesosTest::SetUp();
        datos = std::make_unique<TClientDataSet>();
        datos->FieldDefs.Add("NOM_EMPL", TFieldType::ftString, 20);
        datos->FieldDefs.Add("COD_EMPL", TFieldType::ftInteger);
        datos->FieldDefs.Add("ACT_USUA", TFieldType::ftString, 10);
        datos->FieldDefs.Add("ACT_ESTA", TFieldType::ftString, 1);
        datos->CreateDataSet();
        datos->AppendRecord({"Ana", 1, "u1", "A"});
        // A null name, to show that it is exported as an empty column and does not shift the
        // others.
        datos->AppendRecord({QVariant(), 2, "u2", "M"});
        datos->AppendRecord({"Luis", 3, "u3", "A"});
        // Placed in the middle, so an export that stopped at either end without returning would be
        // noticed.
        datos->SetRecNo(2);
        forma->DtsFrm->SetDataSet(datos.get());
        archivo = FRaiz.path() + "/export.txt";
    }
    QByteArray Leido() const {
        QFile f(archivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<TClientDataSet> datos;
    QString archivo;
};

TEST_F(ExportarTest, TextBytesByUserType) {
    const struct {
        bool tipoA;
        QByteArray esperado;
    } casos[] = {
        {false, "Ana\t1\r\n\t2\r\nLuis\t3\r\n"},
        {true, "Ana\t1\tu1\tA\r\n\t2\tu2\tM\r\nLuis\t3\tu3\tA\r\n"},
    };
    for (const auto& c : casos) {
        gBoUsuarioTipoA = c.tipoA;
        // Both cases write to the same path, so the second also shows that the earlier content is
        // replaced.
        forma->ExportarDatos(1, archivo);
        EXPECT_EQ(Leido(), c.esperado) << c.tipoA;
        EXPECT_EQ(datos->RecNo(), 2);
        EXPECT_FALSE(datos->ControlsDisabled());
    }
}

TEST_F(ExportarTest, CalculatedFieldsAreNeverExported) {
    TClientDataSet ds;
    ds.AddField("COD_EMPL", TFieldType::ftInteger);
    ds.AddField("CAL_CULO", TFieldType::ftString, 10, TFieldKind::fkCalculated);
    ds.OnCalcFields = [](TDataSet* d) { d->FieldByName("CAL_CULO")->SetAsString("x"); };
    ds.CreateDataSet();
    ds.AppendRecord({7});
    forma->DtsFrm->SetDataSet(&ds);
    // Type A gets the widest export, so a missing CAL_CULO can be put down to its being
    // calculated.
    gBoUsuarioTipoA = true;
    forma->ExportarDatos(1, archivo);
    EXPECT_EQ(Leido(), "7\r\n");
}

TEST_F(ExportarTest, FailedWriteRestoresControlsAndPosition) {
    // Opening the path for writing then fails, after the export has had the chance to move the
    // cursor and disable the controls.
    QDir().mkpath(archivo);  // a folder where the file should go
    EXPECT_THROW(forma->ExportarDatos(1, archivo), EInOutError);
    EXPECT_FALSE(datos->ControlsDisabled());
    EXPECT_EQ(datos->RecNo(), 2);
}

TEST_F(ExportarTest, MenuDialogsFiltersAndXml) {
    const QString xml = FRaiz.path() + "/export.xml";
    // Answers are used in the order pushed: the first for the text dialog, the second for the XML
    // one.
    respuestas.Push(mrOk, archivo);
    respuestas.Push(mrOk, xml);
    forma->Texto1Click(forma.get());
    forma->XML1Click(forma.get());
    ASSERT_EQ(respuestas.Requests().size(), 2u);
    EXPECT_EQ(respuestas.Requests()[0].filter, "*.txt|Texto");
    EXPECT_EQ(ToQtFilter(respuestas.Requests()[0].filter), "Texto (*.txt)");
    EXPECT_EQ(respuestas.Requests()[0].defaultExt, "txt");
    EXPECT_EQ(respuestas.Requests()[1].filter, "*.xml|Archivos XML");
    EXPECT_EQ(ToQtFilter(respuestas.Requests()[1].filter), "Archivos XML (*.xml)");
    EXPECT_EQ(respuestas.Requests()[1].defaultExt, "xml");
    EXPECT_FALSE(Leido().isEmpty());
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Luis"));
}

TEST_F(ExportarTest, NothingListedIsSaidAndNoFileIsAskedFor) {
    TClientDataSet vacio;
    vacio.FieldDefs.Add("COD_EMPL", TFieldType::ftInteger);
    vacio.CreateDataSet();
    TClientDataSet cerrado;
    // Covers an open dataset without rows, a closed one and none at all; all three must give the
    // same message.
    for (TDataSet* ds : std::initializer_list<TDataSet*>{&vacio, &cerrado, nullptr}) {
        forma->DtsFrm->SetDataSet(ds);
        respuestas.Clear();
        forma->Texto1Click(forma.get());
        forma->XML1Click(forma.get());
        // One message for each menu item and no file dialog in between.
        ASSERT_EQ(respuestas.Requests().size(), 2u);
        for (const auto& r : respuestas.Requests()) {
            EXPECT_EQ(r.kind, TDialogRequest::Message);
            EXPECT_EQ(r.text, "No hay datos para exportar: la lista está vacía.");
        }
        EXPECT_FALSE(QFile::exists(archivo));
    }
}

// The mask is recognised on either side of the bar. A description that already shows its mask does
// not get it twice, several masks are separated by blanks, pairs are joined by ";;" and "*.*"
// becomes "*".
TEST(FileDialogFilter, DescriptionAndMasksAsTheDialogShowsThem) {
    const struct {
        const char* filter;
        const char* shown;
    } casos[] = {
        {"*.txt|Texto", "Texto (*.txt)"},
        {"Texto|*.txt", "Texto (*.txt)"},
        {"Texto (*.txt)|*.txt", "Texto (*.txt)"},
        {"Imágenes|*.png;*.jpg|Todos|*.*", "Imágenes (*.png *.jpg);;Todos (*)"},
        {"Documentos PDF (*.pdf)|*.pdf", "Documentos PDF (*.pdf)"},
    };
    for (const auto& c : casos) EXPECT_EQ(ToQtFilter(c.filter), QString(c.shown)) << c.filter;
}

// ---- help, hints, modal guard ----------------------------------------------------------

TEST_F(FormaProcesosTest, HelpMessagesAndHelpFile) {
    const QString ini = FRaiz.path() + "/Corvane/Version/help.ini";
    // The first click finds no help file, the second a file without an entry for VE, and the third
    // a usable entry.
    forma->BitBtnAyudaClick(forma.get());
    QDir().mkpath(FRaiz.path() + "/Corvane/Version");
    {
        // The inner block closes the file, so its content is on disk before the next click reads
        // it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[AYUDAS]\nNM=nomina.chm\n");
    }
    forma->BitBtnAyudaClick(forma.get());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[AYUDAS]\nVE=c:\\Corvane\\Version\\vestrel.chm\n");
    }
    forma->BitBtnAyudaClick(forma.get());
    const auto& r = respuestas.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, "Archivo c:\\Corvane\\Version\\help.ini\rNo Existe en el Disco Duro!!");
    EXPECT_EQ(r[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(r[1].text, "No Existe Seccion en Archivo c:\\Corvane\\Version\\help.ini\rPara Modulo VE");
    EXPECT_EQ(r[2].kind, TDialogRequest::ShellOpen);
    EXPECT_EQ(r[2].target, FRaiz.path() + "/Corvane/Version/vestrel.chm");
}

TEST_F(FormaProcesosTest, HintsInTheStatusPanel) {
    Iniciar();
    Application.SetHint("Ayuda de control");
    EXPECT_EQ(forma->PD->Caption(), "Ayuda de control");
    Application.SetHint("");
    // An empty hint brings back the idle caption instead of blanking the panel.
    EXPECT_EQ(forma->PD->Caption(), TFrmFormaProcesos::kCaptionInactivo);
    forma->KSDBQbe1->SetHint("Query By Example");
    forma->ObjectMouseEnter(forma->KSDBQbe1);
    EXPECT_EQ(forma->PD->Caption(), "Query By Example");
    forma->ObjectMouseLeave(forma->KSDBQbe1);
    EXPECT_EQ(forma->PD->Caption(), TFrmFormaProcesos::kCaptionInactivo);
}

TEST_F(FormaProcesosTest, ModalGuardCountsNesting) {
    std::vector<bool> habilitada;
    respuestas.OnRequest = [&](const TDialogRequest&) {
        habilitada.push_back(forma->isEnabled());
        // Limited to the first request; otherwise each nested message would open another without
        // end.
        if (habilitada.size() == 1) ShowMessage("interior");  // a dialog opened from a dialog
        habilitada.push_back(forma->isEnabled());
    };
    ShowMessage("exterior");
    // Outer before, inner before, inner after, outer after. The fourth value matters: closing the
    // inner dialog must not enable the form while the outer one is open.
    EXPECT_EQ(habilitada, std::vector<bool>({false, false, false, false}));
    EXPECT_TRUE(forma->isEnabled());
    EXPECT_EQ(forma->NivelModal(), 0);
}

TEST_F(FormaProcesosTest, KitButtonsAreDressedAndLinked) {
    // The extra controls are created before Iniciar, because it is the start that walks the form
    // and dresses them.
    auto* nav = new TKNavegador(forma.get(), forma.get());
    auto* otraQbe = new TKSDBQbe(forma.get(), forma.get());
    otraQbe->Name = "KSDBQbe2";
    // An empty image, so that the glyph found later must have been set by the start.
    otraQbe->SetGlyph(QPixmap());
    otraQbe->SetHint("Buscar empleados");
    auto* notas = new TKNotas(forma.get(), forma.get());
    notas->Name = "NotasDetalle";
    auto* lista = new TKPField(forma.get(), forma.get());
    // The form's name becomes the Forma of each notes control, so it has to be set before the
    // start.
    forma->Name = "FrmPrueba";
    Iniciar();
    EXPECT_EQ(lista->Servidor, forma->DCOMCnction);
    EXPECT_EQ(nav->height(), 28);
    EXPECT_EQ(nav->Hints(), QStringList({"Primer Registro", "Anterior", "Siguiente", "Último Registro", "Insertar",
                                         "Borrar", "Editar", "Aplicar", "Cancelar", "Refrescar", "Aplicar Cambios",
                                         "Cancelar Cambios"}));
    EXPECT_FALSE(otraQbe->Glyph().isNull());
    EXPECT_FALSE(forma->KSDBQbe1->Flat());
    for (TKNotas* n : {notas, forma->NotasCorvane}) {
        EXPECT_EQ(n->Servidor, forma->DCOMCnction);
        EXPECT_EQ(n->Usuario, "ADMIN");
        EXPECT_EQ(n->Forma, "FrmPrueba");
        EXPECT_EQ(n->toolTip(), "Notas Transferencia de Archivos Gestion Documental");
    }
    // The hover handlers show a dressed button's hint in the status panel.
    QEvent entra(QEvent::Enter);
    // Delivered synchronously, so the caption can be checked on the next line.
    QCoreApplication::sendEvent(otraQbe, &entra);
    EXPECT_EQ(forma->PD->Caption(), "Buscar empleados");
    QEvent sale(QEvent::Leave);
    QCoreApplication::sendEvent(otraQbe, &sale);
    EXPECT_EQ(forma->PD->Caption(), TFrmFormaProcesos::kCaptionInactivo);
}

TEST_F(FormaProcesosTest, NotesGlyphShowsWhetherTheFormHasNotes) {
    Iniciar();
    EXPECT_EQ(forma->NotasCorvane->GlyphName(), "NOTAS");
    notas = 2;
    // The fake server reads notas at call time, so a second start on the same form sees two notes
    // and changes the glyph.
    Iniciar();
    EXPECT_EQ(forma->NotasCorvane->GlyphName(), "NOTASB");
}

TEST_F(FormaProcesosTest, DigiflagsMenuDoesNothingWithoutCodes) {
    // Iniciar has not run, so no codes were loaded for this form; the handler has to cope and open
    // no dialog.
    EXPECT_NO_THROW(forma->MnuIGnDigifClick(forma.get()));
    EXPECT_TRUE(respuestas.Requests().empty());
}

}  // namespace
