// The SOAP peers check each request as a strict server would and answer
// with their own prefixes; the Orfeo answers carry XML rows as text.
#include "services/HTTPRIOControllerLibrary.h"
#include "tests/support/SoapPeers.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <httplib.h>

namespace {
// Eight elements in the order the service expects, each naming its own namespace because the
// Envelope helper declares no default one. The numeric elements carry 0 and the text ones are
// empty. A case that reorders, drops or wraps these elements gets a fault.
const char* kKeyHeader =
    "<EMPRESA xmlns=\"Tessaline.MTOM.Documentation\">0</EMPRESA><EMPLEADO xmlns=\"Tessaline.MTOM.Documentation\">0</EMPLEADO>"
    "<REGISTRO xmlns=\"Tessaline.MTOM.Documentation\">0</REGISTRO><PROGRAMA xmlns=\"Tessaline.MTOM.Documentation\"/>"
    "<TIPOLOGIA xmlns=\"Tessaline.MTOM.Documentation\">0</TIPOLOGIA><PID xmlns=\"Tessaline.MTOM.Documentation\">0</PID>"
    "<USUARIO xmlns=\"Tessaline.MTOM.Documentation\"/><PASSWORD xmlns=\"Tessaline.MTOM.Documentation\"/>";

// Header and body go in as raw XML, so the caller must pass markup that is already escaped. The
// prefix here is E while the answers use s, so a request passes on its namespace, not on a
// matching prefix. Passing another envNs gives an envelope that is well formed but of the wrong
// SOAP version.
std::string Envelope(const std::string& header, const std::string& body,
                     const std::string& envNs = "http://schemas.xmlsoap.org/soap/envelope/") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><E:Envelope xmlns:E=\"" + envNs + "\"><E:Header>" + header +
           "</E:Header><E:Body>" + body + "</E:Body></E:Envelope>";
}

// text with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // When nothing matches, the text comes back unchanged and no error is raised, so the pattern
    // has to follow kKeyHeader exactly.
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// This is the baseline request: most cases below alter one thing in it or in the values sent
// beside it. It can use kKeyHeader during static initialisation because that pointer is a constant
// set before dynamic initialisers run.
const std::string kGood = Envelope(kKeyHeader, "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>");
// The double quotes are part of the header value; the unquoted case below sends the same action
// without them and is refused.
const std::string kAction = "\"Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/GetInterfaceInstalledOnServer\"";

// The peers are started once and shared by the tests of this suite, so a filing stored by one test
// is still there for the next. Tests therefore have to query data that the others do not touch.
class SoapPeersCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peers = new TSoapPeers({"store", "integration"}); }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }
    static TSoapPeers* peers;
};
TSoapPeers* SoapPeersCheck::peers = nullptr;
}  // namespace

// Runs a table of requests against the integration peer. An accepted request must give 200 and a
// SOAP envelope; a refused one must give 500 and a fault whose text names the reason, so a request
// refused for the wrong cause fails the test as well.
TEST_F(SoapPeersCheck, RequestsAreCheckedStrictly) {
    // Without a listening server each case would fail with the same connection error, so the test
    // stops here.
    ASSERT_TRUE(peers->Integration->Started());
    std::string swapped = kKeyHeader;
    // Replacing zero characters is an insertion: PID now stands in front of EMPRESA, and the PID
    // further along stays where it was.
    swapped.replace(swapped.find("<EMPRESA"), 0, "<PID xmlns=\"Tessaline.MTOM.Documentation\">0</PID>");
    // The well-formed request with another company text.
    const auto company = [](const std::string& v) {
        // The closing tag is part of the pattern because several elements hold 0. For "abc",
        // ">0</EMPRESA>" becomes ">abc</EMPRESA>" and the other numbers keep their value.
        return Envelope(Replaced(kKeyHeader, ">0</EMPRESA>", ">" + v + "</EMPRESA>"),
                        "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>");
    };
    // The path, content type, action and body are separate fields so that a case can spoil one and
    // leave the rest valid. With the others correct, the fault can be put down to the spoiled one.
    const struct {
        const char* what;
        std::string path, type, action, body;
        int status;
        const char* reason;  // part of the faultstring
    } cases[] = {
        {"well formed", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction, kGood, 200, ""},
        {"controller path takes manager actions", "/SHTTPRIOServiceController.svc", "text/xml; charset=utf-8", kAction, kGood, 200, ""},
        {"unknown path", "/Other.svc", "text/xml; charset=utf-8", kAction, kGood, 500, "Unknown path"},
        {"SOAP 1.2 content type", "/SHTTPRIOServiceManager.svc", "application/soap+xml; charset=utf-8", kAction, kGood, 500, "content type"},
        {"no charset", "/SHTTPRIOServiceManager.svc", "text/xml", kAction, kGood, 500, "content type"},
        {"unquoted action", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8",
         "Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/GetInterfaceInstalledOnServer", kGood, 500, "quoted"},
        {"store's action", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8",
         "\"Tessaline.MTOM.Documentation/IMTOMServiceManager/IsServiceOnline\"", kGood, 500, "SOAPAction"},
        {"action of another operation", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8",
         "\"Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/IsServiceOnline\"", kGood, 500, "wrapper"},
        {"SOAP 1.2 envelope", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope(kKeyHeader, "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>",
                  "http://www.w3.org/2003/05/soap-envelope"),
         500, "envelope"},
        {"wrapper in another namespace", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope(kKeyHeader, "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.MTOM.Documentation\"/>"), 500, "wrapper"},
        {"header elements out of order", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope(swapped, "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>"), 500, "header elements"},
        {"header element missing", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope("<EMPRESA xmlns=\"Tessaline.MTOM.Documentation\">0</EMPRESA>",
                  "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>"),
         500, "header elements"},
        {"header element in no namespace", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope("<EMPRESA>0</EMPRESA>", "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>"), 500,
         "namespace"},
        {"header wrapped in a class element", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope(std::string("<T_KEY_HEADER xmlns=\"Tessaline.MTOM.Documentation\">") + kKeyHeader + "</T_KEY_HEADER>",
                  "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>"),
         500, "text only"},
        {"upload without bytes", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8",
         "\"Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/LoadInIntegrationServer\"",
         Envelope(kKeyHeader, "<LoadInIntegrationServer xmlns=\"Tessaline.HTTPRIO.Documentation\"/>"), 500, "P_ObjectFileSOAP"},
        {"upload with broken base64", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8",
         "\"Tessaline.HTTPRIO.Documentation/IHTTPRIOServiceManager/LoadInIntegrationServer\"",
         Envelope(kKeyHeader,
                  "<LoadInIntegrationServer xmlns=\"Tessaline.HTTPRIO.Documentation\"><P_ObjectFileSOAP>**</P_ObjectFileSOAP>"
                  "</LoadInIntegrationServer>"),
         500, "base64"},
        {"malformed XML", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction, "<E:Envelope", 500, ""},
        {"unknown body child", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         Envelope(kKeyHeader, "<GetInterfaceInstalledOnServer xmlns=\"Tessaline.HTTPRIO.Documentation\"><P_EXTRA>1</P_EXTRA>"
                              "</GetInterfaceInstalledOnServer>"),
         500, "Unknown body parameter P_EXTRA"},
        {"company that is not a number", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction, company("abc"), 500,
         "EMPRESA is not an integer"},
        {"company past the integer range", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction,
         company("99999999999"), 500, "EMPRESA is not an integer"},
        {"empty company", "/SHTTPRIOServiceManager.svc", "text/xml; charset=utf-8", kAction, company(""), 500,
         "EMPRESA is not an integer"},
    };
    httplib::Client c("127.0.0.1", peers->Integration->Port());
    for (const auto& k : cases) {
        httplib::Headers h{{"SOAPAction", k.action}};
        auto r = c.Post(k.path, h, k.body, k.type);
        // The result is empty when no HTTP answer arrived, and dereferencing it then would be
        // invalid, hence ASSERT and not EXPECT.
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what;
        if (k.status == 200) {
            EXPECT_NE(r->body.find("<s:Envelope"), std::string::npos) << k.what;
        } else {
            EXPECT_NE(r->body.find("<s:Fault>"), std::string::npos) << k.what;
            // An empty reason is found at position 0 of any text, so the malformed XML case asks
            // for a fault without fixing the parser's wording.
            EXPECT_NE(r->body.find(k.reason), std::string::npos) << k.what << ": " << r->body;
        }
    }
    // A GET is turned away at the HTTP level with 405, unlike the SOAP errors above, which come
    // back as 500 with a fault.
    auto get = c.Get("/SHTTPRIOServiceManager.svc");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
}

// Compares raw response text and not parsed XML, so the prefixes a and i are themselves under
// test. A change of prefix would break this test even if the XML meant the same.
TEST_F(SoapPeersCheck, StatusAnswersUseTheServicesOwnPrefixes) {
    httplib::Client c("127.0.0.1", peers->Store->Port());
    // The header element is sent empty and the store still answers 200, so this operation does not
    // need the key elements that the integration peer checks above.
    auto r = c.Post("/SMTOMServiceManager.svc", {{"SOAPAction", "\"Tessaline.MTOM.Documentation/IMTOMServiceManager/IsServiceOnline\""}},
                    Envelope("", "<IsServiceOnline xmlns=\"Tessaline.MTOM.Documentation\"/>"), "text/xml; charset=utf-8");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA>"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find("xmlns:a=\"http://schemas.datacontract.org/2004/07/MTOMServiceManager\""), std::string::npos);
    EXPECT_NE(r->body.find("xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
}

// A new filing is recorded in GN_RGORF, each document filed into it in
// GN_LGORF, and the dependency's filings list it.
TEST_F(SoapPeersCheck, OrfeoFilingsAreRecordedAndListed) {
    // This first client asks for a new filing; the values in KEY are the ones looked up again in
    // GN_RGORF further down.
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject c;
    c.URLHTTPRIO = peers->ManagerUrl();
    c.KEY().Empresa = 1;
    c.KEY().Usuario = "ADMIN";
    c.KEY().Identificacion = 1003;
    c.KEY().Dependencia = 300;
    c.KEY().Serie = 30;
    c.KEY().SubSerie = 5;
    c.KEY().Tipo = 6;
    c.KEY().Asunto = "6_Acta_1003_Nunez Pardo Luis";
    auto nuevo = c.GetInfoSerialToUploadFile();
    ASSERT_EQ(nuevo->CODIGO_SALIDA(), 0) << nuevo->DESCRIPCION_SALIDA().toStdString();
    // The status text is itself an XML document, so it needs a second parse after the SOAP answer
    // has been read.
    QXmlStreamReader xml(nuevo->DESCRIPCION_SALIDA());
    QString radicado, expediente;
    // readNextStartElement returns false at a closing tag as well as at the end, so atEnd is what
    // keeps the scan going across nesting levels. The body can therefore run on a closing tag,
    // which is why both tests check isStartElement. After readElementText the reader stands on the
    // closing tag, so the second test cannot match the same element.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Radicado")) radicado = xml.readElementText();
        if (xml.isStartElement() && xml.name() == QLatin1String("Expediente")) expediente = xml.readElementText();
        if (xml.hasError()) break;
    }
    // The number is used below to build SQL and search strings; an empty one would make those
    // checks meaningless.
    ASSERT_FALSE(radicado.isEmpty());

    // A separate client files the documents, so the filing number and the expediente have to be
    // carried over by hand from the first answer.
    HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject f;
    f.URLHTTPRIO = peers->ManagerUrl();
    f.SERIAL().Empresa = 1;
    f.SERIAL().Radicado = radicado;
    f.SERIAL().Expediente = expediente;
    f.SERIAL().FileName = "acta.pdf";
    f.SERIAL().Guid = "AAAAAAAA-0000-4000-8000-000000000001";
    f.SERIAL().Identificacion = 1003;
    // The same name and Guid are sent twice on purpose: the peer must store two rows and not merge
    // them, as the count of 2 below confirms.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(f.LoadInSGDServerWithSerial(TByteDynArray("%PDF-1.4")).get()->CODIGO_SALIDA(), 0);
    // SALIDA holds the result of the latest upload. The suffix counts documents within the filing,
    // so the second one ends in -2.
    EXPECT_TRUE(f.SALIDA().DESCRIPCION_SALIDA().contains("ORF-" + radicado + "-2"));

    {
        // Reads the peer's database file directly, so the check does not depend on the SOAP
        // answers. The block matters: db and q must be destroyed before removeDatabase is called,
        // or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "orfeo-check");
        db.setDatabaseName(peers->DbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT COD_EMPR, RAD_ASUN, EXP_DOCU, IDE_RESP, DEP_ORFE, SER_ORFE, SUB_ORFE, TIP_DOCU FROM GN_RGORF"
                           " WHERE RAD_DOCU = " + radicado));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), "6_Acta_1003_Nunez Pardo Luis");
        EXPECT_EQ(q.value(2).toString(), expediente);
        EXPECT_EQ(q.value(3).toDouble(), 1003.0);
        // The column order follows the SELECT: dependency 300, series 30, subseries 5, type 6.
        // Four different numbers mean that two swapped columns would show up.
        EXPECT_EQ(QList<int>({q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt()}),
                  QList<int>({300, 30, 5, 6}));
        // COUNT proves that both uploads left a row, and MIN reduces the file names to one value
        // so that a single record can be read.
        ASSERT_TRUE(q.exec("SELECT COUNT(*), MIN(NOM_FILE), MIN(ADJ_GUID) FROM GN_LGORF WHERE RAD_DOCU = " + radicado));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        EXPECT_EQ(q.value(1).toString(), "acta.pdf");
        db.close();
    }
    QSqlDatabase::removeDatabase("orfeo-check");

    HTTPRIOControllerLibrary::THTTPrioOrfeoBrowseObject b;
    b.URLHTTPRIO = peers->ManagerUrl();
    b.KEY().Dependencia = 300;
    // Start and end are the same day, so finding today's filing shows that the range includes its
    // last day.
    b.KEY().Inicio = QDate::currentDate().toString("dd/MM/yyyy");
    b.KEY().Fin = b.KEY().Inicio;
    EXPECT_TRUE(b.ViewListSerialsByDependency()->DESCRIPCION_SALIDA().contains("<Radicado>" + radicado + "</Radicado>"));
    // The end now lies before the start, so the range is empty and today's filing must drop out of
    // the list.
    b.KEY().Fin = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
    EXPECT_FALSE(b.ViewListSerialsByDependency()->DESCRIPCION_SALIDA().contains(radicado));
}

// Reads seeded data for dependency 100. The filing made by the other test belongs to dependency
// 300, so it cannot change the row count here, whichever test runs first.
TEST_F(SoapPeersCheck, OrfeoAnswersAreXmlRowsInTheStatusText) {
    HTTPRIOControllerLibrary::THTTPrioOrfeoBrowseObject f;
    f.URLHTTPRIO = peers->ManagerUrl();
    f.KEY().Dependencia = 100;
    f.KEY().Inicio = "01/05/2025";
    f.KEY().Fin = "31/05/2025";
    auto r = f.ViewListSerialsByDependency();
    ASSERT_EQ(r->CODIGO_SALIDA(), 0) << r->DESCRIPCION_SALIDA().toStdString();
    QXmlStreamReader xml(r->DESCRIPCION_SALIDA());
    QStringList radicados, fechas;
    int rows = 0;
    // The nested loops rely on readNextStartElement returning false at the parent's closing tag.
    // The outer element must be entered first, and each field must be consumed to its end by
    // readElementText or skipCurrentElement; otherwise the inner loop would take a child's closing
    // tag for the end of the row.
    ASSERT_TRUE(xml.readNextStartElement());  // the document element
    while (xml.readNextStartElement()) {      // one per row
        ++rows;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Radicado")) radicados << xml.readElementText();
            else if (xml.name() == QLatin1String("Fecha")) fechas << xml.readElementText();
            else xml.skipCurrentElement();
        }
    }
    // A parse error also makes readNextStartElement return false and ends the loops quietly, so it
    // has to be checked separately.
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(rows, 2) << "the seeded filings of the dependency in May";
    // The list comparison fixes the order of the rows too: ascending by number, which here is also
    // ascending by date.
    EXPECT_EQ(radicados, (QStringList{"20250000101", "20250000102"}));
    EXPECT_EQ(fechas, (QStringList{"06/05/2025", "20/05/2025"}));
}
