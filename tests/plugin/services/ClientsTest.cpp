// The store client, the inner integration clients and the facades against
// the SOAP peers: binding choice, answer variants per result kind, the store
// round trip, headers per call and the transport's bounds.
#include "services/FileHelpers.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "tests/support/FaultProxy.h"
#include "services/IntegrationClientLibrary.h"
#include "tests/support/SoapPeers.h"
#include "soap/SoapErrors.h"
#include "soap/SoapTransport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <functional>
#include <httplib.h>
#include <thread>
#include <gtest/gtest.h>

using namespace HTTPRIOControllerLibrary;

namespace {
// These are the interface names the integration peer puts in its records, by which a test sees
// which binding a call used.
const QString kManager = QStringLiteral("IHTTPRIOServiceManager");
const QString kController = QStringLiteral("IHTTPRIOServiceController");

// The buffer starts uninitialized and every byte is then set to a value from 0 to 255, so zero
// bytes and bytes that are not valid text turn up in the uploads.
QByteArray Random(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// A file of n random bytes, written a block at a time.
void RandomFile(const QString& name, qint64 n) {
    // ASSERT works only in a function returning void, and it leaves this helper, not the calling
    // test.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The last write is cut to what is left. For n = 1572864 the first pass writes 1048576 bytes
    // and the second 524288. For n = 0 the loop does not run and the truncated file stays empty.
    for (qint64 done = 0; done < n; done += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        f.write(block.constData(), std::min<qint64>(block.size(), n - done));
    }
}

// Lower-case hex, the form in which the peers record the digest of a document they received.
// Comparing digests also keeps a failure message short when the document is a megabyte.
QString Sha(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// The peers are started once and shared by all tests of the suite, while SetUp resets them, so a
// test does not see the requests of the one before it.
class Clients : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peers = new TSoapPeers({"store", "integration"}); }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(peers->Store->Started());
        ASSERT_TRUE(peers->Integration->Started());
        peers->Store->Reset();
        peers->Integration->Reset();
    }
    static QSqlDatabase Db() {
        const QString name = QStringLiteral("clients-test");
        // The named connection is opened once and then reused, because adding a second one under
        // the same name would replace the first while queries may still refer to it.
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // This is the SQLite file the peers themselves work on. Tests read it directly to see what
        // a call left behind, and must finish their queries before the peers need to write again.
        db.setDatabaseName(peers->DbFile());
        db.open();
        return db;
    }
    static TSoapPeers* peers;
};
TSoapPeers* Clients::peers = nullptr;
}  // namespace

// Which binding each call takes, and that it goes to the address it is given.
TEST_F(Clients, BindingTable) {
    struct Case {
        const char* what;
        bool followsUsaProxy;  // false: always the manager binding
        QString op;
        std::function<void(bool usaProxy, const QString& url)> call;
    };
    const QByteArray doc("%PDF-1.4 binding");
    QTemporaryDir dir;
    const QString file = dir.filePath("binding.pdf");
    ServiceFiles::ByteArrayToFile(doc, file);
    const Case cases[] = {
        {"DMS question", true, "GetInterfaceInstalledOnServer",
         [](bool p, const QString& u) { THTTPrioClientObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.GetInterfaceInstalledOnServer(); }},
        {"Orfeo new filing", true, "GetInfoSerialToUploadFile",
         [](bool p, const QString& u) { THTTPrioOrfeoClientObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.GetInfoSerialToUploadFile(); }},
        {"Orfeo add to filing", true, "LoadInSGDServerWithSerial",
         [&](bool p, const QString& u) { THTTPrioOrfeoClientObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.LoadInSGDServerWithSerial(doc); }},
        {"Orfeo add to filing from disk", true, "LoadInSGDServerWithSerial",
         [&](bool p, const QString& u) { THTTPrioOrfeoClientObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.LoadInSGDServerWithSerialFromFile(file); }},
        {"Orfeo filings of a dependency", true, "ViewListSerialsByDependency",
         [](bool p, const QString& u) { THTTPrioOrfeoBrowseObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.ViewListSerialsByDependency(); }},
        {"Orfeo documents", true, "GetInfoDocumentBySerie",
         [](bool p, const QString& u) { THTTPrioOrfeoBrowseObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.GetInfoDocumentBySerie(); }},
        {"Orfeo case file", true, "GetInfoExpedienteBySerie",
         [](bool p, const QString& u) { THTTPrioOrfeoBrowseObject f; f.UsaProxy = p; f.URLHTTPRIO = u; f.GetInfoExpedienteBySerie(); }},
        {"SADDA upload", false, "LoadInIntegrationServer",
         [&](bool p, const QString& u) { THTTPrioSaddaClientObject f; f.UsaProxy = p; f.URL = u; f.LoadInIntegrationServer(doc); }},
        {"EnterOnline upload", false, "LoadInIntegrationServer",
         [&](bool p, const QString& u) { THTTPrioEnterOnlineClientObject f; f.UsaProxy = p; f.URL = u; f.LoadInIntegrationServer(doc); }},
        {"DocuWare upload", false, "LoadInIntegrationServer",
         [&](bool, const QString& u) { MTOMClientLibrary::THTTPrioDocuWareClientObject c; c.LoadInIntegrationServer(doc, u); }},
    };
    for (const Case& c : cases) {
        for (bool usaProxy : {false, true}) {
            // Either listener takes either binding: the address decides where it goes.
            for (const QString& url : {peers->ManagerUrl(), peers->ControllerUrl()}) {
                peers->Integration->Reset();
                c.call(usaProxy, url);
                const QJsonObject r = peers->Integration->LastRecord(c.op);
                ASSERT_FALSE(r.isEmpty()) << c.what;
                EXPECT_EQ(r.value("error").toString(), QString()) << c.what;
                EXPECT_EQ(r.value("interface").toString(), c.followsUsaProxy && usaProxy ? kController : kManager)
                    << c.what << " UsaProxy=" << usaProxy;
                const QUrl u(url);
                EXPECT_EQ(r.value("path").toString(), u.path()) << c.what;
                EXPECT_EQ(r.value("port").toInt(), u.port()) << c.what;
            }
        }
    }
}

// An empty address means the service's default endpoint on this machine.
TEST_F(Clients, EmptyAddressGoesToTheDefaultEndpoints) {
    TSoapPeer integration(QStringLiteral("integration_peer"),
                          {"--port", "52057", "--controller-port", "51124", "--db", peers->DbFile()}, 2);
    TSoapPeer store(QStringLiteral("store_peer"), {"--port", "61887", "--db", peers->DbFile()});
    // The default ports are fixed, so another process may hold them. That says nothing about the
    // clients, hence a skip and not a failure.
    if (!integration.Started() || !store.Started()) GTEST_SKIP() << "the default ports are taken on this machine";
    for (bool usaProxy : {false, true}) {
        integration.Reset();
        // No address is set, so UsaProxy picks both the binding and the endpoint: false goes to
        // port 52057 and the manager path, true to port 51124 and the controller path.
        THTTPrioOrfeoClientObject f;
        f.UsaProxy = usaProxy;
        EXPECT_EQ(f.GetInfoSerialToUploadFile()->CODIGO_SALIDA(), 0);
        const QJsonObject r = integration.LastRecord("GetInfoSerialToUploadFile");
        EXPECT_EQ(r.value("port").toInt(), usaProxy ? 51124 : 52057);
        EXPECT_EQ(r.value("path").toString(), usaProxy ? "/SHTTPRIOServiceController.svc" : "/SHTTPRIOServiceManager.svc");
        EXPECT_EQ(r.value("interface").toString(), usaProxy ? kController : kManager);
    }
    MTOMClientLibrary::TMTOMDBStoreNativeObject s;
    s.IsServiceOnline();
    EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), 0);
    EXPECT_EQ(store.LastRecord("IsServiceOnline").value("port").toInt(), 61887);
}

namespace {
// One scripted answer and what the client must make of it. The mode picks the shape of the answer,
// while code and text fill it where the mode uses them.
struct Variant {
    const char* mode;
    int code;         // scripted code (mode "code")
    const char* text; // scripted text
    int expectCode;
    const char* expectText;  // part of the resulting text
};
}  // namespace

TEST_F(Clients, StatusAnswerVariants) {
    // A code that the service gives is passed on, so 7 stays 7 with its text. An answer that
    // cannot be read as a status becomes -1, with a text that names the missing element, the HTTP
    // status or the parsing problem.
    const Variant variants[] = {
        {"success", 0, "", 0, "<Radicados>"},
        {"code", 7, "Radicado rechazado", 7, "Radicado rechazado"},
        {"nil", 0, "", -1, "nil"},
        {"missing", 0, "", -1, "GetInfoSerialToUploadFileResult"},
        {"nocode", 0, "", -1, "CODIGO_SALIDA"},
        {"badcode", 0, "", -1, "CODIGO_SALIDA"},
        {"fault", 0, "Falla remota", -1, "Falla remota"},
        {"html404", 0, "", -1, "404"},
        {"malformed", 0, "", -1, "Unreadable"},
        {"doctype", 0, "", -1, "document type"},
    };
    for (const Variant& v : variants) {
        // Scripting the same operation again replaces the previous answer, so the rows need no
        // reset in between.
        peers->Integration->Script("GetInfoSerialToUploadFile", v.mode, v.code, QString::fromUtf8(v.text));
        THTTPrioOrfeoClientObject f;
        f.URLHTTPRIO = peers->ManagerUrl();
        auto r = f.GetInfoSerialToUploadFile();
        EXPECT_EQ(r->CODIGO_SALIDA(), v.expectCode) << v.mode;
        EXPECT_TRUE(r->DESCRIPCION_SALIDA().contains(QString::fromUtf8(v.expectText))) << v.mode << ": " << r->DESCRIPCION_SALIDA().toStdString();
        // The status is handed out twice, as the return value and in SALIDA, and callers may read
        // either, so both must agree in every row.
        EXPECT_EQ(f.SALIDA().CODIGO_SALIDA(), r->CODIGO_SALIDA()) << v.mode;
        EXPECT_EQ(f.SALIDA().DESCRIPCION_SALIDA(), r->DESCRIPCION_SALIDA()) << v.mode;
    }
}

TEST_F(Clients, IntegerAnswerVariants) {
    // The integer result has no text beside it. Codes from the service, such as 3 and 5, come back
    // unchanged, and every kind of broken answer comes back as -1.
    const struct {
        const char* mode;
        int code;
        int expect;
    } variants[] = {{"success", 0, 2}, {"code", 3, 3}, {"code", 5, 5}, {"nil", 0, -1}, {"missing", 0, -1}, {"nocode", 0, -1},
                    {"badcode", 0, -1}, {"fault", 0, -1}, {"html404", 0, -1}, {"malformed", 0, -1}, {"doctype", 0, -1}};
    for (const auto& v : variants) {
        // The script stays in force until replaced, so both bindings get the same answer from one
        // call to Script.
        peers->Integration->Script("GetInterfaceInstalledOnServer", v.mode, v.code, "x");
        for (bool usaProxy : {false, true}) {
            THTTPrioClientObject f;
            f.UsaProxy = usaProxy;
            f.URLHTTPRIO = peers->ManagerUrl();
            EXPECT_EQ(f.GetInterfaceInstalledOnServer(), v.expect) << v.mode << " " << v.code;
            // SALIDA stays at 0 even where the call returned -1, so a caller can learn of the
            // failure only from the return value.
            EXPECT_EQ(f.SALIDA().CODIGO_SALIDA(), 0);  // the question leaves SALIDA alone
        }
    }
    // The question is sent with an unfilled key.
    EXPECT_EQ(TSoapPeer::HeaderOf(peers->Integration->LastRecord("GetInterfaceInstalledOnServer")),
              (QStringList{"EMPRESA=0", "EMPLEADO=0", "REGISTRO=0", "PROGRAMA=", "TIPOLOGIA=0", "PID=0", "USUARIO=", "PASSWORD="}));
}

// A failed fetch is told apart from an empty file; SALIDA stays as it was.
TEST_F(Clients, ByteAnswerVariants) {
    // The row "empty" is the reason for FetchSucceeded: its bytes are empty like those of a
    // failure, yet the fetch was good. Callers must ask FetchSucceeded and not test the size.
    const struct {
        const char* mode;
        bool ok;
        bool empty;
    } variants[] = {{"success", true, false}, {"empty", true, true}, {"nil", false, true}, {"missing", false, true},
                    {"fault", false, true},   {"html404", false, true}, {"malformed", false, true}};
    for (const auto& v : variants) {
        peers->Store->Script("GetFileFromNativeStorage", v.mode, 0, "sin archivo");
        MTOMClientLibrary::TMTOMDBStoreNativeObject s;
        s.URL = peers->StoreUrl();
        // This call fills SALIDA with a known good status. The fetch that follows must leave it
        // alone, and without this step an untouched SALIDA would be hard to tell from a cleared
        // one.
        s.IsServiceOnline();
        const QString before = s.SALIDA().DESCRIPCION_SALIDA();
        s.INFO().EMPRESA = 1;
        s.INFO().KEY = 1;
        s.INFO().CURRENT = 1;
        // The outcome of a fetch is kept in FetchSucceeded and FetchMessage, apart from SALIDA,
        // which still describes the call before it.
        const QByteArray bytes = s.GetFileFromNativeStorage();
        EXPECT_EQ(s.FetchSucceeded(), v.ok) << v.mode;
        EXPECT_EQ(bytes.isEmpty(), v.empty) << v.mode;
        if (!v.ok) {
            EXPECT_FALSE(s.FetchMessage().isEmpty()) << v.mode;
        }
        EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), 0) << v.mode;
        EXPECT_EQ(s.SALIDA().DESCRIPCION_SALIDA(), before) << v.mode;
    }
    // A key the store does not hold is a failure too.
    MTOMClientLibrary::TMTOMDBStoreNativeObject s;
    s.URL = peers->StoreUrl();
    s.INFO().EMPRESA = 99;
    EXPECT_TRUE(s.GetFileFromNativeStorage().isEmpty());
    EXPECT_FALSE(s.FetchSucceeded());
}

TEST_F(Clients, StoreRoundTripKeepsTheBytes) {
    // Three bytes more than 1 MiB, so the length does not end on a round block boundary.
    const QByteArray doc = Random(1048579);
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Markup, an ampersand and a letter outside ASCII: the name survives only if it is escaped
    // when written and decoded again by the service.
    const QString name = QStringLiteral("<b>contrato</b> & anexo ñ.pdf");
    MTOMClientLibrary::TMTOMDBStoreNativeObject load;
    load.URL = peers->StoreUrl();
    load.DATA().EMPRESA = 1;
    load.DATA().TABLA = "BI_EMPLE";
    load.DATA().PROGRAMA = "KVestrel";
    load.DATA().LLAVE = "1_1001";
    load.DATA().ARCHIVO = name;
    load.DATA().TIPO = 2;
    load.DATA().GUID = guid;
    auto r = load.LoadFileOnNativeStorage(doc);
    ASSERT_EQ(r->CODIGO_SALIDA(), 0) << r->DESCRIPCION_SALIDA().toStdString();
    // On success the description carries the GUID of the stored document, not a message.
    EXPECT_EQ(r->DESCRIPCION_SALIDA(), guid);
    EXPECT_EQ(load.SALIDA().DESCRIPCION_SALIDA(), guid);
    // The operation on the wire has a longer name than the client method, and scripts and records
    // must use the wire name. Field names differ too: ARCHIVO travels as FILE.
    const QJsonObject rec = peers->Store->LastRecord("LoadFileOnNativeStorageLumora");
    EXPECT_EQ(TSoapPeer::HeaderOf(rec), (QStringList{"EMPRESA=1", "TABLA=BI_EMPLE", "PROGRAMA=KVestrel", "LLAVE=1_1001",
                                                     "FILE=" + name, "TIPO=2", "GUID=" + guid}));
    EXPECT_EQ(rec.value("sha256").toString(), Sha(doc));

    // The store's answer gives only the GUID, while a fetch needs the number the database
    // assigned. The query finds it through the GUID and shows on the way that the file name was
    // stored unchanged.
    QSqlQuery q(Db());
    q.prepare("SELECT r.RAD_CONT, a.ADJ_NOMB FROM GN_RADJU r JOIN GN_ADJUN a ON a.COD_EMPR = r.COD_EMPR AND a.RAD_CONT = r.RAD_CONT "
              "WHERE r.ADJ_GUID = ?");
    q.addBindValue(guid);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(1).toString(), name);
    const int radCont = q.value(0).toInt();
    // Ends the statement, so the connection holds no read on the file while the peer goes on
    // working with it.
    q.finish();

    // A fresh client makes the fetch depend on its INFO fields and the store alone, with nothing
    // carried over from the upload.
    MTOMClientLibrary::TMTOMDBStoreNativeObject fetch;
    fetch.URL = peers->StoreUrl();
    fetch.INFO().EMPRESA = 1;
    fetch.INFO().KEY = radCont;
    fetch.INFO().CURRENT = 1;
    const QByteArray back = fetch.GetFileFromNativeStorage();
    EXPECT_TRUE(fetch.FetchSucceeded());
    EXPECT_EQ(Sha(back), Sha(doc));
}

TEST_F(Clients, StoredWithoutAGuidIsAFailure) {
    // Code 0 normally means success, but the text that should hold the GUID is empty. The client
    // turns this into -1, since the caller would have no GUID to find the document by.
    peers->Store->Script("LoadFileOnNativeStorageLumora", "code", 0, "");
    MTOMClientLibrary::TMTOMDBStoreNativeObject s;
    s.URL = peers->StoreUrl();
    auto r = s.LoadFileOnNativeStorage("%PDF");
    EXPECT_EQ(r->CODIGO_SALIDA(), -1);
    // The scripted text was empty, so the message must come from the client itself.
    EXPECT_FALSE(r->DESCRIPCION_SALIDA().isEmpty());
    EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), -1);
}

TEST_F(Clients, EachCallCarriesOnlyItsOwnHeader) {
    MTOMClientLibrary::TMTOMDBStoreNativeObject s;
    s.URL = peers->StoreUrl();
    s.INFO().EMPRESA = 2;
    s.INFO().KEY = 9;
    s.INFO().CURRENT = 4;
    // The first call sends INFO as its header. The second, on the same object, needs none, so a
    // header left over from the first would show up in its record.
    s.DropFileOnNativeStorage();
    s.IsServiceOnline();
    EXPECT_EQ(TSoapPeer::HeaderOf(peers->Store->LastRecord("DropFileOnNativeStorage")), (QStringList{"EMPRESA=2", "KEY=9", "CURRENT=4"}));
    const QJsonObject online = peers->Store->LastRecord("IsServiceOnline");
    EXPECT_EQ(online.value("error").toString(), QString());
    EXPECT_TRUE(TSoapPeer::HeaderOf(online).isEmpty());

    // A facade used twice sends, each time, the values set before that call,
    // and each operation its own header object.
    THTTPrioOrfeoBrowseObject f;
    f.URLHTTPRIO = peers->ManagerUrl();
    // The key object belongs to the facade and is changed between calls. The two records must show
    // 1 and then 2, so the header is written from the current values at each call.
    f.KEY().Dependencia = 1;
    EXPECT_EQ(f.ViewListSerialsByDependency()->CODIGO_SALIDA(), 0);
    f.KEY().Dependencia = 2;
    EXPECT_EQ(f.ViewListSerialsByDependency()->CODIGO_SALIDA(), 0);
    // Radicado is a double here. It must arrive as plain digits, without a decimal point or
    // exponent, and 20240000101 is far below 2^53, so the double holds it exactly.
    f.SKEY().Radicado = 20240000101.0;
    EXPECT_EQ(f.GetInfoDocumentBySerie()->CODIGO_SALIDA(), 0);
    QStringList deps;
    // DEPENDENCIA is the fifth element of this header, after TIPORADICADO, TIPO, INICIO and FINAL,
    // hence index 4. A change in the header's order would break this line as well.
    for (const QJsonValue& v : peers->Integration->Records())
        if (v.toObject().value("operation") == "ViewListSerialsByDependency") deps << TSoapPeer::HeaderOf(v.toObject()).at(4);
    EXPECT_EQ(deps, (QStringList{"DEPENDENCIA=1", "DEPENDENCIA=2"}));
    EXPECT_EQ(TSoapPeer::HeaderOf(peers->Integration->LastRecord("GetInfoDocumentBySerie")),
              (QStringList{"RADICADO=20240000101", "EXPEDIENTE=", "IDENTIFICADOR="}));
    EXPECT_TRUE(f.SALIDA().DESCRIPCION_SALIDA().contains("EXP-20240000101"));
}

TEST_F(Clients, UnreachableServiceGivesMinusOneWithTheTransportsMessage) {
    // Port 1 on loopback normally has no listener, so the connection is refused at once and no
    // timeout has to run out.
    const QString nowhere = QStringLiteral("http://127.0.0.1:1/SHTTPRIOServiceManager.svc");
    THTTPrioOrfeoClientObject f;
    f.URLHTTPRIO = nowhere;
    auto r = f.GetInfoSerialToUploadFile();
    EXPECT_EQ(r->CODIGO_SALIDA(), -1);
    EXPECT_FALSE(r->DESCRIPCION_SALIDA().isEmpty());
    EXPECT_EQ(f.SALIDA().DESCRIPCION_SALIDA(), r->DESCRIPCION_SALIDA());
    // This call returns a bare number, so -1 is the only sign of the failure; the two other
    // clients also give the transport's message.
    THTTPrioClientObject q;
    q.URLHTTPRIO = nowhere;
    EXPECT_EQ(q.GetInterfaceInstalledOnServer(), -1);
    MTOMClientLibrary::TMTOMDBStoreNativeObject s;
    s.URL = nowhere;
    s.IsServiceOnline();
    EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), -1);
    EXPECT_FALSE(s.SALIDA().DESCRIPCION_SALIDA().isEmpty());
}

TEST_F(Clients, PeerThatNeverAnswersIsCutWithinTheConfiguredBound) {
    // The settings are shared by the whole process and taken by reference, so the change reaches
    // the client below. Only EXPECT checks stand before the restore, because an ASSERT would
    // return early and leave the short window to later tests.
    Soap::TSoapTransportSettings& settings = Soap::SoapTransportSettings();
    const Soap::TSoapTransportSettings saved = settings;
    settings.LowSpeedTimeSeconds = 2;
    // The peer would answer after 60 seconds, well beyond the 15 allowed below, so passing means
    // that the client gave up and not that the answer arrived.
    peers->Integration->Script("GetInterfaceInstalledOnServer", "delay", 0, "", 60000);
    THTTPrioClientObject f;
    f.URLHTTPRIO = peers->ManagerUrl();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(f.GetInterfaceInstalledOnServer(), -1);
    // libcurl's low-speed check needs a few seconds beyond the window.
    EXPECT_LT(t.elapsed(), 15000);
    settings = saved;
}

TEST_F(Clients, FileNameAnswerOnlyOnSuccess) {
    MTOMClientLibrary::THTTPrioClientObject c;
    EXPECT_EQ(c.GetFileNameByKey(peers->ManagerUrl()), QStringLiteral("documento.pdf"));
    // With code 4 the name is withheld even though the service answered: an empty string is all
    // the caller gets, without the code or the text.
    peers->Integration->Script("GetFileNameByKey", "code", 4, "no existe");
    EXPECT_EQ(c.GetFileNameByKey(peers->ManagerUrl()), QString());
    // A class of the same name from another namespace. The script with code 4 is still in force,
    // so it returns empty as well, and its record shows that it uses the controller binding.
    HTTPRIOClientLibrary::THTTPrioClientObject twin;
    EXPECT_EQ(twin.GetFileNameByKey(peers->ManagerUrl()), QString());
    EXPECT_EQ(peers->Integration->LastRecord("GetFileNameByKey").value("interface").toString(), kController);
}

TEST_F(Clients, NoHeaderValueAppearsInAnErrorText) {
    THTTPrioSaddaClientObject f;
    f.URL = peers->ManagerUrl();
    // The character U+0007 is not allowed in XML 1.0, even escaped, so no valid envelope can carry
    // this value. The call has to fail before sending, and its message must not quote the value.
    f.KEY().Usuario = QStringLiteral("clave-secreta") + QChar(0x07);
    auto r = f.LoadInIntegrationServer("%PDF");
    EXPECT_EQ(r->CODIGO_SALIDA(), -1);
    EXPECT_FALSE(r->DESCRIPCION_SALIDA().contains("secreta"));
    EXPECT_TRUE(peers->Integration->Records().isEmpty());  // nothing broken was sent
}

TEST_F(Clients, SaddaAndEnterOnlineUploadsWriteTheLogRowsTheModuleReads) {
    const QByteArray doc = Random(5000);
    const QString saddaGuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    THTTPrioSaddaClientObject s;
    s.URL = peers->ManagerUrl();
    // The flag is set on purpose on a client whose upload always takes the manager binding; the
    // upload must work all the same.
    s.UsaProxy = true;
    s.KEY().Empresa = 1;
    s.KEY().Identificacion = 1001;
    s.KEY().GUID = saddaGuid;
    s.KEY().FileName = "cedula.pdf";
    auto r = s.LoadInIntegrationServer(doc);
    ASSERT_EQ(r->CODIGO_SALIDA(), 0) << r->DESCRIPCION_SALIDA().toStdString();
    QSqlQuery q(Db());
    // The row is looked up by the GUID sent in the key, and only one with return code 0 and
    // response 200 counts as a good upload.
    q.prepare("SELECT IDF_SADA FROM GN_LGSAD WHERE ADJ_GUID = ? AND COD_RETO = 0 AND COD_RESP = 200");
    q.addBindValue(saddaGuid);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_FALSE(q.value(0).toString().isEmpty());
    q.finish();  // an open statement would keep the peers from writing
    EXPECT_EQ(peers->Integration->LastRecord("LoadInIntegrationServer").value("sha256").toString(), Sha(doc));

    // The SADDA search gives back the filed document; its status goes to SALIDA.
    EXPECT_EQ(Sha(s.GetFileUploadByKey()), Sha(doc));
    EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), 0);
    // Unlike the store client's fetch, this one reports through SALIDA: after the fault it holds
    // -1 and the service's own text in place of the earlier success.
    peers->Integration->Script("GetFileUploadByKey", "fault", 0, "no hallado");
    EXPECT_TRUE(s.GetFileUploadByKey().isEmpty());
    EXPECT_EQ(s.SALIDA().CODIGO_SALIDA(), -1);
    EXPECT_EQ(s.SALIDA().DESCRIPCION_SALIDA(), QStringLiteral("no hallado"));

    const QString eoGuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    THTTPrioEnterOnlineClientObject e;
    e.URL = peers->ManagerUrl();
    e.KEY().Empresa = 1;
    e.KEY().GUID = eoGuid;
    e.KEY().IdTipo = 1;
    auto er = e.LoadInIntegrationServer(doc);
    ASSERT_EQ(er->CODIGO_SALIDA(), 0) << er->DESCRIPCION_SALIDA().toStdString();
    // Preparing again replaces the first statement, so the same query object serves both log
    // tables.
    q.prepare("SELECT IDE_MESS FROM GN_LGENT WHERE ADJ_GUID = ? AND COD_RETO = 0");
    q.addBindValue(eoGuid);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString().size(), 36);
}

TEST_F(Clients, OperationsWithoutABodyAnswerAFailureNotAnEmptySuccess) {
    THTTPrioEnterOnlineClientObject e;
    // Empty bytes alone could pass for an empty file. The -1 in SALIDA is what marks the operation
    // as failed.
    EXPECT_TRUE(e.GetFileUploadByKey().isEmpty());
    EXPECT_EQ(e.SALIDA().CODIGO_SALIDA(), -1);
    THTTPrioOrfeoClientObject o;
    EXPECT_EQ(o.LoadInIntegrationServer("x")->CODIGO_SALIDA(), -1);
    THTTPrioOrfeoBrowseObject b;
    EXPECT_EQ(b.ViewListSerialsBySerie()->CODIGO_SALIDA(), -1);
    EXPECT_TRUE(peers->Integration->Records().isEmpty());
}

TEST_F(Clients, KeyedStoreOperationsCarryTheirKeyInTheBody) {
    SMTOMServiceManager::T_KEY_DETAIL_ATACHMENT key;
    key.SetEMPRESA(1);
    key.SetHEADER(1);
    key.SetDETAIL(1);
    // This goes to the service interface itself and not through a client object. A refusal
    // therefore arrives as an ERemotableException, where the client objects would turn it into -1
    // and a text.
    const QByteArray bytes = SMTOMServiceManager::GetIMTOMServiceManager(false, peers->StoreUrl())->GetFileFromNativeStorageW(&key);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    const QJsonArray items = peers->Store->LastRecord("GetFileFromNativeStorageW").value("params").toObject().value("P_KEY_FILE").toArray();
    QStringList names;
    // Each recorded item is an array with the element name at index 0 and its text at index 2. The
    // elements arrive as DETAIL, EMPRESA, HEADER, not in the order the setters were called.
    for (const QJsonValue& v : items) names << v.toArray().at(0).toString() + "=" + v.toArray().at(2).toString();
    EXPECT_EQ(names, (QStringList{"DETAIL=1", "EMPRESA=1", "HEADER=1"}));
    // A null key is sent as nil, and the store refuses it.
    EXPECT_THROW(SMTOMServiceManager::GetIMTOMServiceManager(false, peers->StoreUrl())->GetFileFromNativeStorageW(nullptr), ERemotableException);
}

// What each header object writes arrives at the service unchanged: same
// elements, same order, same texts (markup and accents included).
TEST_F(Clients, HeadersArriveAsWritten) {
    // Holds the characters XML needs escaped, an accented letter and a piece that looks like an
    // element. Written without escaping, that piece would add a FILE element to the header instead
    // of arriving as text.
    const QString odd = QStringLiteral("&<>\"ñ <FILE>x</FILE>");
    const QByteArray doc("%PDF-1.4 headers");
    struct Case {
        const char* what;
        TSoapPeer* peer;
        QString op;
        QStringList header;
        std::function<void()> call;
    };
    const QString url = peers->ManagerUrl();
    // Each row pairs the exact header the peer should receive with the code that fills it. The
    // order of the list counts: swapping two elements fails the row even when all the values are
    // right.
    const std::vector<Case> cases = {
        {"DocuWare", peers->Integration.get(), "LoadInIntegrationServer",
         {"EMPRESA=3", "USUARIO=" + odd, "DOCUMENTO=123456789012345", "GUID=G1", "FLUJO=4", "NOMBRE=" + odd, "TIPO=5"},
         [&] {
             MTOMClientLibrary::THTTPrioDocuWareClientObject c;
             // Documento is a double with 15 digits, still exact below 2^53. It must come out in
             // full, because a default floating-point format would shorten it to an exponent form.
             c.KEY().Empresa = 3; c.KEY().Usuario = odd; c.KEY().Documento = 123456789012345.0; c.KEY().GUID = "G1";
             c.KEY().Flujo = 4; c.KEY().Nombre = odd; c.KEY().Tipo = 5;
             c.LoadInIntegrationServer(doc, url);
         }},
        {"Orfeo serial", peers->Integration.get(), "LoadInSGDServerWithSerial",
         {"RADICADO=20240000101", "EXPEDIENTE=E1", "IDENTIFICACION=1001", "USUARIO=U", "EMPRESA=1", "TIPO=2", "FLUJO=3",
          "GUID=G2", "NOMBRE=" + odd, "ASUNTO=" + odd},
         [&] {
             THTTPrioOrfeoClientObject f;
             f.URLHTTPRIO = url;
             // Radicado is text in this header and a number in the case file header further down,
             // yet both must arrive as the same digits.
             f.SERIAL().Radicado = "20240000101"; f.SERIAL().Expediente = "E1"; f.SERIAL().Identificacion = 1001;
             f.SERIAL().Usuario = "U"; f.SERIAL().Empresa = 1; f.SERIAL().Tipo = 2; f.SERIAL().Flujo = 3; f.SERIAL().Guid = "G2";
             f.SERIAL().FileName = odd; f.SERIAL().Asunto = odd;
             f.LoadInSGDServerWithSerial(doc);
         }},
        {"Orfeo search", peers->Integration.get(), "ViewListSerialsByDependency",
         {"TIPORADICADO=1", "TIPO=2", "INICIO=01/01/2024", "FINAL=" + odd, "DEPENDENCIA=3", "SUBSERIE=4", "SERIE=5"},
         [&] {
             THTTPrioOrfeoBrowseObject f;
             f.URLHTTPRIO = url;
             // Property and element names do not always match: Fin is sent as FINAL.
             f.KEY().TipoRadicado = 1; f.KEY().Tipo = 2; f.KEY().Inicio = "01/01/2024"; f.KEY().Fin = odd;
             f.KEY().Dependencia = 3; f.KEY().SubSerie = 4; f.KEY().Serie = 5;
             f.ViewListSerialsByDependency();
         }},
        {"Orfeo case file", peers->Integration.get(), "GetInfoExpedienteBySerie",
         {"RADICADO=20240000101", "EXPEDIENTE=" + odd, "IDENTIFICADOR=I9"},
         [&] {
             THTTPrioOrfeoBrowseObject f;
             f.URLHTTPRIO = url;
             f.SKEY().Radicado = 20240000101.0; f.SKEY().Expediente = odd; f.SKEY().Identificador = "I9";
             f.GetInfoExpedienteBySerie();
         }},
        {"EnterOnline", peers->Integration.get(), "LoadInIntegrationServer",
         {"EMPRESA=1", "DOCUMENTO=1001", "USUARIO=U", "FLUJO=2", "IDTIPO=3", "TIPO=T", "NOMBRE=" + odd, "CODIGO=C", "GUID=G3",
          "TRANSACTION=TR", "CONTAINER=CT", "NEGOCIO=N", "EVENTO=" + odd, "DOCNAME=D", "DOCTYPE=4"},
         [&] {
             THTTPrioEnterOnlineClientObject f;
             f.URL = url;
             auto& k = f.KEY();
             // In this header Identificacion is sent as DOCUMENTO and FileName as NOMBRE. The
             // fields are set in another order than they are sent, so the order comes from the
             // header object.
             k.Empresa = 1; k.Identificacion = 1001; k.Usuario = "U"; k.Flujo = 2; k.IdTipo = 3; k.Tipo = "T"; k.FileName = odd;
             k.Codigo = "C"; k.GUID = "G3"; k.Transaction = "TR"; k.Container = "CT"; k.Negocio = "N"; k.Evento = odd;
             k.DocName = "D"; k.DocType = 4;
             f.LoadInIntegrationServer(doc);
         }},
        {"store detail", peers->Store.get(), "DropFileOnNativeStorage", {"EMPRESA=7", "KEY=8", "CURRENT=9"},
         [&] {
             MTOMClientLibrary::TMTOMDBStoreNativeObject s;
             s.URL = peers->StoreUrl();
             s.INFO().EMPRESA = 7; s.INFO().KEY = 8; s.INFO().CURRENT = 9;
             s.DropFileOnNativeStorage();
         }},
    };
    for (const Case& c : cases) {
        // Rows share operation names, so the peer is reset first; otherwise an earlier row's
        // record could be taken for this one.
        c.peer->Reset();
        c.call();
        const QJsonObject r = c.peer->LastRecord(c.op);
        // An empty error means the peer raised no objection to the request. It is checked first
        // because a header mismatch is easier to understand once a rejected request is ruled out.
        EXPECT_EQ(r.value("error").toString(), QString()) << c.what;
        EXPECT_EQ(TSoapPeer::HeaderOf(r), c.header) << c.what;
    }
}

// An environment proxy is never used for loopback; redirects are not
// followed; a cookie set by one answer is not sent with the next call.
TEST_F(Clients, TransportRules) {
    // Both spellings are set because programs differ in which one they read. Nothing should be
    // listening on port 1, so a call sent through this proxy would give -1 instead of 2.
    qputenv("http_proxy", "http://127.0.0.1:1");
    qputenv("HTTP_PROXY", "http://127.0.0.1:1");
    THTTPrioClientObject q;
    q.URLHTTPRIO = peers->ManagerUrl();
    EXPECT_EQ(q.GetInterfaceInstalledOnServer(), 2);
    // The variables hold for the whole process, so they are removed before the next requests, here
    // and in later tests.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");

    httplib::Server odd;
    // The handlers run on the server's own threads while the test thread waits in its calls, hence
    // atomic counters.
    std::atomic<int> cookiesSeen{0};
    std::atomic<int> hits{0};
    const std::string target = peers->ManagerUrl().toStdString();
    // Status 307 asks the client to repeat the same POST at the new address. If it were followed,
    // the integration peer would have a record, and the check below expects none.
    odd.Post("/redirect", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(target, 307); });
    odd.Post("/cookie", [&](const httplib::Request& req, httplib::Response& res) {
        ++hits;
        if (req.has_header("Cookie")) ++cookiesSeen;
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.status = 500;
        res.set_content("<html/>", "text/html");
    });
    // Binding before the thread starts yields the port number that the addresses below need.
    const int port = odd.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { odd.listen_after_bind(); });
    // Drops the record of the proxy check above, so an empty list afterwards speaks only of the
    // redirect.
    peers->Integration->Reset();
    THTTPrioClientObject r;
    r.URLHTTPRIO = QStringLiteral("http://127.0.0.1:%1/redirect").arg(port);
    EXPECT_EQ(r.GetInterfaceInstalledOnServer(), -1);
    EXPECT_TRUE(peers->Integration->Records().isEmpty());
    // One client object makes both calls, so a cookie kept in the object or in a reused connection
    // would show up in the second request.
    THTTPrioOrfeoClientObject c;
    c.URLHTTPRIO = QStringLiteral("http://127.0.0.1:%1/cookie").arg(port);
    c.GetInfoSerialToUploadFile();
    c.GetInfoSerialToUploadFile();
    // The server is stopped and its thread joined before the counters are read and the locals go
    // away. Destroying a thread that is still joinable would end the program.
    odd.stop();
    serving.join();
    // Both calls must have arrived, otherwise a cookie count of zero would prove nothing.
    EXPECT_EQ(hits.load(), 2);
    EXPECT_EQ(cookiesSeen.load(), 0);
    EXPECT_EQ(c.SALIDA().CODIGO_SALIDA(), -1);
}

namespace {
// A store client at url with the attachment data of a new document.
void StoreClient(MTOMClientLibrary::TMTOMDBStoreNativeObject& s, const QString& url) {
    s.URL = url;
    s.DATA().EMPRESA = 1;
    s.DATA().TABLA = "BI_EMPLE";
    s.DATA().PROGRAMA = "KVestrel";
    s.DATA().LLAVE = "1_1001";
    s.DATA().ARCHIVO = "documento.pdf";
    s.DATA().TIPO = 2;
    // Every client gets a GUID of its own, so several uploads in one test are stored as separate
    // documents. All these GUIDs have the same length, which the comparison of envelope sizes
    // depends on.
    s.DATA().GUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
}  // namespace

// A file streamed from disk reaches the service byte for byte whatever its
// size against the chunks it is read and encoded in, in an envelope of the
// same size as the in-memory upload's.
TEST_F(Clients, StreamedUploadDeliversTheFileAsIs) {
    QTemporaryDir dir;
    const QString file = dir.filePath("documento.pdf");
    const qint64 chunk = Soap::kUploadChunk;
    for (qint64 n : {qint64(0), qint64(1), qint64(2), chunk - 1, chunk, chunk + 1, 7 * chunk + 2}) {
        SCOPED_TRACE(n);
        RandomFile(file, n);
        const QByteArray doc = ServiceFiles::FileToByteArray(file);
        MTOMClientLibrary::TMTOMDBStoreNativeObject store;
        StoreClient(store, peers->StoreUrl());
        auto r = store.LoadFileOnNativeStorageFromFile(file);
        ASSERT_EQ(r->CODIGO_SALIDA(), 0) << r->DESCRIPCION_SALIDA().toStdString();
        const QJsonObject streamed = peers->Store->LastRecord("LoadFileOnNativeStorageLumora");
        EXPECT_EQ(streamed.value("sha256").toString(), Sha(doc));
        MTOMClientLibrary::TMTOMDBStoreNativeObject inMemory;
        StoreClient(inMemory, peers->StoreUrl());
        ASSERT_EQ(inMemory.LoadFileOnNativeStorage(doc)->CODIGO_SALIDA(), 0);
        EXPECT_EQ(peers->Store->LastRecord("LoadFileOnNativeStorageLumora").value("envelopeSize"), streamed.value("envelopeSize"));
    }
    RandomFile(file, 3 * chunk + 1);
    MTOMClientLibrary::THTTPrioDocuWareClientObject docuware;
    docuware.KEY().Empresa = 1;
    docuware.KEY().Documento = 1001;
    docuware.KEY().Usuario = "ADMIN";
    docuware.KEY().GUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    docuware.KEY().Nombre = "documento.pdf";
    auto r = docuware.LoadInIntegrationServerFromFile(file, peers->ManagerUrl());
    ASSERT_EQ(r->CODIGO_SALIDA(), 0) << r->DESCRIPCION_SALIDA().toStdString();
    EXPECT_EQ(peers->Integration->LastRecord("LoadInIntegrationServer").value("sha256").toString(),
              Sha(ServiceFiles::FileToByteArray(file)));
    for (bool usaProxy : {false, true}) {
        SCOPED_TRACE(usaProxy ? "controller" : "manager");
        HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject orfeo;
        orfeo.UsaProxy = usaProxy;
        orfeo.URLHTTPRIO = usaProxy ? peers->ControllerUrl() : peers->ManagerUrl();
        orfeo.SERIAL().Radicado = "20240001";
        orfeo.SERIAL().Guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        orfeo.SERIAL().FileName = "documento.pdf";
        auto filed = orfeo.LoadInSGDServerWithSerialFromFile(file);
        ASSERT_EQ(filed->CODIGO_SALIDA(), 0) << filed->DESCRIPCION_SALIDA().toStdString();
        EXPECT_EQ(orfeo.SALIDA().CODIGO_SALIDA(), 0);
        EXPECT_EQ(peers->Integration->LastRecord("LoadInSGDServerWithSerial").value("sha256").toString(),
                  Sha(ServiceFiles::FileToByteArray(file)));
    }
}

// A file that cannot be read, before or during the upload, fails the call
// with a message naming it, and the service never gets a whole request.
TEST_F(Clients, StreamedUploadThatCannotReadItsFileFails) {
    QTemporaryDir dir;
    struct Case {
        QString file;
        const char* message;
    } before[] = {
        {dir.filePath("falta.pdf"), "falta.pdf"},
        {dir.path(), "could not be read"},
    };
    for (const Case& c : before) {
        MTOMClientLibrary::TMTOMDBStoreNativeObject store;
        StoreClient(store, peers->StoreUrl());
        auto r = store.LoadFileOnNativeStorageFromFile(c.file);
        EXPECT_EQ(r->CODIGO_SALIDA(), -1);
        EXPECT_TRUE(r->DESCRIPCION_SALIDA().contains(QLatin1String(c.message))) << r->DESCRIPCION_SALIDA().toStdString();
        HTTPRIOControllerLibrary::THTTPrioOrfeoClientObject orfeo;
        orfeo.URLHTTPRIO = peers->ManagerUrl();
        auto filed = orfeo.LoadInSGDServerWithSerialFromFile(c.file);
        EXPECT_EQ(filed->CODIGO_SALIDA(), -1);
        EXPECT_EQ(orfeo.SALIDA().CODIGO_SALIDA(), -1);
        EXPECT_TRUE(filed->DESCRIPCION_SALIDA().contains(QLatin1String(c.message))) << filed->DESCRIPCION_SALIDA().toStdString();
    }
    EXPECT_TRUE(peers->Store->Records().isEmpty());
    EXPECT_TRUE(peers->Integration->Records().isEmpty());

    // The file is cut short under the sender once the service starts reading.
    const QString file = dir.filePath("cortado.pdf");
    RandomFile(file, 48 << 20);
    httplib::Server sink;
    std::atomic<bool> cut{false}, whole{false};
    sink.Post("/SMTOMServiceManager.svc", [&](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        whole = read([&](const char*, size_t) {
            if (!cut.exchange(true)) QFile::resize(file, Soap::kUploadChunk);
            return true;
        });
        res.set_content("<x/>", "text/xml");
    });
    const int port = sink.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { sink.listen_after_bind(); });
    MTOMClientLibrary::TMTOMDBStoreNativeObject store;
    StoreClient(store, QStringLiteral("http://127.0.0.1:%1/SMTOMServiceManager.svc").arg(port));
    auto r = store.LoadFileOnNativeStorageFromFile(file);
    sink.stop();
    serving.join();
    EXPECT_TRUE(cut.load());
    EXPECT_FALSE(whole.load());
    EXPECT_EQ(r->CODIGO_SALIDA(), -1);
    EXPECT_TRUE(r->DESCRIPCION_SALIDA().contains(QLatin1String("changed while it was being sent")))
        << r->DESCRIPCION_SALIDA().toStdString();
    EXPECT_EQ(store.SALIDA().CODIGO_SALIDA(), -1);
}

// Between the clients and the services: which failures leave a sent document
// in doubt. The service has the request in every case but the refusals.
TEST_F(Clients, FaultsAfterTheRequestWentOutLeaveTheOutcomeUnknown) {
    Soap::TSoapTransportSettings& settings = Soap::SoapTransportSettings();
    const Soap::TSoapTransportSettings saved = settings;
    settings.TotalTimeoutSeconds = 2;
    // The total bound grows with the size of the upload. At this rate 5000 bytes add no more than
    // a second, so each call is cut after a few seconds at most.
    settings.UploadBytesPerSecond = 1 << 30;
    settings.LowSpeedTimeSeconds = 60;  // the trickle is never slow enough for the low-speed abort
    // The proxies stand in front of the real peers, and the clients are given the proxies'
    // addresses. Each counts, per operation, the requests it passed on.
    TFaultProxy store(peers->StoreUrl());
    TFaultProxy manager(peers->ManagerUrl());
    ASSERT_TRUE(store.Started() && manager.Started());
    const QByteArray bytes = Random(5000);
    QTemporaryDir dir;
    // The block closes the file, and so flushes it, before a client opens it for streaming.
    const QString file = dir.filePath("proxy.pdf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // In this table the outcome is unknown exactly where the request reached the service but no
    // good answer came back, since the document may have been stored. With nothing forwarded the
    // failure is definite and a caller can send again without making a duplicate.
    struct Case {
        TFaultProxy::TFault fault;
        bool refused;        // nothing listens
        bool unknown;        // the outcome is unknown
        int forwarded;       // requests that reached the service
    } cases[] = {
        {TFaultProxy::Pass, false, false, 1},          {TFaultProxy::Pass, true, false, 0},
        {TFaultProxy::Hang, false, true, 1},           {TFaultProxy::Trickle, false, true, 1},
        {TFaultProxy::CloseMidAnswer, false, true, 1}, {TFaultProxy::Http500, false, false, 0},
        {TFaultProxy::Fault, false, false, 0},         {TFaultProxy::Malformed, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TFaultProxy::Name(c.fault)) + (c.refused ? " (refused)" : ""));
        for (TFaultProxy* p : {&store, &manager}) {
            // The counts start again in each round, because the forwarded column holds the number
            // for one round and not a running total.
            p->Reset();
            p->SetRefusing(c.refused);
        }
        store.Script("LoadFileOnNativeStorageLumora", c.fault);
        manager.Script("LoadInIntegrationServer", c.fault);
        // Only an untouched exchange with a listening proxy counts as success; every other row
        // must give a code other than 0.
        const bool ok = c.fault == TFaultProxy::Pass && !c.refused;

        QElapsedTimer t;
        t.start();
        MTOMClientLibrary::TMTOMDBStoreNativeObject s;
        StoreClient(s, store.Url());
        const auto stored = s.LoadFileOnNativeStorage(bytes);
        EXPECT_EQ(stored->CODIGO_SALIDA() == 0, ok) << stored->DESCRIPCION_SALIDA().toStdString();
        EXPECT_EQ(stored->OutcomeUnknown(), c.unknown);
        // The flag must be in SALIDA as well as in the returned status, as callers may look at
        // either.
        EXPECT_EQ(s.SALIDA().OutcomeUnknown(), c.unknown);
        EXPECT_EQ(store.Forwarded("LoadFileOnNativeStorageLumora"), c.forwarded);
        // The same upload streamed from its file.
        MTOMClientLibrary::TMTOMDBStoreNativeObject streamed;
        StoreClient(streamed, store.Url());
        const auto fromFile = streamed.LoadFileOnNativeStorageFromFile(file);
        EXPECT_EQ(fromFile->CODIGO_SALIDA() == 0, ok) << fromFile->DESCRIPCION_SALIDA().toStdString();
        EXPECT_EQ(fromFile->OutcomeUnknown(), c.unknown);
        // The count includes the in-memory upload before it: a row with forwarded 1 stands at 2 by
        // now, and one with 0 stays at 0.
        EXPECT_EQ(store.Forwarded("LoadFileOnNativeStorageLumora"), 2 * c.forwarded);

        MTOMClientLibrary::THTTPrioDocuWareClientObject d;
        d.KEY().Empresa = 1;
        d.KEY().GUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // The third upload goes through the other proxy, which keeps its own count, so the
        // expected number is again that of a single call.
        const auto sent = d.LoadInIntegrationServer(bytes, manager.Url());
        EXPECT_EQ(sent->CODIGO_SALIDA() == 0, ok) << sent->DESCRIPCION_SALIDA().toStdString();
        EXPECT_EQ(sent->OutcomeUnknown(), c.unknown);
        EXPECT_EQ(manager.Forwarded("LoadInIntegrationServer"), c.forwarded);
        // Three calls, each within its bound (two seconds and libcurl's granularity).
        EXPECT_LT(t.elapsed(), 13000);

        // Other operations are not touched by the script.
        MTOMClientLibrary::TMTOMDBStoreNativeObject online;
        online.URL = store.Url();
        // When the proxy refuses connections no operation can get through, so this check is left
        // out for that row.
        if (!c.refused) EXPECT_EQ(online.IsServiceOnline()->CODIGO_SALIDA(), 0);
    }
    settings = saved;
}

TEST(SoapBounds, TotalBoundGrowsWithTheUpload) {
    Soap::TSoapTransportSettings& settings = Soap::SoapTransportSettings();
    const Soap::TSoapTransportSettings saved = settings;
    // With these values the bound is 120 seconds plus the upload time at 65536 bytes a second,
    // rounded up. One byte gives 121, and 6553600 bytes take 100 seconds and give 220.
    settings.TotalTimeoutSeconds = 120;
    settings.UploadBytesPerSecond = 65536;
    EXPECT_EQ(Soap::TotalTimeoutFor(0), 120);
    EXPECT_EQ(Soap::TotalTimeoutFor(1), 121);
    EXPECT_EQ(Soap::TotalTimeoutFor(65536 * 100), 220);
    // 2^40 bytes at 2^16 a second are 2^24 = 16777216 seconds. A sum that wrapped round to a
    // negative number on the way would fail this check.
    EXPECT_GT(Soap::TotalTimeoutFor(qint64(1) << 40), 120);
    settings.TotalTimeoutSeconds = 0;  // not positive: the default
    settings.UploadBytesPerSecond = -1;
    // A default-constructed settings object supplies the expected value, so the test does not
    // repeat the default number.
    EXPECT_EQ(Soap::TotalTimeoutFor(0), Soap::TSoapTransportSettings().TotalTimeoutSeconds);
    // Had the rate of -1 been used as it stands, a larger upload would have shortened the bound.
    // It must still grow, so the rate falls back to a positive one too.
    EXPECT_GT(Soap::TotalTimeoutFor(100 << 20), Soap::TotalTimeoutFor(0));
    settings = saved;
}
