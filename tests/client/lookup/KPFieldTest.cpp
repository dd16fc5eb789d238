// The list-of-values button: its definition and the validation mode against
// the application-server peer.
#include "core/Dialogs.h"
#include "core/Forms.h"
#include "tests/client/data/PeerFixture.h"
#include "controls/KPField.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dataset/DBClient.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(KPFieldDefinition, NewButtonAndInicializar) {
    TKPField b;
    EXPECT_EQ(b.size(), QSize(24, 21));
    EXPECT_EQ(b.Titulo, " Lista de Valores ");
    EXPECT_FALSE(b.icon().isNull());
    for (const QStringList* l : {&b.Variables, &b.Valores, &b.SQL, &b.Destino, &b.Titulos}) EXPECT_TRUE(l->isEmpty());
    TClientDataSet ds;
    b.DataSet = &ds;
    b.SQL = {"SELECT 1"};
    b.Variables = {"A"};
    b.Destino = {"B"};
    b.Valores = {"x"};
    b.Titulos = {"T"};
    b.Titulo = "Otro";
    // Inicializar empties the five lists but leaves the title and the dataset alone, so a caller
    // can redefine the query without attaching the button again.
    b.Inicializar();
    for (const QStringList* l : {&b.Variables, &b.Valores, &b.SQL, &b.Destino, &b.Titulos}) EXPECT_TRUE(l->isEmpty());
    EXPECT_EQ(b.Titulo, "Otro");
    EXPECT_EQ(b.DataSet, &ds);
    QStringList origen = {"COD_EMPL"};
    // SetVariables takes a copy: the line added to origen afterwards must not appear in the
    // button.
    b.SetVariables(origen);
    origen << "otra";
    EXPECT_EQ(b.Variables, QStringList({"COD_EMPL"}));
}

// The new condition goes first and the existing one is wrapped in parentheses. Without them, AND
// would bind before OR, and "COD_EMPL = :P AND COD_EMPR = 1 OR COD_EMPR = 2" would accept any code
// as soon as company 2 has rows. In the last case the closing parenthesis must come before ORDER
// BY, so it lands at the start of that line.
TEST(KPFieldDefinition, ValidationStatementKeepsTheExistingConditionApart) {
    const QString c = "COD_EMPL = :P";
    struct Case {
        QStringList sql, esperado;
    } cases[] = {
        {{"SELECT COD_EMPL FROM BI_EMPLE"}, {"SELECT COD_EMPL FROM BI_EMPLE", "WHERE COD_EMPL = :P"}},
        {{"SELECT COD_EMPL FROM BI_EMPLE", "WHERE COD_EMPR = 1 OR COD_EMPR = 2"},
         {"SELECT COD_EMPL FROM BI_EMPLE", "WHERE COD_EMPL = :P AND (  COD_EMPR = 1 OR COD_EMPR = 2 )"}},
        {{"SELECT COD_EMPL FROM BI_EMPLE where COD_EMPR = 1", "ORDER BY COD_EMPL"},
         {"SELECT COD_EMPL FROM BI_EMPLE where COD_EMPL = :P AND (  COD_EMPR = 1", ") ORDER BY COD_EMPL"}},
    };
    for (const Case& k : cases) EXPECT_EQ(TKPField::SQLValidacion(k.sql, c), k.esperado) << k.sql.join("|").toStdString();
}

// The buttons made by NuevoBoton and their datasets belong to one form, which Application owns.
// The field under test is IDE_RESP in CdsDestino, starting at 1001.
class KPFieldValidation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedPeer().Started()) << SharedPeer().Error().toStdString();
        Application.Reset();
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        forma = new TForm(&Application);
        forma->Name = "FrmPrueba";
        ds = new TClientDataSet(forma);
        ds->Name = "CdsDestino";
        ds->FieldDefs.Add("IDE_RESP", TFieldType::ftFloat);
        ds->CreateDataSet();
        ds->AppendRecord({1001.0});
        ds->MergeChangeLog();
        ds->First();
    }
    void TearDown() override {
        // The form goes before the connection because its buttons hold a plain pointer to conn.
        delete forma;
        conn.reset();
        Application.Reset();
    }
    // Returns a button whose definition is complete, so a test changes just the part it is about.
    // The form owns the button, though a test may delete it sooner.
    TKPField* NuevoBoton(const QString& nombre) {
        auto* b = new TKPField(forma);
        b->Name = nombre;
        b->Validate = true;
        b->DataBaseName = "CORVANE";
        b->DataSet = ds;
        b->Servidor = conn.get();
        b->SQL = {"SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE", "WHERE COD_EMPR = 1"};
        b->Variables = {"COD_EMPL"};
        b->Destino = {"IDE_RESP"};
        return b;
    }
    std::unique_ptr<SDCOMConnection> conn;
    TForm* forma = nullptr;
    TClientDataSet* ds = nullptr;
    TRecordingResponder r;
};

TEST_F(KPFieldValidation, ConfigurationErrors) {
    // Each entry spoils a valid button in one way. The fourth clears both lists because emptying
    // one alone would give the message about unequal counts. Names are trimmed first: "  " counts
    // as no database name, and " NO_HAY " is reported as [NO_HAY].
    struct Case {
        std::function<void(TKPField*)> romper;
        QString mensaje;
    } cases[] = {
        {[](TKPField* b) { b->DataBaseName = "  "; }, " Error pendiente definir nombre de base de datos en [KPFld]"},
        {[](TKPField* b) { b->DataSet = nullptr; }, " Error pendiente definir query destino en [KPFld]"},
        {[](TKPField* b) { b->Destino << "X"; },
         " Error en parametrización de componente [KPFld] número de campos en variables y destino deben ser iguales "},
        {[](TKPField* b) { b->Variables.clear(); b->Destino.clear(); },
         " Error en parametrización de componente [KPFld] campos en variables y destino no definidos "},
        {[](TKPField* b) { b->Destino = {" NO_HAY "}; },
         " Error en parametrización de componente [KPFld] \r el campo [NO_HAY] no fue encontrado en query [CdsDestino]"},
        {[](TKPField* b) { b->AliasField = "a.b"; },
         " Error en parametrización de componente [KPFld] \r caracter [.] no valido en propiedad [AliasName] "},
    };
    for (const Case& c : cases) {
        // Deletes the button at the end of each case, although the form owns it, so that the next
        // case has no second button of the same name.
        std::unique_ptr<TKPField> b(NuevoBoton("KPFld"));
        c.romper(b.get());
        r.Clear();
        EXPECT_FALSE(b->Validar_Parametrizacion());
        // Checking stops at the first error, so exactly one message is shown per case.
        ASSERT_EQ(r.Requests().size(), 1u);
        EXPECT_EQ(r.Requests()[0].text, c.mensaje);
        EXPECT_EQ(r.Requests()[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(r.Requests()[0].buttons, unsigned(mbOK));
    }
}

TEST_F(KPFieldValidation, ThirtyFirstButtonIsRefused) {
    std::vector<TClientDataSet*> destinos;
    for (int i = 0; i < 31; ++i) {
        TKPField* b = NuevoBoton(QString("KPFld%1").arg(i + 1));
        // Each button gets its own dataset because registration writes the button's number into
        // the Tag of the destination field; with a shared field the numbers would overwrite each
        // other.
        auto* d = new TClientDataSet(forma);
        d->Name = QString("Cds%1").arg(i);
        d->FieldDefs.Add("IDE_RESP", TFieldType::ftFloat);
        d->CreateDataSet();
        b->DataSet = d;
        destinos.push_back(d);
    }
    NuevoBoton("KPFldOtro");  // a 32nd button
    TKPField probe;
    // One call on any button registers those found on the application's forms. The probe has no
    // owner and is not counted, which is why 32 is expected and not 33.
    probe.Conectar_Eventos();
    // The counter goes on past the limit: 32 buttons are counted although 30 are connected.
    EXPECT_EQ(gSiCantLupas, 32);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(destinos[size_t(i)]->FieldByName("IDE_RESP")->Tag, i + 1);
    // Index 30 is the 31st button. Its field keeps Tag 0, so it was not connected.
    EXPECT_EQ(destinos[30]->FieldByName("IDE_RESP")->Tag, 0);
    EXPECT_EQ(r.Texts().value(0), " Error se ha superado el máximo número \r de componentes lupa por aplicación [30]");
    EXPECT_EQ(r.Texts().size(), 2);  // the 31st and the 32nd
    EXPECT_TRUE(Application.Terminated);
}

TEST_F(KPFieldValidation, TypedValuesAreCheckedAgainstTheLookupQuery) {
    TKPField* b = NuevoBoton("KPFldResp");
    b->LookUpField = "NOM_EMPL";
    int anteriores = 0, cambios = 0;
    TField* f = ds->FieldByName("IDE_RESP");
    // Set before Conectar_Eventos, which puts its own validation on the field. The counters show
    // that the earlier handlers still run, once per change.
    f->OnValidate = [&](TField*) { ++anteriores; };
    f->OnChange = [&](TField*) { ++cambios; };
    b->Conectar_Eventos();
    b->Conectar_Eventos();  // registering again never saves the validation itself
    // The Tag is the link from field to button: 1 is the button's index in Lupas, which is used
    // from 1, leaving 0 for fields without a button.
    ASSERT_EQ(f->Tag, 1);
    ASSERT_EQ(Lupas[1], b);

    ds->Edit();
    // Assigning 1002 runs the lookup query, finds the employee and leaves the name in LookUpValue.
    // The button's SQL must read the same afterwards, although validation adds a condition to it.
    f->SetAsFloat(1002);
    EXPECT_EQ(b->LookUpValue, "Ana Maria");
    EXPECT_EQ(anteriores, 1);
    EXPECT_EQ(cambios, 1);
    EXPECT_TRUE(r.Requests().empty());
    EXPECT_EQ(b->SQL, QStringList({"SELECT COD_EMPL, NOM_EMPL FROM BI_EMPLE", "WHERE COD_EMPR = 1"}));

    // A null is accepted without a message and clears LookUpValue, but the earlier handler still
    // counts it.
    f->SetValue(Null());
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(b->LookUpValue, "");
    EXPECT_EQ(anteriores, 2);

    f->Tag += 1000;  // being filled by the lookup dialog: no query
    // With Tag at 1001 the unknown code is accepted unchecked; the earlier handler still runs and
    // brings the count to 3.
    f->SetAsFloat(999999);
    f->Tag -= 1000;
    EXPECT_EQ(f->AsFloat(), 999999.0);
    EXPECT_EQ(anteriores, 3);

    // A rejected value raises EAbort in both cases. With AbortOnError false the field ends up
    // null, and with true it keeps the previous 1001.
    struct Case {
        bool abortOnError;
        bool vacio;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abortOnError);
        // Puts 1001 back through the same mark, without a query, so that each case starts from a
        // known value.
        f->Tag += 1000;
        f->SetAsFloat(1001);
        f->Tag -= 1000;
        b->AbortOnError = c.abortOnError;
        r.Clear();
        // The employee number is refused because the button's query is limited to COD_EMPR = 1 and
        // that condition stays in force during validation.
        EXPECT_THROW(f->SetAsFloat(2001), EAbort);  // 2001 belongs to company 2
        EXPECT_EQ(r.Texts().value(0), " Valor para campo [IDE_RESP] no valido ");
        if (c.vacio)
            EXPECT_TRUE(f->IsNull());
        else
            EXPECT_EQ(f->AsFloat(), 1001.0);
    }
    // The validation dataset must be closed afterwards, including when the validation ended in an
    // exception.
    EXPECT_FALSE(ValidacionDataSet().Active());
}

}  // namespace
