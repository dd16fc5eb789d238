// The Orfeo data module against the application-server peer: the name
// cascade of the request row, the filings copied from GN_RGORF, the readers
// of the service's XML answers and the copy of a filing's classification
// into GN_LGORF.
#include "tests/support/AppServerPeer.h"
#include "dms/DtmOrfeoData.h"
#include "remote/VariantJson.h"
#include "core/XMLDoc.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One peer process serves the whole suite, while each test gets its own connection and data
// module. What a test writes to the database outlives it, which is why the log tests delete their
// rows at the end.
class OrfeoDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sPeer = new TAppServerPeerProcess(); }
    static void TearDownTestSuite() {
        delete sPeer;
        sPeer = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running against a server that did not
        // start.
        ASSERT_TRUE(sPeer->Started()) << sPeer->Error().toStdString();
        Application.Tag = 1;
        conn = std::make_unique<SDCOMConnection>(nullptr, "DCOMCnction");
        conn->SetServerName("KVestrel.KVestrelDmr");
        conn->SetConnected(true);
        // The module is made after the connection is open and is handed a plain pointer to it.
        // TearDown therefore deletes the module first and the connection second.
        DtmOrfeoData = new TDtmOrfeoData(nullptr);
        DtmOrfeoData->SetRemoteServer(conn.get());
        d = DtmOrfeoData;
    }
    void TearDown() override {
        delete DtmOrfeoData;
        conn.reset();
        Application.Tag = 0;
    }
    // The request row as the wizard keeps it: a fresh row being inserted.
    void NuevaSolicitud() {
        // The impossible condition brings the columns and no rows. Insert then opens a row that
        // these tests edit but do not post.
        d->SClntDtStGnRGorf->SetCommandText("Select * from GN_RGORF Where 1 = 0");
        d->SClntDtStGnRGorf->Open();
        d->SClntDtStGnRGorf->Insert();
    }
    TField* F(const char* name) const { return d->SClntDtStGnRGorf->FieldByName(name); }
    // Writing the value is the event under test: the module reacts to the change by clearing lower
    // levels and looking up names.
    void Poner(const char* name, const QVariant& v) { F(name)->SetValue(v); }
    // The catalogue reads since the last clear: "provider P_A=1 P_B=2".
    QStringList Lecturas() const {
        // One string for each GetRecords call, in the order received and with its parameters, so a
        // comparison also shows a read that was not expected or came out of order.
        QStringList out;
        for (const auto& c : sPeer->CallsOf("GetRecords")) {
            const QJsonObject o = c.toObject();
            QString s = o["provider"].toString();
            for (const auto& p : o["params"].toArray())
                s += " " + p.toObject()["name"].toString() + "=" + JsonToVariant(p.toObject()["value"]).toString();
            out << s;
        }
        return out;
    }
    // A complete classification and place, every name found.
    void Completa() {
        // The order is required: a higher code clears the codes below it. With DEP_ORFE written
        // after SER_ORFE, for example, series 10 would be lost. The type's name is written by hand
        // at the end, after the changes that would clear it.
        for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, int>>{
                 {"CON_ORFE", 1}, {"PAI_ORFE", 170}, {"DTO_ORFE", 5}, {"MPI_ORFE", 88},
                 {"DEP_ORFE", 100}, {"SER_ORFE", 10}, {"SUB_ORFE", 1}, {"TIP_DOCU", 2}})
            Poner(campo, valor);
        Poner("DtfNmbTipo", "Certificado Laboral");
    }

    static TAppServerPeerProcess* sPeer;
    std::unique_ptr<SDCOMConnection> conn;
    TDtmOrfeoData* d = nullptr;
};
TAppServerPeerProcess* OrfeoDataTest::sPeer = nullptr;

TEST_F(OrfeoDataTest, OpeningForIntegrationOpensMediaFilingTypesAndContinents) {
    d->OpenDataForIntegration();
    EXPECT_EQ(d->SClntDtStOrfeo_trd_medios->RecordCount(), 3);
    EXPECT_EQ(d->SClntDtStOrfeo_trd_tiposrads->Lookup("sgd_trad_codigo", 3, "sgd_trad_descr").toString(), "Memorando Interno");
    EXPECT_EQ(d->SClntDtStOrfeo_divipola_continentes->RecordCount(), 1);
    EXPECT_EQ(d->SClntDtStOrfeo_trd_medios->FieldByName("mrec_desc")->DisplayLabel(), "Descrpición Medio");
    // The dependencies catalogue is not part of this opening and stays closed.
    EXPECT_FALSE(d->SClntDtStOrfeo_trd_dependencias->Active());
    EXPECT_EQ(d->DtsOrfeo_trd_medios->DataSet(), d->SClntDtStOrfeo_trd_medios);
}

TEST_F(OrfeoDataTest, FullRowShowsEveryName) {
    NuevaSolicitud();
    Completa();
    // Seven of these names are looked up from the codes. The last, DtfNmbTipo, is the text that
    // Completa wrote, and it must survive the lookups.
    const std::pair<const char*, const char*> nombres[] = {
        {"DtfNmbContinente", "América"}, {"DtfNmbPais", "Colombia"}, {"DtfNmbDepto", "Antioquia"},
        {"DtfNmbMunicipio", "Bello"}, {"DtfNmbDependencia", "Gestión Humana"}, {"DtfNmbSerie", "Historias Laborales"},
        {"DtfNmbSubSerie", "Hojas de Vida"}, {"DtfNmbTipo", "Certificado Laboral"}};
    for (const auto& [campo, nombre] : nombres) EXPECT_EQ(F(campo)->AsString(), QString::fromUtf8(nombre)) << campo;
    // Finding the names must not post the row or take it out of insertion.
    EXPECT_EQ(d->SClntDtStGnRGorf->State(), dsInsert);
}

// Each code change on a complete row: what becomes null, what is read from
// the server, and the name the level shows.
TEST_F(OrfeoDataTest, CodeChangeCascade) {
    // One change on a complete row. `nulos` are the fields that must be null afterwards,
    // `lecturas` the exact server reads in order, and `calculado` the name field to check; when it
    // is null, no name is checked.
    struct Caso {
        const char* campo;
        QVariant valor;
        QStringList nulos;
        QStringList lecturas;
        const char* calculado;
        const char* nombre;   // nullptr: no name
    };
    // Example: with continent 1 set, PAI_ORFE := 218 clears department and municipality, reads the
    // countries with P_ID_CONT=1 and shows Ecuador. CON_ORFE := 1 writes the value already there
    // and still clears everything below. Continent and dependency changes cause no read. A new
    // person clears the classification from the dependency down.
    const Caso casos[] = {
        {"CON_ORFE", 1, {"PAI_ORFE", "DtfNmbPais", "DTO_ORFE", "DtfNmbDepto", "MPI_ORFE", "DtfNmbMunicipio"}, {},
         "DtfNmbContinente", "América"},
        {"PAI_ORFE", 218, {"DTO_ORFE", "DtfNmbDepto", "MPI_ORFE", "DtfNmbMunicipio"},
         {"SPrvdrOrfeo_divipola_paises P_ID_CONT=1"}, "DtfNmbPais", "Ecuador"},
        {"DTO_ORFE", 76, {"MPI_ORFE", "DtfNmbMunicipio"},
         {"SPrvdrOrfeo_divipola_departamentos P_ID_CONT=1 P_ID_PAIS=170"}, "DtfNmbDepto", "Valle del Cauca"},
        {"MPI_ORFE", 1, {}, {"SPrvdrOrfeo_divipola_externos P_ID_CONT=1 P_ID_PAIS=170 P_DPTO_CODI=5"},
         "DtfNmbMunicipio", "Medellín"},
        {"DEP_ORFE", 200, {"SER_ORFE", "DtfNmbSerie", "SUB_ORFE", "DtfNmbSubSerie", "TIP_DOCU", "DtfNmbTipo"}, {},
         "DtfNmbDependencia", "Jurídica"},
        {"SER_ORFE", 20, {"SUB_ORFE", "DtfNmbSubSerie", "TIP_DOCU", "DtfNmbTipo"},
         {"SPrvdrOrfeo_trd_series P_DEPE_CODI=100"}, "DtfNmbSerie", "Contratos"},
        {"SUB_ORFE", 2, {"TIP_DOCU", "DtfNmbTipo"}, {"DtsPTemporal P_DEPE_CODI=100 P_SGD_SRD_CODIGO=10"},
         "DtfNmbSubSerie", "Afiliaciones"},
        {"IDE_RESP", 1002.0,
         {"DEP_ORFE", "DtfNmbDependencia", "SER_ORFE", "DtfNmbSerie", "SUB_ORFE", "DtfNmbSubSerie", "TIP_DOCU", "DtfNmbTipo"},
         {}, nullptr, nullptr},
        // Codes that are not in their catalogue.
        {"CON_ORFE", 9, {"PAI_ORFE", "DtfNmbPais", "DTO_ORFE", "DtfNmbDepto", "MPI_ORFE"}, {}, "DtfNmbContinente", nullptr},
        {"PAI_ORFE", 999, {"DTO_ORFE", "DtfNmbDepto", "MPI_ORFE"}, {"SPrvdrOrfeo_divipola_paises P_ID_CONT=1"},
         "DtfNmbPais", nullptr},
        {"DEP_ORFE", 999, {"SER_ORFE", "SUB_ORFE", "TIP_DOCU"}, {}, "DtfNmbDependencia", nullptr},
        {"SER_ORFE", 30, {"SUB_ORFE", "TIP_DOCU"}, {"SPrvdrOrfeo_trd_series P_DEPE_CODI=100"}, "DtfNmbSerie", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " := " + c.valor.toString().toStdString());
        // Each case gets its own complete row, so the fields one case cleared don't reach the
        // next. The calls are cleared after Completa because filling the row reads catalogues too.
        NuevaSolicitud();
        Completa();
        sPeer->ClearCalls();
        Poner(c.campo, c.valor);
        for (const QString& n : c.nulos) EXPECT_TRUE(F(n.toLatin1())->IsNull()) << n.toStdString();
        EXPECT_EQ(Lecturas(), c.lecturas);
        // The person's case names no field to check and is skipped here.
        if (c.calculado) {
            if (c.nombre) EXPECT_EQ(F(c.calculado)->AsString(), QString::fromUtf8(c.nombre));
            else EXPECT_TRUE(F(c.calculado)->IsNull()) << F(c.calculado)->AsString().toStdString();
        }
        // Drops the unposted row and closes the dataset, so that NuevaSolicitud can set its
        // command and open it again.
        d->SClntDtStGnRGorf->Cancel();
        d->SClntDtStGnRGorf->Close();
    }
}

TEST_F(OrfeoDataTest, ALevelNotFoundStopsTheLookupsBelowIt) {
    NuevaSolicitud();
    // 9 is not in the continents. Country 170 would be found under continent 1, but here the
    // lookups below must stop without asking the server anything.
    Poner("CON_ORFE", 9);
    sPeer->ClearCalls();
    Poner("PAI_ORFE", 170);
    Poner("DTO_ORFE", 5);
    Poner("MPI_ORFE", 1);
    EXPECT_TRUE(F("DtfNmbPais")->IsNull());
    EXPECT_TRUE(F("DtfNmbDepto")->IsNull());
    EXPECT_TRUE(F("DtfNmbMunicipio")->IsNull());
    EXPECT_TRUE(Lecturas().isEmpty());

    // The same rule on the classification side: series 10 exists under dependency 100, yet it is
    // not looked up under an unknown dependency.
    Poner("DEP_ORFE", 999);
    sPeer->ClearCalls();
    Poner("SER_ORFE", 10);
    Poner("SUB_ORFE", 1);
    EXPECT_TRUE(F("DtfNmbSerie")->IsNull());
    EXPECT_TRUE(F("DtfNmbSubSerie")->IsNull());
    EXPECT_TRUE(Lecturas().isEmpty());
    // A found continent again: the country below it is looked up.
    Poner("CON_ORFE", 1);
    Poner("PAI_ORFE", 170);
    EXPECT_EQ(F("DtfNmbPais")->AsString(), "Colombia");
}

TEST_F(OrfeoDataTest, NamesWrittenByAListOfValuesStay) {
    NuevaSolicitud();
    Completa();
    // The name goes in before the code, in the way a list of values may write both. The code
    // change that follows must leave the name standing.
    Poner("DtfNmResponsable", "Perez Rojas Juan Carlos");
    Poner("IDE_RESP", 1001.0);
    Poner("RAD_ASUN", "x");   // a later change recalculates the row
    Poner("EXP_DOCU", "E");
    EXPECT_EQ(F("DtfNmResponsable")->AsString(), "Perez Rojas Juan Carlos");
    // Writing IDE_RESP cleared the classification that Completa had set, so it is entered again
    // from the top level down.
    Poner("DEP_ORFE", 100);
    Poner("SER_ORFE", 10);
    Poner("SUB_ORFE", 1);
    Poner("TIP_DOCU", 2);
    Poner("DtfNmbTipo", "Certificado Laboral");
    EXPECT_TRUE(d->ConcatenarDatosAsunto());
    // The subject is type code, type name, person and person's name, joined by underscores. It
    // replaces the "x" typed before.
    EXPECT_EQ(F("RAD_ASUN")->AsString(), "2_Certificado Laboral_1001_Perez Rojas Juan Carlos");
    EXPECT_EQ(F("DtfNmbDependencia")->AsString(), "Gestión Humana");
}

TEST_F(OrfeoDataTest, SubjectOfAnEmptyRowIsItsSeparators) {
    NuevaSolicitud();
    EXPECT_TRUE(d->ConcatenarDatosAsunto());
    // Four empty parts and the three underscores between them. The call still answers true.
    EXPECT_EQ(F("RAD_ASUN")->AsString(), "___");
}

TEST_F(OrfeoDataTest, OpeningTheRequestRowsListsTheirFilings) {
    d->SClntDtStGnRGorf->SetCommandText("Select * from GN_RGORF where COD_EMPR = 1 order by RAD_DOCU");
    d->SClntDtStGnRGorf->Open();
    TClientDataSet* lista = d->CDSClone();
    // Opening the request rows has already built the list; no other call is needed.
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(d->SDtsRadicados->DataSet(), lista);
    // One row for each filing of company 1. The list can't be edited and stands on its first row,
    // although the copy ran to the end.
    ASSERT_EQ(lista->RecordCount(), 3);
    EXPECT_TRUE(lista->ReadOnly);
    EXPECT_EQ(lista->RecNo(), 1);
    EXPECT_EQ(lista->FieldByName("Radicado")->AsString(), "20250000101");
    EXPECT_EQ(lista->FieldByName("Asunto")->AsString(), "1_Hoja de Vida_1001_Perez Rojas Juan Carlos");
    EXPECT_EQ(lista->FieldByName("Fecha")->AsString(), "06/05/2025 09:30:00");
    EXPECT_EQ(d->SClntDtStGnRGorf->FieldByName("DtfNmbDependencia")->AsString(), "Gestión Humana");

    // An empty result leaves the list as it was.
    d->SClntDtStGnRGorf->Close();
    d->SClntDtStGnRGorf->SetCommandText("Select * from GN_RGORF Where 1 = 0");
    d->SClntDtStGnRGorf->Open();
    // The same object, not an equal copy: opening without rows must not rebuild the list.
    EXPECT_EQ(d->CDSClone(), lista);
    EXPECT_EQ(lista->RecordCount(), 3);

    // A dependency change discards it, also when nothing else changes.
    d->SClntDtStGnRGorf->Insert();
    Poner("DEP_ORFE", 100);
    // Both the list and the source that shows it are empty now. `lista` is not used from here on.
    EXPECT_EQ(d->CDSClone(), nullptr);
    EXPECT_EQ(d->SDtsRadicados->DataSet(), nullptr);
    // A further change, with no list left to discard, must be harmless.
    Poner("DEP_ORFE", 200);
    EXPECT_EQ(d->CDSClone(), nullptr);
}

// ------------------------------------------------------------- XML readers

struct Lectura {
    // Names the case in the failure trace.
    const char* caso;
    int lector;          // 0 filings, 1 case files, 2 case file data, 3 new filing
    const char* xml;
    QStringList filas;   // the rows, columns joined by "|"
    const char* error;   // a part of the error's message; nullptr: no error
};

// Gives the rows in order, with the cursor put back on the first one. A null dataset gives an
// empty list, the same as one without rows, so callers check the pointer separately. A missing
// value shows as nothing between bars, as in "7|A|".
QStringList Filas(TClientDataSet* ds) {
    QStringList out;
    if (!ds) return out;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        QStringList cols;
        for (TField* f : ds->Fields()) cols << f->AsString();
        out << cols.join('|');
    }
    ds->First();
    return out;
}

TEST(OrfeoXmlReaders, AnswersOfTheService) {
    const Lectura casos[] = {
        {"filings", 0,
         "<Radicados><Row><Radicado>101</Radicado><Asunto>Contrato &amp; anexos</Asunto><Fecha>2025-01-02</Fecha></Row>"
         "<Row><Fecha>2025-02-03</Fecha><Radicado>102</Radicado><Asunto>B</Asunto><Otro>x</Otro></Row></Radicados>",
         {"101|Contrato & anexos|2025-01-02", "102|B|2025-02-03"}, nullptr},
        {"row without Fecha", 0, "<R><F><Radicado>7</Radicado><Asunto>A</Asunto></F></R>", {"7|A|"}, nullptr},
        {"no rows", 0, "<Radicados/>", {}, nullptr},
        {"values cut to the column size", 3,
         "<X><Y><Radicado>123456789012345678901234</Radicado><Expediente>E</Expediente>"
         "<Identificador>I</Identificador></Y></X>",
         {"12345678901234567890|E|I"}, nullptr},
        {"case files", 1, "<E><F><Expediente>EXP-1</Expediente></F><F><Expediente>EXP-2</Expediente></F></E>",
         {"EXP-1", "EXP-2"}, nullptr},
        {"case file data", 2,
         "<E><F><Estado>Abierto</Estado><Nombre>N</Nombre><Asunto>A</Asunto><Responsable>R</Responsable>"
         "<Dependencia>D</Dependencia><TRD>1.2</TRD></F></E>",
         {"Abierto|N|A|R|D|1.2"}, nullptr},
        {"new filing with a declaration and CDATA", 3,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><Radicados><Row><Radicado>20250001</Radicado>"
         "<Expediente><![CDATA[EXP-<1>]]></Expediente><Identificador>ORF-1</Identificador></Row></Radicados>",
         {"20250001|EXP-<1>|ORF-1"}, nullptr},
        {"empty text", 0, "", {}, "Final prematuro del documento"},
        {"plain text", 3, "Servicio no disponible", {}, "line 1"},
        {"unclosed", 0, "<Radicados><Row><Radicado>1</Radicado></Row>", {}, "Final prematuro del documento"},
        {"two document elements", 1, "<A/><B/>", {}, "Contenido extra"},
        {"internal entity", 0,
         "<!DOCTYPE R [<!ENTITY x \"secreto\">]><R><F><Radicado>&x;</Radicado></F></R>", {},
         "Document type declarations are not allowed"},
        {"exponential entities", 0,
         "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><R><F><Asunto>&c;&c;&c;&c;</Asunto></F></R>", {},
         "Document type declarations are not allowed"},
        {"external entity", 3,
         "<!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><R><F><Radicado>&e;</Radicado></F></R>", {},
         "Document type declarations are not allowed"},
        {"undeclared entity", 2, "<R><F><Estado>&nada;</Estado></F></R>", {}, "nada"},
    };
    for (const Lectura& c : casos) {
        SCOPED_TRACE(c.caso);
        TDtmOrfeoData d(nullptr);
        using Lector = bool (TDtmOrfeoData::*)(const QString&);
        const Lector lectores[] = {&TDtmOrfeoData::GetDataDocumentsFromXML, &TDtmOrfeoData::GetDataExpedientesFromXML,
                                   &TDtmOrfeoData::GetInfoExpedientesFromXML, &TDtmOrfeoData::GetInfoFileUploadFromXML};
        auto lista = [&]() {
            switch (c.lector) {
            case 0: return d.CDSClone();
            case 1: return d.CDSExpedientes();
            case 2: return d.CDSExpediente();
            default: return d.CDSInfoFile();
            }
        };
        if (c.error) {
            try {
                (d.*lectores[c.lector])(QString::fromUtf8(c.xml));
                ADD_FAILURE() << "no error";
            } catch (const EDOMParseError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
            }
            EXPECT_EQ(lista(), nullptr);
            continue;
        }
        (d.*lectores[c.lector])(QString::fromUtf8(c.xml));
        ASSERT_NE(lista(), nullptr);
        EXPECT_EQ(Filas(lista()), c.filas);
        EXPECT_EQ(lista()->ReadOnly, c.lector != 2) << "only the case file data stays writable";
    }
}

TEST(OrfeoXmlReaders, ListsAreShownThroughTheirSourcesAndReplacedSafely) {
    TDtmOrfeoData d(nullptr);
    d.GetDataDocumentsFromXML("<R><F><Radicado>1</Radicado></F></R>");
    EXPECT_EQ(d.SDtsRadicados->DataSet(), d.CDSClone());
    // The size that explains the cut to 20 characters in the cases above.
    EXPECT_EQ(d.CDSClone()->FieldByName("Radicado")->Size(), 20);
    // An answer without rows still builds a list, empty but not null, so the source has something
    // to show.
    d.GetDataExpedientesFromXML("<R/>");
    EXPECT_EQ(d.SDtsExpedientes->DataSet(), d.CDSExpedientes());
    EXPECT_TRUE(d.CDSExpedientes()->IsEmpty());
    d.GetInfoExpedientesFromXML("<R><F><TRD>9</TRD></F></R>");
    EXPECT_EQ(d.SDtsInfoExpediente->DataSet(), d.CDSExpediente());
    EXPECT_EQ(d.CDSExpediente()->FieldByName("Responsable")->DisplayLabel(), "Responsable");

    // A second answer replaces the list shown; a link on the source follows it.
    TDataLink link;
    link.SetDataSource(d.SDtsRadicados);
    d.GetDataDocumentsFromXML("<R><F><Radicado>2</Radicado></F><F><Radicado>3</Radicado></F></R>");
    EXPECT_EQ(link.DataSet(), d.CDSClone());
    // Each row has just its number. The subject and date columns are there and empty.
    EXPECT_EQ(Filas(d.CDSClone()), QStringList({"2||", "3||"}));
    // A malformed answer keeps the list it had.
    TClientDataSet* antes = d.CDSClone();
    // The text is parsed before the old list is given up, so after the error both the pointer and
    // the link are as they were.
    EXPECT_THROW(d.GetDataDocumentsFromXML("<R>"), EDOMParseError);
    EXPECT_EQ(d.CDSClone(), antes);
    EXPECT_EQ(link.DataSet(), antes);
    // Unhooks the link while the source still exists.
    link.SetDataSource(nullptr);
}

// ------------------------------------------------------------- log update

TEST_F(OrfeoDataTest, LogUpdateCopiesTheFilingsClassification) {
    // Two log rows share the filing's number and one has number 0. The first two must be updated
    // and the third left alone. Log numbers from 90 up mark the rows this test has to delete.
    sPeer->ExecSql("INSERT INTO GN_LGORF (COD_EMPR, RMT_LOGE, RAD_DOCU, NOM_FILE) VALUES (1, 90, 20250000201, 'a.pdf'),"
                   " (1, 91, 20250000201, 'b.pdf'), (1, 92, 0, 'sin_numero.pdf')");
    sPeer->ClearCalls();
    // The filing's number is in the first slot and is what the update searches by; the other two
    // hold the case file and the document's identifier.
    QVariantList datos{QString("20250000201"), QString("EXP-20250000201"), QString("ORF-1")};
    EXPECT_TRUE(d->UpdateDataLogWithRadicado(datos));
    // These values were not in the inserted rows. They are the classification of filing
    // 20250000201 in GN_RGORF.
    for (int loge : {90, 91})
        EXPECT_EQ(sPeer->QueryRow("SELECT TIP_DOCU, SER_ORFE, SUB_ORFE, DEP_ORFE, CON_ORFE, PAI_ORFE, DTO_ORFE, MPI_ORFE"
                                  " FROM GN_LGORF WHERE RMT_LOGE = ?", {loge}),
                  QVariantList({5, 20, 4, 200, 1, 170, 76, 1}));
    EXPECT_TRUE(sPeer->QueryValue("SELECT TIP_DOCU FROM GN_LGORF WHERE RMT_LOGE = 92").isNull());

    const QJsonArray calls = sPeer->CallsOf("EjecutarSQL");
    // One statement covers both rows, because it selects by filing number and not by log row.
    ASSERT_EQ(calls.size(), 1);
    // The call's first argument is a list of 11 slots: the statement, eight classification values,
    // the filing's number and an empty slot at the end.
    const QVariantList ranuras = JsonToVariant(calls[0].toObject()["args"].toArray()[0]).toList();
    ASSERT_EQ(ranuras.size(), 11);
    const QStringList lineas = ranuras[0].toString().split("\r\n");
    // Splitting gives one piece more than there are lines, since the last line break is followed
    // by an empty piece.
    ASSERT_EQ(lineas.size(), 11);   // ten lines, each ended by a line break
    EXPECT_EQ(lineas[0].trimmed(), "Update GN_LGORF");
    EXPECT_EQ(lineas[8].trimmed(), "MPI_ORFE = :P_MPI_ORFE");
    EXPECT_EQ(lineas[9].trimmed(), "where  RAD_DOCU = :P_RAD_DOCU");
    EXPECT_EQ(lineas[0].size(), lineas[9].size()) << "padded lines";
    // The values stand in the order in which the statement names its parameters, from TIP_DOCU to
    // MPI_ORFE.
    EXPECT_EQ(ranuras.mid(1, 8), QVariantList({5, 20, 4, 200, 1, 170, 76, 1}));
    EXPECT_EQ(ranuras[9].toDouble(), 20250000201.0);
    EXPECT_FALSE(ranuras[10].isValid()) << "the trailing empty slot";
    sPeer->ExecSql("DELETE FROM GN_LGORF WHERE RMT_LOGE >= 90");
}

TEST_F(OrfeoDataTest, LogUpdateWithoutTheFilingsRowRunsNothing) {
    // The row has number 0 and type 7. If the update ran without a proper number, this is the row
    // it could spoil.
    sPeer->ExecSql("INSERT INTO GN_LGORF (COD_EMPR, RMT_LOGE, RAD_DOCU, TIP_DOCU) VALUES (1, 93, 0, 7)");
    sPeer->ClearCalls();
    // No GN_RGORF row has number 123, so there is no classification to copy. The answer is false
    // and no statement reaches the server.
    QVariantList datos{QString("123"), QString(), QString()};
    EXPECT_FALSE(d->UpdateDataLogWithRadicado(datos));
    EXPECT_TRUE(sPeer->CallsOf("EjecutarSQL").isEmpty());
    EXPECT_EQ(sPeer->QueryValue("SELECT TIP_DOCU FROM GN_LGORF WHERE RMT_LOGE = 93").toInt(), 7);
    sPeer->ExecSql("DELETE FROM GN_LGORF WHERE RMT_LOGE = 93");
}

TEST_F(OrfeoDataTest, LogUpdateRefusedOrFailing) {
    // The trigger makes the database abort the update, so the server answers with an error code
    // and the method reports it as false.
    sPeer->ExecSql("CREATE TRIGGER lgorf_cerrado BEFORE UPDATE ON GN_LGORF BEGIN SELECT RAISE(ABORT, 'cerrado'); END");
    QVariantList datos{QString("20250000101"), QString(), QString()};
    EXPECT_FALSE(d->UpdateDataLogWithRadicado(datos)) << "a non-zero answer";
    // Dropped before the next part, so that the failure there has one cause.
    sPeer->ExecSql("DROP TRIGGER lgorf_cerrado");

    // Here the call itself fails on the server. Unlike a non-zero answer, this reaches the caller
    // as an exception with the server's message.
    sPeer->ScriptRaise("EjecutarSQL", "EDatabaseError", "Servidor fuera de servicio");
    try {
        d->UpdateDataLogWithRadicado(datos);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Servidor fuera de servicio");
    }
    // Cleared first, so the exception below can come only from the text that is no number.
    sPeer->ClearRaise("EjecutarSQL");
    QVariantList malo{QString("no es numero")};
    EXPECT_THROW(d->UpdateDataLogWithRadicado(malo), EConvertError);
}

}  // namespace
