// The query-by-example button over a client dataset served in process: the
// texts its runs send, the failure message, the field list and the click path.
#include "tests/client/qbe/FakeAppServer.h"
#include "controls/KSDBQbe.h"
#include "dataset/DBClient.h"

#include <gtest/gtest.h>
#include <ostream>
#include <memory>

namespace {

// Drives the button over a real TClientDataSet whose reads end in the fake server's list, so many
// checks compare the command text of the last read. The usual path sets the dataset's text, calls
// Inicializar, sets the company and runs Kquery. Click does the initialising itself and asks
// LlamarDialogo for the criterion, which a subclass answers without a window. The field-list tests
// rebuild the list with ArmarListaCampos and read it from gArCampos.
class KSDBQbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds = std::make_unique<TClientDataSet>();
        cds->Name = "Cds";
        cds->ProviderName = "DtsPTemporal";
        cds->SetAppServer(&server);
        server.onGetRecords = [](const TLecturaProveedor&) {
            return PacketOf({{"COD_EMPR", TFieldType::ftSmallint}, {"COD_EMPL", TFieldType::ftFloat}});
        };
        qbe = std::make_unique<TKSDBQbe>();
        qbe->SetDataset(cds.get());
    }
    // Empty also when nothing was read, so a comparison with real text fails if no query went out.
    QString Enviado() const { return server.reads.empty() ? QString() : server.reads.back().commandText; }

    // Declared first so that it is destroyed last: the dataset is given a pointer to it, and the
    // button one to the dataset.
    TFakeAppServer server;
    std::unique_ptr<TClientDataSet> cds;
    std::unique_ptr<TKSDBQbe> qbe;
};

struct KqueryCase {
    const char* name;
    QString base;
    // With 1 the base text already has a WHERE, so the company is joined with AND; with 0 the
    // company starts the WHERE.
    int tag;
    QString empresa;
    // Appended as it stands, so it brings its own leading blank and its AND or WHERE.
    QString consulta;
    QString esperado;
};
void PrintTo(const KqueryCase& c, std::ostream* os) { *os << c.name; }

class KqueryTextTest : public KSDBQbeTest, public ::testing::WithParamInterface<KqueryCase> {};

TEST_P(KqueryTextTest, SendsBaseCompanyAndCondition) {
    const auto& c = GetParam();
    cds->SetCommandText(c.base);
    qbe->Tag = c.tag;
    qbe->Inicializar(false);
    qbe->FCodEmpr = c.empresa;
    qbe->Kquery(c.consulta);
    EXPECT_EQ(Enviado(), c.esperado);
    EXPECT_TRUE(cds->Active());
    // The base text is kept for the next run.
    qbe->Kquery(c.consulta);
    // Building on the dataset's current text instead would repeat the company: WHERE COD_EMPR = 5
    // WHERE COD_EMPR = 5.
    EXPECT_EQ(Enviado(), c.esperado);
}

// A line end at the tail of the base is dropped, those inside it stay. The table alias a is put
// before the company column in upper case, as A.COD_EMPR, and a company of 0 counts as none.
INSTANTIATE_TEST_SUITE_P(
    Examples, KqueryTextTest,
    ::testing::Values(
        KqueryCase{"plain_where", "SELECT * FROM BI_EMPLE\r\n", 0, "5", "", "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 5"},
        KqueryCase{"alias", "select a.* from bi_emple a", 0, "5", "", "select a.* from bi_emple a WHERE A.COD_EMPR = 5"},
        KqueryCase{"existing_where", "Select  cod_empr, cod_empl\r\nfrom    bi_emple\r\nwhere 1 = 0", 1, "5",
                   " And  1=0",
                   "Select  cod_empr, cod_empl\r\nfrom    bi_emple\r\nwhere 1 = 0 AND COD_EMPR = 5 And  1=0"},
        KqueryCase{"no_company", "SELECT * FROM BI_EMPLE", 0, "", " WHERE 1=0", "SELECT * FROM BI_EMPLE WHERE 1=0"},
        KqueryCase{"company_zero", "SELECT * FROM BI_EMPLE", 0, "0", "", "SELECT * FROM BI_EMPLE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KSDBQbeTest, SetupHookRunsAfterTheCompanyAndBeforeTheCondition) {
    cds->SetCommandText("SELECT * FROM BI_EMPLE");
    qbe->Inicializar(false);
    qbe->FCodEmpr = "7";
    QString visto;
    // Copies the text as the dataset holds it at that moment, which shows that the company is
    // written into the dataset before the hook runs.
    qbe->OnSetupParametros = [&] { visto = cds->CommandText(); };
    qbe->Kquery(" AND 1=0");
    EXPECT_EQ(visto, "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 7");
    EXPECT_EQ(Enviado(), "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 7 AND 1=0");
}

TEST_F(KSDBQbeTest, FailedOpenNamesTheCriterionAndKeepsTheBase) {
    cds->SetCommandText("SELECT * FROM BI_EMPLE");
    qbe->Inicializar(false);
    qbe->FCodEmpr = "5";
    server.onGetRecords = [](const TLecturaProveedor&) -> TDataPacket {
        throw EDatabaseError("no such column: X");
    };
    try {
        qbe->Kquery(" AND X = 1");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "no such column: X\rCriterio de Busqueda :\r"
                               "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 5 AND X = 1");
        EXPECT_EQ(qbe->FMensajeError(), e.Message());
    }
    EXPECT_FALSE(cds->Active());
    // The failed text stays in the dataset, while the button still holds the base, with a line end
    // added, for the next run to start from.
    EXPECT_EQ(cds->CommandText(), "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 5 AND X = 1");
    EXPECT_EQ(qbe->SQLOrig(), "SELECT * FROM BI_EMPLE\r\n");
}

TEST_F(KSDBQbeTest, RunWithoutDatasetDoesNothing) {
    TKSDBQbe sola;
    EXPECT_NO_THROW(sola.Kquery(" AND 1=0"));
    EXPECT_NO_THROW(sola.Click());
    EXPECT_TRUE(server.reads.empty());
}

// The button has to learn that its dataset is being destroyed; otherwise it would keep a pointer
// to freed memory.
TEST_F(KSDBQbeTest, DatasetReferenceClearedWhenTheDatasetGoes) {
    cds.reset();
    EXPECT_EQ(qbe->Dataset(), nullptr);
}

// Fields of every kind that the field list must sort out.
class ListaCamposTest : public KSDBQbeTest {
protected:
    // The columns missing from the plain list fail for different reasons: COD_EMPR is the company,
    // FOT_EMPL a blob, ADJ_GUID and ACT_USUA go by their names, OCU_LTO is hidden and CAL_CULO
    // calculated.
    void SetUp() override {
        KSDBQbeTest::SetUp();
        cds->AddField("COD_EMPR", TFieldType::ftSmallint);
        cds->AddField("COD_EMPL", TFieldType::ftFloat)->SetDisplayLabel("Código");
        cds->AddField("NOM_EMPL", TFieldType::ftString, 40);
        cds->AddField("FEC_INGR", TFieldType::ftDate);
        cds->AddField("FEC_HORA", TFieldType::ftDateTime);
        cds->AddField("OBS_EMPL", TFieldType::ftMemo);
        cds->AddField("FOT_EMPL", TFieldType::ftBlob);
        cds->AddField("ADJ_GUID", TFieldType::ftString, 36);
        cds->AddField("ACT_USUA", TFieldType::ftString, 10);
        cds->AddField("OCU_LTO", TFieldType::ftString, 10)->Visible = false;
        cds->AddField("CAL_CULO", TFieldType::ftString, 10, TFieldKind::fkCalculated);
        cds->AddField("NOM_WIDE", TFieldType::ftWideString, 10);
        cds->AddField("TIP_FIJO", TFieldType::ftFixedChar, 2);
        cds->SetCommandText("SELECT * FROM BI_EMPLE");
    }
    QStringList Nombres() {
        QStringList r;
        for (const auto& c : qbe->gArCampos()) r << c.lStNombCampo + ":" + c.lStTipoCampo;
        return r;
    }
};

TEST_F(ListaCamposTest, OffersOnlyPlainVisibleDataFields) {
    qbe->Inicializar(false);
    qbe->ArmarListaCampos();
    // Entries keep the order in which the fields were added. S comes from ftString alone: the wide
    // and fixed character columns get I, like the number.
    EXPECT_EQ(Nombres(), QStringList({"COD_EMPL:I", "NOM_EMPL:S", "FEC_INGR:D", "FEC_HORA:D", "OBS_EMPL:M",
                                      "NOM_WIDE:I", "TIP_FIJO:I"}));
    EXPECT_EQ(qbe->gArCampos()[0].lStDescCampo, "Código");
    EXPECT_EQ(qbe->gSiCantCampos(), 7);
}

TEST_F(ListaCamposTest, RefrescarOffersCompanyAuditorOffersAuditColumns) {
    qbe->Refrescar = true;
    qbe->Inicializar(true);
    qbe->ArmarListaCampos();
    const QStringList n = Nombres();
    EXPECT_TRUE(n.contains("COD_EMPR:I"));
    EXPECT_TRUE(n.contains("ACT_USUA:S"));
    EXPECT_FALSE(n.contains("ADJ_GUID:S"));
}

// CAS_CONT follows its visibility, not the caller's list. The first row lists it, yet being
// visible it is offered and taken off the list; hidden or missing, it is added to the list.
TEST_F(ListaCamposTest, ExcludedFieldsAndCasCont) {
    const struct {
        const char* name;
        bool conCasCont, visible;
        QStringList excluir;
        bool ofrecido;       // CAS_CONT offered
        bool excluidoLuego;  // CAS_CONT in ExcluirCampos afterwards
    } casos[] = {
        {"visible_listed_is_offered", true, true, {"cas_cont", "cod_empl"}, true, false},
        {"hidden_is_excluded", true, false, {}, false, true},
        {"missing_is_excluded", false, false, {}, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        ds.AddField("COD_EMPL", TFieldType::ftFloat);
        if (c.conCasCont) ds.AddField("CAS_CONT", TFieldType::ftString, 8)->Visible = c.visible;
        // A new button for each row, since ArmarListaCampos changes the exclusion list.
        TKSDBQbe b;
        b.SetDataset(&ds);
        b.SetExcluirCampos(c.excluir);
        b.ArmarListaCampos();
        QStringList n;
        for (const auto& r : b.gArCampos()) n << r.lStNombCampo;
        EXPECT_EQ(n.contains("CAS_CONT"), c.ofrecido);
        EXPECT_FALSE(n.contains("COD_EMPL") && c.excluir.contains("cod_empl"));
        EXPECT_EQ(b.ExcluirCampos().contains("CAS_CONT", Qt::CaseInsensitive), c.excluidoLuego);
    }
}

TEST_F(ListaCamposTest, CriterionFollowsTheColumnWhenItGainsAPrefix) {
    qbe->Inicializar(false);
    qbe->ArmarListaCampos();
    qbe->gArCampos()[0].lStValoCampo = "  = 5 ";
    cds->SetCommandText("select a.* from bi_emple a");
    // The new text is analysed before the rebuild, which then carries the criterion from COD_EMPL
    // over to a.COD_EMPL and trims its blanks.
    qbe->AnalizarComando();
    qbe->ArmarListaCampos();
    ASSERT_EQ(qbe->gArCampos()[0].lStNombCampo, "a.COD_EMPL");
    EXPECT_EQ(qbe->gArCampos()[0].lStValoCampo, "= 5");
    // A second rebuild carries it over through the prefixed name.
    qbe->ArmarListaCampos();
    EXPECT_EQ(qbe->gArCampos()[0].lStValoCampo, "= 5");
    // Inicializar drops it.
    qbe->Inicializar(false);
    qbe->ArmarListaCampos();
    EXPECT_EQ(qbe->gArCampos()[0].lStValoCampo, "");
}

// The select list has two entries for three fields. COD_EMPL has the prefix of its own entry; the
// other two, covered by the star, get E as well instead of words from after FROM. TieneNroCont
// still recognises its column behind the prefix.
TEST_F(KSDBQbeTest, JoinNamesNeverReadPastTheSelectList) {
    TClientDataSet ds;
    ds.AddField("COD_EMPL", TFieldType::ftFloat);
    ds.AddField("NOM_EMPL", TFieldType::ftString, 20);
    ds.AddField("NRO_CONT", TFieldType::ftInteger);
    ds.SetCommandText("SELECT E.COD_EMPL, * FROM BI_EMPLE E, NM_CONTR C");
    TKSDBQbe b;
    b.SetDataset(&ds);
    b.Inicializar(false);
    b.ArmarListaCampos();
    QStringList n;
    for (const auto& r : b.gArCampos()) n << r.lStNombCampo;
    EXPECT_EQ(n, QStringList({"E.COD_EMPL", "E.NOM_EMPL", "E.NRO_CONT"}));
    EXPECT_TRUE(b.TieneNroCont());
}

// A button whose dialog answers at once.
class TQbeAceptada : public TKSDBQbe {
public:
    QString criterios;
    int llamadas = 0;

protected:
    bool LlamarDialogo(QString& c) override {
        ++llamadas;
        c = criterios;
        return !criterios.isEmpty();
    }
};

TEST_F(KSDBQbeTest, ClickRunsTheFormHandlerAndThePlainQuery) {
    TQbeAceptada b;
    b.SetDataset(cds.get());
    cds->SetCommandText("SELECT * FROM BI_EMPLE");
    b.FCodEmpr = "5";
    int clics = 0;
    b.OnClick = [&](TComponent*) { ++clics; };
    b.criterios = " AND (COD_EMPL = 1)";
    b.Click();
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(b.Inicializo());
    // The company already supplies the WHERE, so the criterion starts with AND.
    EXPECT_FALSE(b.ConWhere());
    EXPECT_EQ(Enviado(), "SELECT * FROM BI_EMPLE WHERE COD_EMPR = 5 AND (COD_EMPL = 1)");

    // Cancelled: the dataset keeps its query and rows.
    const size_t lecturas = server.reads.size();
    b.criterios.clear();
    b.Click();
    EXPECT_EQ(server.reads.size(), lecturas);
    EXPECT_TRUE(cds->Active());
}

// ConWhere tells whether the criterion must open the WHERE itself: true when there is no company,
// with a blank-padded 0 counting as none, and Tag is 0. The criterion is empty here, so the dialog
// reports a cancel, and the flag is set all the same.
TEST_F(KSDBQbeTest, WhereFlagDependsOnCompanyAndTag) {
    const struct {
        QString empresa;
        int tag;
        bool conWhere;
    } casos[] = {{"", 0, true}, {" 0 ", 0, true}, {"", 1, false}, {"5", 0, false}};
    for (const auto& c : casos) {
        TQbeAceptada b;
        b.SetDataset(cds.get());
        b.FCodEmpr = c.empresa;
        b.Tag = c.tag;
        b.Click();
        EXPECT_EQ(b.ConWhere(), c.conWhere) << c.empresa.toStdString() << " " << c.tag;
        EXPECT_EQ(b.llamadas, 1);
    }
}

TEST_F(KSDBQbeTest, ClickWithStatusLettersRunsTheJoin) {
    TQbeAceptada b;
    b.SetDataset(cds.get());
    cds->SetCommandText("SELECT * FROM BI_EMPLE E\r\n");
    b.FCodEmpr = "5";
    // Makes Click take the join; with no letters, as in the plain click test, it sends the simple
    // query.
    b.FStValorIndicador = "A";
    // The contract page is off, yet its values join with the status letters.
    b.FFiltrosContrato[1] = "100";  // COD_CCOS
    b.criterios = " ORDER BY 1";
    b.Click();
    // Doubled blanks are part of the expected text. The company condition stands in both the inner
    // and the outer query, and the status letter arrives quoted in an IN list.
    const QString interior = "SELECT DISTINCT E.COD_EMPL FROM BI_EMPLE E, NM_CONTR  WHERE E.COD_EMPR =5  AND "
                             " E.COD_EMPR = NM_CONTR.COD_EMPR AND E.COD_EMPL = NM_CONTR.COD_EMPL"
                             " AND (NM_CONTR.COD_CCOS=100) AND NM_CONTR.IND_ACTI in ('A')";
    // The criterion goes after the closing parenthesis, so ORDER BY sorts the outer query.
    EXPECT_EQ(Enviado(), "SELECT E.*  FROM BI_EMPLE E  WHERE E.COD_EMPR =5  AND E.COD_EMPL IN ( " + interior +
                             ")  ORDER BY 1");
}

TEST_F(KSDBQbeTest, JoinFiltersAreLiteralsAndPartsAreJoinedByAnd) {
    TQbeAceptada b;
    b.SetDataset(cds.get());
    cds->SetCommandText("SELECT * FROM BI_EMPLE E");
    b.FCodEmpr = "";
    b.FBoFiltroAdicionalContr = true;
    b.FFiltrosContrato[1] = "100";          // COD_CCOS
    b.FBoFiltroAdicionalEmple = true;
    // A text value is quoted, unlike the number above. Its own quote is doubled to O''Neil so that
    // it stays inside the literal, and UPPER on both sides makes the comparison ignore case.
    b.FFiltrosEmpleado[1] = "O'Neil";       // APE_EMPL
    b.criterios = "";
    // KqueryJoin is called directly, so the initialising that Click would do is done by hand.
    b.Inicializar(false);
    b.KqueryJoin("");
    const QString texto = Enviado();
    EXPECT_TRUE(texto.contains(" E.COD_EMPL = NM_CONTR.COD_EMPL AND (NM_CONTR.COD_CCOS=100) AND  E.COD_EMPL = "
                               "BI_EMPLE.COD_EMPL AND (UPPER (BI_EMPLE.APE_EMPL) LIKE UPPER ('O''Neil'))"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("FROM BI_EMPLE E, NM_CONTR  WHERE ")) << texto.toStdString();
    // Without a company the outer query begins its own WHERE.
    EXPECT_TRUE(texto.startsWith("SELECT E.*  FROM BI_EMPLE E WHERE E.COD_EMPL IN ( ")) << texto.toStdString();
}

}  // namespace
