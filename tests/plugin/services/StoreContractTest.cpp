// The store's contract against the store peer: every operation of the
// interface written as the service expects it and its answer read back, and
// the two message-contract operations with their member lists and files.
#include "services/ServiceContracts.h"
#include "soap/SoapErrors.h"
#include "services/SoapHeaders.h"
#include "tests/support/SoapPeers.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

using namespace SMTOMServiceManager;

namespace {
// Group 1 is read by several rows of the big operation table, by header and by key alike, so the
// deleting rows there must name other groups.
const QString kGroupGuid = QStringLiteral("5B0E1C1A-7D2F-4C3B-9A8E-1F2D3C4B5A61");  // company 1, group 1

// Fills every byte, which is why the buffer may start uninitialized. bounded(256) excludes its
// limit, so values run from 0 to 255 and include zeros and markup characters that a text treatment
// of the file would damage.
QByteArray Random(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// What an operation answered, in one comparable form.
struct TOutcome {
    // 0 is success and 1 a refusal by the store; -99 is set below when an answer has no
    // InfoMessage at all.
    int Code = 0;
    QString Text;
    QByteArray Bytes;
};
// The three Of overloads let one table compare answers of different shapes. This one dereferences
// its argument, so it needs a non-null answer.
TOutcome Of(const std::unique_ptr<T_SALIDA>& s) { return {s->CODIGO_SALIDA(), s->DESCRIPCION_SALIDA(), {}}; }
// Bytes carry no code of their own; a refusal of such an operation arrives as an exception, so
// reaching this overload counts as code 0.
TOutcome Of(const QByteArray& b) { return {0, {}, b}; }
// Takes the message contracts, which keep code and text in InfoMessage. For a T_SALIDA the plain
// overload above wins over the template. No row expects -99, so a message without InfoMessage
// fails the code comparison instead of crashing.
template <class M>
TOutcome Of(const std::unique_ptr<M>& m) {
    return m->InfoMessage ? TOutcome{m->InfoMessage->CODIGO_SALIDA(), m->InfoMessage->DESCRIPCION_SALIDA(), {}} : TOutcome{-99, {}, {}};
}

// Builds the key sent in the body. The SOAP header variant is the MTOMClientLibrary type of the
// same name, which has plain fields instead of setters.
T_KEY_HEADER_ATACHMENT HeaderKey(int empresa, const QString& guid) {
    T_KEY_HEADER_ATACHMENT k;
    k.SetEMPRESA(empresa);
    k.SetGUID(guid);
    return k;
}
T_KEY_DETAIL_ATACHMENT DetailKey(int empresa, int header, int detail) {
    T_KEY_DETAIL_ATACHMENT k;
    k.SetEMPRESA(empresa);
    k.SetHEADER(header);
    k.SetDETAIL(detail);
    return k;
}
// Program and employee narrow the key and are optional: an empty string or 0 leaves the setter
// uncalled, so the member stays unset rather than travelling as an empty value.
T_KEY_FILE FileKey(int empresa, int registro, int flujo, const QString& programa = {}, int empleado = 0) {
    T_KEY_FILE k;
    k.SetCODIGO_EMPRESA(empresa);
    k.SetREGISTRO(registro);
    k.SetIDFLUJO(flujo);
    if (!programa.isEmpty()) k.SetCODIGO_PROGRAMA(programa);
    if (empleado) k.SetCODIGO_EMPLEADO(empleado);
    return k;
}

// A complete message for company 1, owned by the caller. InfoMessage is left null and GUID unset,
// because the store is the one that answers them.
std::unique_ptr<ObjectFileMTOM> MtomMessage(const QByteArray& bytes) {
    auto m = std::make_unique<ObjectFileMTOM>();
    m->InfoFile = std::make_unique<T_FILE_DATABASE2>();
    m->InfoFile->SetEMPRESA(1);
    // Angle brackets and a non-ASCII letter make the name depend on XML escaping and on the
    // encoding in both directions.
    m->InfoFile->SetFILE_(QStringLiteral("carta <laboral> ñ.pdf"));
    m->InfoFile->SetLLAVE(QStringLiteral("1_1001"));
    m->InfoFile->SetPROGRAMA(QStringLiteral("KVestrel"));
    m->InfoFile->SetTABLA(QStringLiteral("BI_EMPLE"));
    m->InfoFile->SetTipo(2);
    // Set marks the file as present even when the bytes are empty. A test that wants no file must
    // replace the whole member, as the refusal below does.
    m->ObjectFile.Set(bytes);
    return m;
}

// The option is a parameter because it decides whether this store accepts the message; the other
// members are the same for each caller.
std::unique_ptr<ObjectFileSOAP> SoapMessage(const QByteArray& bytes, T_OPTIONS option) {
    auto m = std::make_unique<ObjectFileSOAP>();
    m->InfoFile = std::make_unique<T_INFO_FILE2>();
    m->InfoFile->SetCODIGO_EMPRESA(1);
    m->InfoFile->SetCODIGO_MODULO(QStringLiteral("BI_EMPLE"));
    m->InfoFile->SetCODIGO_PROGRAMA(QStringLiteral("KVestrel"));
    m->InfoFile->SetEXTENSION(QStringLiteral("pdf"));
    // Larger than 4294967295, so any step that narrows it to 32 bits would change the value read
    // back.
    m->InfoFile->SetIDENTIFICACION_EMPLEADO(98765432101LL);
    m->InfoFile->SetNOMBRE_ARCHIVO(QStringLiteral("hoja_de_vida"));
    m->InfoFile->SetTIPO_DOCUMENTO(3);
    m->InfoFile->SetUSUARIO(QStringLiteral("ADMIN"));
    m->ObjectFile.Set(bytes);
    m->OptionsFile.Set(option);
    return m;
}

// The peer is started once for the suite and outlives the single tests, hence the Reset before
// each one. Tests that need settings nobody has created yet start their own peer.
class StoreContract : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peers = new TSoapPeers({"store"}); }
    static void TearDownTestSuite() {
        delete peers;
        peers = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a peer
        // that did not start.
        ASSERT_TRUE(peers->Store->Started());
        peers->Store->Reset();
    }
    // Gives a new proxy per call, so that a header set for one operation is not left for the next.
    // The header goes in before the proxy is handed out; null sends none.
    static std::shared_ptr<IMTOMServiceManager> Proxy(const TSOAPHeader* header = nullptr) {
        auto p = GetIMTOMServiceManager(false, peers->StoreUrl());
        if (header) p->SOAPHeaders().Send(header);
        return p;
    }
    // Opens the peer's own SQLite file, so the checks see what the service stored and not only
    // what it answered. The connection is looked up by name first, because adding a name twice
    // would replace the open connection. It stays bound to the file of the first call, so a second
    // store would need another name.
    static QSqlDatabase Db() {
        const QString name = QStringLiteral("store-contract-test");
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(peers->DbFile());
        db.open();
        return db;
    }
    // The members of a structured body parameter as the peer read them.
    static QStringList Items(const QJsonObject& record, const QString& param) {
        QStringList out;
        // Each entry is an array with the member's name at 0 and its text at 2, giving for example
        // "EMPRESA=1". The order is the one the peer recorded, so comparing lists also checks the
        // order of the members. A parameter that is absent yields an empty list.
        for (const QJsonValue& v : record.value("params").toObject().value(param).toArray())
            out << v.toArray().at(0).toString() + "=" + v.toArray().at(2).toString();
        return out;
    }
    static TSoapPeers* peers;
};
TSoapPeers* StoreContract::peers = nullptr;
}  // namespace

// Each of the twenty-four operations, in the order of the interface: the
// request passes the peer's strict check (action, body element, header) with
// the parameters it takes, and the answer reads back as the peer gave it.
// Destructive cases work on groups no other case reads.
TEST_F(StoreContract, EveryOperationIsWrittenAndItsAnswerRead) {
    // Only its arrival is of interest here; the two message tests compare the bytes.
    const QByteArray doc = Random(4099);
    // The header objects and keys below are held by pointer or reference in the table, so they
    // must stay alive until the loop has ended.
    MTOMClientLibrary::T_KEY_ATACHINFO info;
    info.EMPRESA = 1;
    info.TABLA = "BI_EMPLE";
    info.PROGRAMA = "KVestrel";
    info.LLAVE = "1_1001";
    info.ARCHIVO = "nuevo.pdf";
    info.TIPO = 2;
    MTOMClientLibrary::T_KEY_HEADER_ATACHMENT header;
    header.EMPRESA = 1;
    header.GUID = kGroupGuid;
    MTOMClientLibrary::T_KEY_DETAIL_ATACHMENT detail;
    detail.EMPRESA = 1;
    detail.KEY = 1;
    detail.CURRENT = 1;
    MTOMClientLibrary::T_KEY_DETAIL_ATACHMENT orphan;  // company 1, group 4 (one file)
    orphan.EMPRESA = 1;
    orphan.KEY = 4;
    orphan.CURRENT = 1;
    // CURRENT is not set, since the operation that takes this header drops the whole group and not
    // one file.
    MTOMClientLibrary::T_KEY_DETAIL_ATACHMENT candidate;  // company 1, group 3
    candidate.EMPRESA = 1;
    candidate.KEY = 3;
    const auto byGuid = HeaderKey(1, kGroupGuid);
    const auto byFileGuid = HeaderKey(1, QStringLiteral("D4A1B2C3-0002-4000-8000-000000000002"));
    const auto firstFile = DetailKey(1, 1, 1);
    const auto secondGroup = DetailKey(1, 2, 1);
    // Names file 2 of group 1 with program and employee filled in, so all five members of the key
    // are written and can be checked after the loop.
    const auto dbFile = FileKey(1, 1, 2, QStringLiteral("NMEMPLE"), 1001);
    const auto otherCompany = FileKey(2, 1, 1);

    // One row per operation. A null call marks the operation that must throw instead of answering.
    struct Case {
        QString op;
        const TSOAPHeader* header;
        std::function<TOutcome(IMTOMServiceManager&)> call;
        int code;
        QString text;        // the answer's text holds it
        QByteArray prefix;   // the answered bytes start with it
        // Must be listed alphabetically, because QJsonObject returns its keys sorted: user,
        // password and domain are passed in that order but expected as DOMAIN, PASSWORD, USER.
        QStringList params;  // the body parameters the peer read
    };
    // The rows run in sequence against one peer, and the order matters: the two settings
    // operations are refused until CreateItemsAppSettings has run. The three forms that answer
    // code 1 take no key and reply with the name of a form that does.
    const std::vector<Case> cases = {
        {"LoadFileOnNativeStorage", nullptr, [&](auto& p) { return Of(p.LoadFileOnNativeStorage(*MtomMessage(doc))); }, 0, "-", {},
         {"InfoFile", "ObjectFile"}},
        {"LoadFileOnNativeStorageLumora", &info, [&](auto& p) { return Of(p.LoadFileOnNativeStorageLumora(doc)); }, 0, "-", {}, {}},
        {"MigrateFileOnNativeStorage", &info, [&](auto& p) { return Of(p.MigrateFileOnNativeStorage(doc)); }, 0, "-", {}, {}},
        {"ViewListOfAttachments", &header, [](auto& p) { return Of(p.ViewListOfAttachments()); }, 0,
         "NOMBRE=\"certificado_1001.pdf\"", {}, {}},
        {"GetFileFromNativeStorage", &detail, [](auto& p) { return Of(p.GetFileFromNativeStorage()); }, 0, {}, "%PDF", {}},
        {"DropFileOnNativeStorage", &orphan, [](auto& p) { return Of(p.DropFileOnNativeStorage()); }, 0, "Archivo eliminado", {}, {}},
        {"DropAllFilesOnNativeStorage", &candidate, [](auto& p) { return Of(p.DropAllFilesOnNativeStorage()); }, 0,
         "Archivos eliminados", {}, {}},
        {"CreateItemsAppSettings", nullptr, [](auto& p) { return Of(p.CreateItemsAppSettings()); }, 0, "Configuración", {}, {}},
        {"SetDBConnectionAppSettings", nullptr,
         [](auto& p) { return Of(p.SetDBConnectionAppSettings("Data Source=almacen.db", "System.Data.SQLite")); }, 0,
         "Conexión configurada", {}, {"CONN", "PROVIDER"}},
        {"SetImpersonationAppSettings", nullptr, [](auto& p) { return Of(p.SetImpersonationAppSettings("svc", "s3creta", "CORVANE")); },
         0, "CORVANE\\svc", {}, {"DOMAIN", "PASSWORD", "USER"}},
        {"IsServiceOnline", nullptr, [](auto& p) { return Of(p.IsServiceOnline()); }, 0, "línea", {}, {}},
        {"LoadFileInServer", nullptr, [&](auto& p) { return Of(p.LoadFileInServer(*SoapMessage(doc, T_OPTIONS::SaveToData))); }, 0, "-",
         {}, {"InfoFile", "ObjectFile", "OptionsFile"}},
        {"GetFileUploadFromDataBase", nullptr, nullptr, 0, {}, {}, {}},  // refused: see below
        {"DeleteFileOnDataBase", nullptr, [](auto& p) { return Of(p.DeleteFileOnDataBase()); }, 1, "DeleteFileOnDataBaseW", {}, {}},
        {"DeleteAllFileOnDataBase", nullptr, [](auto& p) { return Of(p.DeleteAllFileOnDataBase()); }, 1, "DeleteFileOnDataBaseW", {}, {}},
        {"GetFileNameFromDataBase", nullptr, [](auto& p) { return Of(p.GetFileNameFromDataBase()); }, 1, "GetFileNameFromDataBaseW", {},
         {}},
        {"GetFileNameFromGuidW", nullptr, [&](auto& p) { return Of(p.GetFileNameFromGuidW(&byFileGuid)); }, 0, "certificado_1001.pdf", {},
         {"P_KEY_FILE"}},
        {"GetFileNameFromDataBaseW", nullptr, [&](auto& p) { return Of(p.GetFileNameFromDataBaseW(&dbFile)); }, 0,
         "certificado_1001.pdf", {}, {"P_KEY_FILE"}},
        {"GetFileUploadFromDataBaseW", nullptr, [&](auto& p) { return Of(p.GetFileUploadFromDataBaseW(&dbFile)); }, 0, {}, "%PDF",
         {"P_KEY_FILE"}},
        {"DeleteFileOnDataBaseW", nullptr, [&](auto& p) { return Of(p.DeleteFileOnDataBaseW(&otherCompany)); }, 0, "Archivo eliminado",
         {}, {"P_KEY_FILE"}},
        {"DropFileOnNativeStorageW", nullptr, [&](auto& p) { return Of(p.DropFileOnNativeStorageW(&secondGroup)); }, 0,
         "Archivo eliminado", {}, {"P_KEY_FILE"}},
        {"GetFileFromNativeStorageW", nullptr, [&](auto& p) { return Of(p.GetFileFromNativeStorageW(&firstFile)); }, 0, {}, "%PDF",
         {"P_KEY_FILE"}},
        {"GetFileFromStorageGUID", nullptr, [&](auto& p) { return Of(p.GetFileFromStorageGUID(&byGuid)); }, 0, {}, "%PDF", {"P_KEY_FILE"}},
        {"ViewListOfAttachmentsW", nullptr, [&](auto& p) { return Of(p.ViewListOfAttachmentsW(&byGuid)); }, 0,
         "NOMBRE=\"contrato_1001.pdf\"", {}, {"P_KEY_FILE"}},
    };
    // Catches a row lost or added by mistake, which the loop itself would not notice.
    ASSERT_EQ(cases.size(), 24u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op.toStdString());
        auto proxy = Proxy(c.header);
        // This operation returns bytes and has no place for a code, so its refusal has to come as
        // a fault. The keyless forms that return a T_SALIDA answer code 1 instead.
        if (!c.call) {
            EXPECT_THROW(proxy->GetFileUploadFromDataBase(), ERemotableException);
        } else {
            const TOutcome o = c.call(*proxy);
            EXPECT_EQ(o.Code, c.code) << o.Text.toStdString();
            // "-" is a marker and not text to search for: 32 hexadecimal digits and 4 hyphens make
            // 36 characters. In the other rows an empty text or prefix matches anything, so a row
            // checks just what it fills in.
            if (c.text == QLatin1String("-")) EXPECT_EQ(o.Text.size(), 36) << o.Text.toStdString();  // a new GUID
            else EXPECT_TRUE(o.Text.contains(c.text)) << o.Text.toStdString();
            EXPECT_TRUE(o.Bytes.startsWith(c.prefix));
        }
        // Read after the refused call too, which proves that the request reached the peer. An
        // empty record ends the whole test, not only this row.
        const QJsonObject r = peers->Store->LastRecord(c.op);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r.value("error").toString(), QString());
        EXPECT_EQ(r.value("interface").toString(), QStringLiteral("IMTOMServiceManager"));
        EXPECT_EQ(r.value("params").toObject().keys(), c.params);
        // A header must be there exactly when the row names one; a stray header fails as well as a
        // missing one.
        EXPECT_EQ(r.value("header").toArray().isEmpty(), c.header == nullptr);
    }
    // The keyed members travel in the data-contract order, the deleted rows are gone.
    EXPECT_EQ(Items(peers->Store->LastRecord("GetFileNameFromDataBaseW"), "P_KEY_FILE"),
              (QStringList{"CODIGO_EMPLEADO=1001", "CODIGO_EMPRESA=1", "CODIGO_PROGRAMA=NMEMPLE", "IDFLUJO=2", "REGISTRO=1"}));
    QSqlQuery q(Db());
    // The group condition names no company, so a leftover row numbered 2, 3 or 4 in any company
    // would show up. The rows with orphan, candidate, secondGroup and otherCompany together must
    // have emptied this selection.
    ASSERT_TRUE(q.exec("SELECT COD_EMPR || '/' || RAD_CONT || '/' || ADJ_CONT FROM GN_ADJFI WHERE COD_EMPR = 2 OR RAD_CONT IN (2, 3, 4) "
                       "ORDER BY 1"));
    EXPECT_FALSE(q.next());
}

// Refusals: a nil key, the database forms without a key, a key naming no
// file, settings before their items exist, an empty connection or user.
TEST_F(StoreContract, RefusalsAreCodesOrFaultsNeverAnEmptySuccess) {
    // Needs a peer of its own: the first two refusals hold only while no settings items exist, and
    // the last line deletes a file.
    TSoapPeers fresh({"store"});
    ASSERT_TRUE(fresh.Store->Started());
    auto p = [&] { return GetIMTOMServiceManager(false, fresh.StoreUrl()); };
    // A nil key is a fault for all eight forms, including those returning a T_SALIDA, while a
    // well-formed key that finds nothing gets code 1 further down.
    const std::vector<std::function<void()>> nilKeys = {
        [&] { p()->GetFileNameFromGuidW(nullptr); },       [&] { p()->GetFileNameFromDataBaseW(nullptr); },
        [&] { p()->GetFileUploadFromDataBaseW(nullptr); }, [&] { p()->DeleteFileOnDataBaseW(nullptr); },
        [&] { p()->DropFileOnNativeStorageW(nullptr); },   [&] { p()->GetFileFromNativeStorageW(nullptr); },
        [&] { p()->GetFileFromStorageGUID(nullptr); },     [&] { p()->ViewListOfAttachmentsW(nullptr); },
    };
    for (size_t i = 0; i < nilKeys.size(); ++i) EXPECT_THROW(nilKeys[i](), ERemotableException) << i;

    // File 1 of group 1 does exist, as the last check shows, so a refusal here can only come from
    // comparing the program. The next key does the same for the employee.
    const auto wrongProgram = FileKey(1, 1, 1, QStringLiteral("OTRO"));
    const auto wrongEmployee = FileKey(1, 1, 1, {}, 2002);
    const auto noFile = DetailKey(1, 1, 9);
    const auto noGroup = HeaderKey(1, QStringLiteral("00000000-0000-0000-0000-000000000000"));
    // The order of the rows is part of the test. The row with the empty text is the one success:
    // it creates the items, so refusals before it are about missing items and those after it about
    // empty values.
    const struct {
        const char* what;
        std::function<std::unique_ptr<T_SALIDA>()> call;
        const char* text;
    } codes[] = {
        {"connection before the items", [&] { return p()->SetDBConnectionAppSettings("x", "y"); }, "CreateItemsAppSettings"},
        {"impersonation before the items", [&] { return p()->SetImpersonationAppSettings("u", "clave", "d"); }, "CreateItemsAppSettings"},
        {"file of another program", [&] { return p()->GetFileNameFromDataBaseW(&wrongProgram); }, "no encontrado"},
        {"file of another employee", [&] { return p()->DeleteFileOnDataBaseW(&wrongEmployee); }, "no encontrado"},
        {"file that is not stored", [&] { return p()->DropFileOnNativeStorageW(&noFile); }, "no encontrado"},
        {"unknown GUID", [&] { return p()->GetFileNameFromGuidW(&noGroup); }, "no encontrado"},
        {"list of an unknown group", [&] { return p()->ViewListOfAttachmentsW(&noGroup); }, "no existe"},
        {"the items, once", [&] { return p()->CreateItemsAppSettings(); }, ""},
        {"empty connection", [&] { return p()->SetDBConnectionAppSettings("  ", "y"); }, "conexión es obligatoria"},
        {"empty user", [&] { return p()->SetImpersonationAppSettings(QString(), "clave", "d"); }, "usuario es obligatorio"},
    };
    for (const auto& c : codes) {
        auto r = c.call();
        // Every text contains the empty string, so the success row is recognized by it and checked
        // for code 0 alone.
        if (QByteArray(c.text).isEmpty()) {
            EXPECT_EQ(r->CODIGO_SALIDA(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(r->CODIGO_SALIDA(), 1) << c.what;
        EXPECT_TRUE(r->DESCRIPCION_SALIDA().contains(QString::fromUtf8(c.text))) << c.what << ": " << r->DESCRIPCION_SALIDA().toStdString();
        // "clave" is the password handed to the impersonation calls; a refusal must not repeat it
        // in its description.
        EXPECT_FALSE(r->DESCRIPCION_SALIDA().contains("clave")) << c.what;
    }
    // The same keys on the forms that return bytes: with no code to answer, the refusal is a fault
    // and not an empty file.
    EXPECT_THROW(p()->GetFileUploadFromDataBaseW(&wrongProgram), ERemotableException);
    EXPECT_THROW(p()->GetFileFromNativeStorageW(&noFile), ERemotableException);
    // Comes last because it removes the file. Its success also shows that the refused delete with
    // the wrong employee left the file in place.
    const auto known = FileKey(1, 1, 1);
    EXPECT_EQ(p()->DeleteFileOnDataBaseW(&known)->CODIGO_SALIDA(), 0);  // the key alone is enough
}

// LoadFileOnNativeStorage: the message's members as the service reads them
// (only those set, FILE for FILE_), the file byte for byte, and the answered
// message: InfoMessage with the group's GUID, InfoFile back with it, no file.
TEST_F(StoreContract, ObjectFileMtomTravelsWithItsMembersAndFile) {
    QByteArray doc = Random(70001);
    // A leading zero byte would make the file look empty to anything that handles it as a C
    // string.
    doc[0] = '\0';
    auto sent = MtomMessage(doc);
    // Sets a code of 0 and no description, to show that having been set, and not being non-zero,
    // decides whether a member is written.
    sent->InfoMessage = std::make_unique<T_SALIDA2>();
    sent->InfoMessage->SetCODIGO_SALIDA(0);
    auto answer = Proxy()->LoadFileOnNativeStorage(*sent);
    const QJsonObject r = peers->Store->LastRecord("LoadFileOnNativeStorage");
    EXPECT_EQ(Items(r, "InfoFile"), (QStringList{"EMPRESA=1", "FILE=carta <laboral> ñ.pdf", "LLAVE=1_1001", "PROGRAMA=KVestrel",
                                                 "TABLA=BI_EMPLE", "Tipo=2"}));
    EXPECT_EQ(Items(r, "InfoMessage"), QStringList{"CODIGO_SALIDA=0"});
    // The peer's record is JSON and holds the file as base64, so it is decoded before comparing.
    EXPECT_EQ(QByteArray::fromBase64(r.value("params").toObject().value("ObjectFile").toString().toLatin1()), doc);

    ASSERT_TRUE(answer->InfoMessage);
    EXPECT_EQ(answer->InfoMessage->CODIGO_SALIDA(), 0);
    const QString guid = answer->InfoMessage->DESCRIPCION_SALIDA();
    // Fatal, because the GUID is the key for the read-back below.
    ASSERT_EQ(guid.size(), 36);
    ASSERT_TRUE(answer->InfoFile);
    EXPECT_EQ(answer->InfoFile->GUID(), guid);
    EXPECT_EQ(answer->InfoFile->FILE_(), QStringLiteral("carta <laboral> ñ.pdf"));
    EXPECT_EQ(answer->InfoFile->Tipo(), 2);
    // The answer describes the stored file without sending it back; the contents are fetched
    // separately by GUID.
    EXPECT_FALSE(answer->ObjectFile.Specified);
    const auto key = HeaderKey(1, guid);
    EXPECT_EQ(Proxy()->GetFileFromStorageGUID(&key), doc);

    // Without its file the message is answered with a failure and nothing is stored.
    auto empty = MtomMessage({});
    // Assigning a new member clears the mark that Set left in MtomMessage, so the message goes out
    // with no file at all and not with an empty one.
    empty->ObjectFile = {};
    auto refused = Proxy()->LoadFileOnNativeStorage(*empty);
    ASSERT_TRUE(refused->InfoMessage);
    EXPECT_EQ(refused->InfoMessage->CODIGO_SALIDA(), 1);
    EXPECT_EQ(refused->InfoMessage->DESCRIPCION_SALIDA(), QStringLiteral("El mensaje no trae el archivo"));
}

// LoadFileInServer: T_INFO_FILE's members (an identification beyond 32 bits),
// the option by name, the file stored under the owner's key; the options that
// do not save to the database are refused by this store.
TEST_F(StoreContract, ObjectFileSoapTravelsWithItsMembersFileAndOption) {
    const QByteArray doc = Random(3000);
    // SaveToDataFile is the second accepted option; the operation table uses SaveToData.
    auto answer = Proxy()->LoadFileInServer(*SoapMessage(doc, T_OPTIONS::SaveToDataFile));
    const QJsonObject r = peers->Store->LastRecord("LoadFileInServer");
    EXPECT_EQ(Items(r, "InfoFile"),
              (QStringList{"CODIGO_EMPRESA=1", "CODIGO_MODULO=BI_EMPLE", "CODIGO_PROGRAMA=KVestrel", "EXTENSION=pdf",
                           "IDENTIFICACION_EMPLEADO=98765432101", "NOMBRE_ARCHIVO=hoja_de_vida", "TIPO_DOCUMENTO=3", "USUARIO=ADMIN"}));
    EXPECT_EQ(r.value("params").toObject().value("OptionsFile").toString(), QStringLiteral("SaveToDataFile"));
    ASSERT_TRUE(answer->InfoMessage);
    ASSERT_EQ(answer->InfoMessage->CODIGO_SALIDA(), 0) << answer->InfoMessage->DESCRIPCION_SALIDA().toStdString();
    ASSERT_TRUE(answer->InfoFile);
    EXPECT_EQ(answer->InfoFile->IDENTIFICACION_EMPLEADO(), 98765432101LL);
    EXPECT_EQ(answer->InfoFile->NOMBRE_ARCHIVO(), QStringLiteral("hoja_de_vida"));
    ASSERT_TRUE(answer->OptionsFile.Specified);
    EXPECT_EQ(answer->OptionsFile.Value, T_OPTIONS::SaveToDataFile);

    QSqlQuery q(Db());
    // Follows the answered GUID from the group header to the file entry and on to the contents.
    // Company, group and file number are all in the joins, since the numbers alone repeat between
    // companies.
    q.prepare("SELECT r.RAD_LLAV, a.ADJ_NOMB, a.TIP_DOCU, f.ADJ_FILE FROM GN_RADJU r JOIN GN_ADJUN a ON a.COD_EMPR = r.COD_EMPR AND "
              "a.RAD_CONT = r.RAD_CONT JOIN GN_ADJFI f ON f.COD_EMPR = a.COD_EMPR AND f.RAD_CONT = a.RAD_CONT AND f.ADJ_CONT = a.ADJ_CONT "
              "WHERE r.ADJ_GUID = ?");
    q.addBindValue(answer->InfoMessage->DESCRIPCION_SALIDA());
    ASSERT_TRUE(q.exec() && q.next());
    // The owner's key is the company and the identification joined by an underscore: 1 and
    // 98765432101.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("1_98765432101"));
    // Name and extension are sent as separate members and stored joined by a dot.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("hoja_de_vida.pdf"));
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(q.value(3).toByteArray(), doc);
    // Ends the select, which could otherwise keep a read lock on the SQLite file while the peer
    // handles the next uploads.
    q.finish();

    for (T_OPTIONS o : {T_OPTIONS::SaveToFile, T_OPTIONS::SaveToFileService, T_OPTIONS::SaveToService}) {
        auto refused = Proxy()->LoadFileInServer(*SoapMessage(doc, o));
        ASSERT_TRUE(refused->InfoMessage);
        EXPECT_EQ(refused->InfoMessage->CODIGO_SALIDA(), 1);
        // The refusal has to name the option, so the sender can tell which one was not accepted.
        EXPECT_TRUE(refused->InfoMessage->DESCRIPCION_SALIDA().contains(T_OPTIONSText(o)));
    }
}

namespace {
// The elements a message writes into its body element: local name, and for
// parts the names of their members.
QStringList MessageLayout(const std::function<void(Soap::TSoapRequestWriter&)>& write) {
    QByteArray xml;
    Soap::TSoapRequestWriter w(xml);
    w.BeginEnvelope();
    w.BeginBody(QStringLiteral("ObjectFileSOAP"), kNamespace);
    write(w);
    // The open elements must be closed before the buffer is parsed, or the reader would report an
    // error.
    w.End();
    QXmlStreamReader r(xml);
    QStringList out;
    // Envelope is depth 1, Body 2, the message element 3, so its parts are at 4 and their members
    // at 5. Anything deeper is not listed.
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 4) out << r.name().toString() + "@" + r.namespaceUri().toString();
            // A depth 5 element is always inside a depth 4 one, so the list already has an entry
            // to extend.
            if (depth == 5) out.last() += " " + r.name().toString();
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The loop also ends on malformed XML; this tells that apart from a complete read.
    EXPECT_FALSE(r.hasError());
    return out;
}
}  // namespace

// The parts are set in the reverse of the order expected in the output, so a writer that followed
// the order of assignment would fail.
TEST(StoreMessageLayout, PartsInOrderOnlyWhenSet) {
    ObjectFileSOAP m;
    EXPECT_TRUE(MessageLayout([&](auto& w) { m.ToSOAP(w); }).isEmpty());
    m.OptionsFile.Set(T_OPTIONS::SaveAll);
    // An empty file that was set still writes its element, unlike one never set.
    m.ObjectFile.Set(QByteArray());
    m.InfoMessage = std::make_unique<T_SALIDA2>();
    m.InfoMessage->SetDESCRIPCION_SALIDA(QStringLiteral("x"));
    m.InfoFile = std::make_unique<T_INFO_FILE2>();
    m.InfoFile->SetREGISTRO(4);
    const QString ns = QStringLiteral("@Tessaline.MTOM.Documentation");
    EXPECT_EQ(MessageLayout([&](auto& w) { m.ToSOAP(w); }),
              (QStringList{"InfoFile" + ns + " REGISTRO", "InfoMessage" + ns + " DESCRIPCION_SALIDA", "ObjectFile" + ns, "OptionsFile" + ns}));
}
