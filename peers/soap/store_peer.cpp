// The attachment store stand-in: the store's SOAP contract over the same
// SQLite database as the application-server peer (GN_RADJU, GN_ADJUN,
// GN_ADJFI).
//
//   store_peer --port N --db FILE [--exit-on-stdin-eof]
//
// Prints "PORT <n>" first. Accepts the store's actions at
// /SMTOMServiceManager.svc; scripting and records through /admin/ (see
// SoapPeer.h).
//
// What each operation does here:
// - the native-storage operations work on a group's files by the header or
//   P_KEY_FILE key: fetch, drop, list (an <Adjuntos> document) and store a
//   new group with one file (answering the group's GUID);
// - LoadFileOnNativeStorage and LoadFileInServer store the file their
//   message carries and answer the message with its InfoMessage filled (the
//   group's GUID) and no file; LoadFileInServer stores only with an option
//   that saves to the database;
// - the database operations take a T_KEY_FILE (company, group counter
//   REGISTRO, file counter IDFLUJO, and the program and employee when given);
//   their forms without a key are refused, as is a nil P_KEY_FILE;
// - the settings operations keep the service's settings in the process:
//   items must be created before the connection or the impersonation is set.
#include "peers/soap/PeerSql.h"
#include "peers/soap/SoapPeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>
#include <optional>

using namespace SoapPeer;

namespace {
const QString kTargetNs = QStringLiteral("Tessaline.MTOM.Documentation");
// Items of structured parameters are written in this namespace under the prefix a, while the
// elements around them are written without it.
const QString kDataContractNs = QStringLiteral("http://schemas.datacontract.org/2004/07/MTOMServiceManager");
const QString kKey = QStringLiteral("P_KEY_FILE");
// A plain C string serves both uses: as the text of a runtime_error and, through fromUtf8, as the
// text of a refusal. The accented letter makes the UTF-8 conversion necessary.
const char* const kNotFound = "Archivo no encontrado en el almacén";

// Operations with an empty header list take their input from the body, as P_KEY_FILE, as message
// elements or as plain parameters, or need none.
TService StoreService() {
    TService s;
    s.TargetNamespace = kTargetNs;
    s.DataContractNamespace = kDataContractNs;
    s.Interfaces = {QStringLiteral("IMTOMServiceManager")};
    s.Paths = {QStringLiteral("/SMTOMServiceManager.svc")};
    s.ActionPrefix = QStringLiteral("Tessaline.MTOM.Documentation/");
    // KEY is matched against RAD_CONT, the group's counter, and CURRENT against ADJ_CONT, the
    // file's counter within the group.
    const QStringList detail{"EMPRESA", "KEY", "CURRENT"};
    const QStringList info{"EMPRESA", "TABLA", "PROGRAMA", "LLAVE", "FILE", "TIPO", "GUID"};
    const QStringList header{"EMPRESA", "GUID"};
    s.BodyParams = {"P_ObjectFileSOAP", "P_KEY_FILE", "CONN", "PROVIDER", "USER", "PASSWORD", "DOMAIN",
                    "InfoFile", "InfoMessage", "ObjectFile", "OptionsFile"};
    // Two name endings carry meaning further down. A name ending in W is held to need P_KEY_FILE,
    // and one ending in AppSettings is routed to Settings, so a new operation with either ending
    // falls under those rules.
    s.Operations = {
        {"LoadFileOnNativeStorage", {}},
        {"LoadFileOnNativeStorageLumora", {info}},
        {"MigrateFileOnNativeStorage", {info}},
        {"ViewListOfAttachments", {header}},
        {"GetFileFromNativeStorage", {detail}},
        {"DropFileOnNativeStorage", {detail}},
        {"DropAllFilesOnNativeStorage", {detail}},
        {"CreateItemsAppSettings", {}},
        {"SetDBConnectionAppSettings", {}},
        {"SetImpersonationAppSettings", {}},
        {"IsServiceOnline", {}},
        {"LoadFileInServer", {}},
        {"GetFileUploadFromDataBase", {}},
        {"DeleteFileOnDataBase", {}},
        {"DeleteAllFileOnDataBase", {}},
        {"GetFileNameFromDataBase", {}},
        {"GetFileNameFromGuidW", {}},
        {"GetFileNameFromDataBaseW", {}},
        {"GetFileUploadFromDataBaseW", {}},
        {"DeleteFileOnDataBaseW", {}},
        {"DropFileOnNativeStorageW", {}},
        {"GetFileFromNativeStorageW", {}},
        {"GetFileFromStorageGUID", {}},
        {"ViewListOfAttachmentsW", {}},
    };
    // These two bring the file in r.Bytes. The two message operations below bring it as the
    // ObjectFile parameter, which MessageFile decodes.
    s.BytesOperations = {QStringLiteral("LoadFileOnNativeStorageLumora"), QStringLiteral("MigrateFileOnNativeStorage")};
    // The same element names are given to MessageAnswer when the reply is built, so a change here
    // has to be made there too.
    s.MessageElements = {{QStringLiteral("LoadFileOnNativeStorage"), QStringLiteral("ObjectFileMTOM")},
                         {QStringLiteral("LoadFileInServer"), QStringLiteral("ObjectFileSOAP")}};
    return s;
}

// New GUIDs are 36 characters in upper case without braces. Lookups compare ADJ_GUID as text, so
// the written form matters.
QString NewGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// A new group with one file; its GUID (the given one, or a new one).
struct TNewFile {
    int Empresa = 0;
    // The callers fill this struct by position, and these members are all strings. Reordering them
    // would still compile but put values into the wrong columns.
    QString Tabla, Programa, Llave, Nombre, Guid, Usuario;
    int Tipo = 0;
};

// Writes one row to each of three tables: the group in GN_RADJU, the file's name and type in
// GN_ADJUN, its bytes in GN_ADJFI. It takes no lock itself and relies on the one the handler holds
// for the whole request. The GUID returned is the group's, not the file's.
QString StoreFile(TPeerSql& sql, const TNewFile& f, const QByteArray& bytes) {
    QSqlDatabase db = sql.Db();
    // The three inserts stand or fall together; without the transaction, a failure midway would
    // leave a group with no file or a file with no bytes.
    db.transaction();
    try {
        // Groups are numbered per company: the first group of a company gets 1, and one whose
        // highest is 7 gets 8.
        QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RAD_CONT), 0) + 1 FROM GN_RADJU WHERE COD_EMPR = ?"), {f.Empresa});
        q.next();
        const int radCont = q.value(0).toInt();
        const QString guid = f.Guid.trimmed().isEmpty() ? NewGuid() : f.Guid.trimmed();
        // The native-storage callers pass no user, so their rows are signed STORE.
        const QString user = f.Usuario.isEmpty() ? QStringLiteral("STORE") : f.Usuario.left(8);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        sql.Exec(QStringLiteral("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'A')"),
                 {f.Empresa, radCont, f.Tabla, f.Programa.left(8), f.Llave, guid, user, now});
        // The file gets a GUID of its own, shared by its GN_ADJUN and GN_ADJFI rows.
        // GetFileNameFromGuidW accepts either this one or the group's.
        const QString fileGuid = NewGuid();
        // ADJ_CONT is the literal 1 because the group is new and this is its first file. The
        // GN_ADJFI row below must use the same counter, as the list joins the two tables on it.
        sql.Exec(QStringLiteral("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU, UPL_INTF, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                "VALUES (?, ?, 1, ?, ?, ?, NULL, ?, ?, 'A')"),
                 {f.Empresa, radCont, f.Nombre, fileGuid, f.Tipo, user, now});
        sql.Exec(QStringLiteral("INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ADJ_FILE, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                "VALUES (?, ?, 1, ?, ?, ?, ?, 'A')"),
                 {f.Empresa, radCont, fileGuid, bytes, user, now});
        db.commit();
        return guid;
    } catch (...) {
        db.rollback();
        // Rethrowing after the rollback keeps the caller from answering with the GUID of a group
        // that was not stored.
        throw;
    }
}

// Expects a query that has been executed but not yet stepped, with the bytes in its first column.
// No row is an error, a NULL column gives nil bytes, and rows after the first are ignored.
void SetBytes(TAnswer& a, QSqlQuery& q) {
    a.kind = TAnswer::Bytes;
    if (!q.next()) throw std::runtime_error(kNotFound);
    if (q.value(0).isNull()) a.NilBytes = true;
    else a.Data = q.value(0).toByteArray();
}

// A refusal sent as a normal answer, with code 1 and its reason. Operations that answer bytes
// throw instead when there is no file.
void Failure(TAnswer& a, const QString& text) {
    a.Code = 1;
    a.Text = text;
}

// The <Adjuntos> list of the group with this GUID; nullopt when there is none.
std::optional<QString> AttachmentList(TPeerSql& sql, int empresa, const QString& guid) {
    QSqlQuery g = sql.Exec(QStringLiteral("SELECT RAD_CONT FROM GN_RADJU WHERE COD_EMPR = ? AND ADJ_GUID = ?"), {empresa, guid});
    if (!g.next()) return std::nullopt;
    const int radCont = g.value(0).toInt();
    // One group is enough, so the statement is closed here and does not stay open while the second
    // query runs.
    g.finish();
    // The left join keeps files whose bytes were dropped, because the drop operations delete from
    // GN_ADJFI and leave GN_ADJUN alone. Such a file is still listed, with ALMACENADO set to N.
    QSqlQuery q = sql.Exec(QStringLiteral("SELECT a.ADJ_CONT, a.ADJ_NOMB, a.ADJ_GUID, a.TIP_DOCU, f.ADJ_CONT IS NOT NULL FROM GN_ADJUN a "
                                          "LEFT JOIN GN_ADJFI f ON f.COD_EMPR = a.COD_EMPR AND f.RAD_CONT = a.RAD_CONT AND f.ADJ_CONT = a.ADJ_CONT "
                                          "WHERE a.COD_EMPR = ? AND a.RAD_CONT = ? ORDER BY a.ADJ_CONT"),
                           {empresa, radCont});
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("Adjuntos"));
    w.writeAttribute(QStringLiteral("EMPRESA"), QString::number(empresa));
    // HEADER here and DETAIL below are the values a caller sends back in P_KEY_FILE to fetch or
    // drop one file of the list.
    w.writeAttribute(QStringLiteral("HEADER"), QString::number(radCont));
    while (q.next()) {
        // The attributes written next belong to this empty element; the writer closes it when the
        // following element begins. A group without files gives a root with no children, which
        // differs from the nullopt of an unknown group.
        w.writeEmptyElement(QStringLiteral("Adjunto"));
        w.writeAttribute(QStringLiteral("DETAIL"), q.value(0).toString());
        w.writeAttribute(QStringLiteral("NOMBRE"), q.value(1).toString());
        w.writeAttribute(QStringLiteral("GUID"), q.value(2).toString());
        w.writeAttribute(QStringLiteral("TIPO"), q.value(3).toString());
        w.writeAttribute(QStringLiteral("ALMACENADO"), q.value(4).toBool() ? QStringLiteral("S") : QStringLiteral("N"));
    }
    w.writeEndElement();
    return xml;
}

// The file a T_KEY_FILE names: company, group (REGISTRO), file (IDFLUJO),
// and, when given, the group's program and the employee of its key.
struct TKeyFile {
    int Empresa = 0, RadCont = 0, AdjCont = 0;
    QString Nombre;
};

// Looks in GN_RADJU and GN_ADJUN but not in GN_ADJFI, so a file whose bytes were deleted is still
// found here and its name can still be answered.
std::optional<TKeyFile> FindKeyFile(TPeerSql& sql, const TRequest& r) {
    TKeyFile k{r.Item(kKey, "CODIGO_EMPRESA").toInt(), r.Item(kKey, "REGISTRO").toInt(), r.Item(kKey, "IDFLUJO").toInt(), {}};
    QSqlQuery q = sql.Exec(QStringLiteral("SELECT a.ADJ_NOMB, r.PRO_CODI, r.RAD_LLAV FROM GN_RADJU r JOIN GN_ADJUN a "
                                          "ON a.COD_EMPR = r.COD_EMPR AND a.RAD_CONT = r.RAD_CONT "
                                          "WHERE r.COD_EMPR = ? AND r.RAD_CONT = ? AND a.ADJ_CONT = ?"),
                           {k.Empresa, k.RadCont, k.AdjCont});
    if (!q.next()) return std::nullopt;
    const QString programa = r.Item(kKey, "CODIGO_PROGRAMA").trimmed();
    // The program narrows the match when the key gives one, without regard to case; an empty
    // program is not checked.
    if (!programa.isEmpty() && programa.compare(q.value(1).toString(), Qt::CaseInsensitive) != 0) return std::nullopt;
    const int empleado = r.Item(kKey, "CODIGO_EMPLEADO").toInt();
    // The group's key has the form company_employee, as LoadFileInServer writes it: 1_12345 splits
    // into 1 and 12345, and the second part is compared. A key without an underscore yields an
    // empty part and fails. Employee 0, or a text that is no number, skips the check.
    if (empleado != 0 && q.value(2).toString().split(u'_').value(1) != QString::number(empleado)) return std::nullopt;
    k.Nombre = q.value(0).toString();
    return k;
}

// The items of a structured parameter as they came, written back in the
// data-contract namespace, with the values of `replace` put in.
void EchoItems(QXmlStreamWriter& w, const QString& element, const QList<TParamItem>& items, const QMap<QString, QString>& replace) {
    w.writeStartElement(element);
    w.writeNamespace(kDataContractNs, QStringLiteral("a"));
    QStringList done;
    for (const TParamItem& i : items) {
        // Items go back in the order they came; one named in the replacements gets the new value
        // in its old place.
        w.writeTextElement(kDataContractNs, i.Name, replace.value(i.Name, i.Text));
        done << i.Name;
    }
    // Replacements the request had no item for are added at the end. A GUID is thus answered even
    // when the message came without one.
    for (auto it = replace.begin(); it != replace.end(); ++it)
        if (!done.contains(it.key())) w.writeTextElement(kDataContractNs, it.key(), it.value());
    w.writeEndElement();
}

// The answer of a message-contract operation: the message back, its
// InfoMessage holding the answer's code and text, no file.
TAnswer MessageAnswer(const QString& element, const QList<TParamItem>& info, const QMap<QString, QString>& infoReplace,
                      const QString& options) {
    TAnswer a;
    a.kind = TAnswer::Custom;
    a.Element = element;
    // This function runs later, when the answer is written, so it holds copies of the lists and
    // not references to the caller's locals. Code and text come from ans at that moment, which
    // lets callers set a.Text or call Failure after MessageAnswer has returned.
    a.Write = [info, infoReplace, options](QXmlStreamWriter& w, const TAnswer& ans, const QString&) {
        // A message refused for lack of InfoFile has nothing to echo, so the element is left out.
        if (!info.isEmpty()) EchoItems(w, QStringLiteral("InfoFile"), info, infoReplace);
        w.writeStartElement(QStringLiteral("InfoMessage"));
        w.writeNamespace(kDataContractNs, QStringLiteral("a"));
        w.writeTextElement(kDataContractNs, QStringLiteral("CODIGO_SALIDA"), QString::number(ans.Code));
        w.writeTextElement(kDataContractNs, QStringLiteral("DESCRIPCION_SALIDA"), ans.Text);
        w.writeEndElement();
        // The element is present but marked nil, so the file just stored is not sent back.
        w.writeStartElement(QStringLiteral("ObjectFile"));
        w.writeNamespace(kXsiNs, QStringLiteral("i"));
        w.writeAttribute(kXsiNs, QStringLiteral("nil"), QStringLiteral("true"));
        w.writeEndElement();
        // LoadFileOnNativeStorage passes empty options and so answers without this element.
        if (!options.isEmpty()) w.writeTextElement(QStringLiteral("OptionsFile"), options);
    };
    return a;
}

// The file a message carries; nullopt when it carries none.
std::optional<QByteArray> MessageFile(const TRequest& r) {
    // An absent or nil element means no file. An element that is there but empty decodes to zero
    // bytes and counts as a file.
    if (!r.Params.contains(QStringLiteral("ObjectFile")) || r.NilParams.contains(QStringLiteral("ObjectFile"))) return std::nullopt;
    // With this option a character outside the base64 alphabet makes the decoding fail. By default
    // Qt skips such characters, and a damaged file would be stored as if whole.
    auto decoded = QByteArray::fromBase64Encoding(r.Params.value(QStringLiteral("ObjectFile")).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw std::runtime_error("ObjectFile no es base64 válido");
    return std::move(*decoded);
}

// Why a message cannot be stored; empty when it can.
QString MessageRefusal(const QList<TParamItem>& info, const std::optional<QByteArray>& bytes) {
    if (info.isEmpty()) return QStringLiteral("El mensaje no trae InfoFile");
    if (!bytes) return QStringLiteral("El mensaje no trae el archivo");
    return {};
}

// Returns the first item with exactly this name, case included. A missing item gives a null
// string, which the callers' toInt turns into 0.
QString Item(const QList<TParamItem>& items, const char* name) {
    for (const TParamItem& i : items)
        if (i.Name == QLatin1String(name)) return i.Text;
    return {};
}

TAnswer LoadFileOnNativeStorage(TPeerSql& sql, const TRequest& r) {
    const QList<TParamItem> info = r.ParamItems.value(QStringLiteral("InfoFile"));
    const std::optional<QByteArray> bytes = MessageFile(r);
    // This test must come before StoreFile, because bytes is dereferenced there without another
    // check.
    if (const QString refusal = MessageRefusal(info, bytes); !refusal.isEmpty()) {
        TAnswer a = MessageAnswer(QStringLiteral("ObjectFileMTOM"), info, {}, {});
        Failure(a, refusal);
        return a;
    }
    // A GUID in the message is kept as the group's; an empty one makes StoreFile create one.
    const TNewFile f{Item(info, "EMPRESA").toInt(), Item(info, "TABLA"), Item(info, "PROGRAMA"), Item(info, "LLAVE"),
                     Item(info, "FILE"), Item(info, "GUID"), {}, Item(info, "Tipo").toInt()};
    const QString guid = StoreFile(sql, f, *bytes);
    // The echoed InfoFile carries the GUID really stored, so the caller learns it from the item as
    // well as from the answer's text.
    TAnswer a = MessageAnswer(QStringLiteral("ObjectFileMTOM"), info, {{QStringLiteral("GUID"), guid}}, {});
    a.Text = guid;
    return a;
}

// Only the options that save to the database are kept by this store.
bool SavesToData(const QString& option) {
    static const QStringList data{"SaveAll", "SaveToData", "SaveToDataFile", "SaveToDataService"};
    return data.contains(option);
}

TAnswer LoadFileInServer(TPeerSql& sql, const TRequest& r) {
    const QList<TParamItem> info = r.ParamItems.value(QStringLiteral("InfoFile"));
    QString option = r.Params.value(QStringLiteral("OptionsFile")).trimmed();
    // A message without an option counts as SaveAll, and SaveAll is also what the answer then
    // echoes.
    if (option.isEmpty()) option = QStringLiteral("SaveAll");
    static const QStringList all{"SaveAll", "SaveToData", "SaveToDataFile", "SaveToDataService", "SaveToFile", "SaveToFileService", "SaveToService"};
    // A value outside this list is an error and throws. A known option that does not save to the
    // database is refused further down with code 1.
    if (!all.contains(option)) throw std::runtime_error("OptionsFile no es un valor de T_OPTIONS");
    // The answer is built before the checks, so a refusal also echoes InfoFile and the option.
    TAnswer a = MessageAnswer(QStringLiteral("ObjectFileSOAP"), info, {}, option);
    const std::optional<QByteArray> bytes = MessageFile(r);
    if (const QString refusal = MessageRefusal(info, bytes); !refusal.isEmpty()) Failure(a, refusal);
    else if (!SavesToData(option)) Failure(a, QStringLiteral("Este almacén solo guarda en la base de datos: %1 no está disponible").arg(option));
    // Past this point InfoFile is not empty and bytes holds a value, which the dereference in
    // StoreFile's argument needs.
    if (a.Code != 0) return a;
    QString name = Item(info, "NOMBRE_ARCHIVO");
    const QString ext = Item(info, "EXTENSION").trimmed();
    // The extension is added once, with or without its own dot: contrato with pdf or with .pdf
    // becomes contrato.pdf, while contrato.PDF stays as it is.
    if (!ext.isEmpty() && !name.endsWith(ext, Qt::CaseInsensitive))
        name += ext.startsWith(u'.') ? ext : QLatin1Char('.') + ext;
    const int empresa = Item(info, "CODIGO_EMPRESA").toInt();
    // The group's key joins company and employee, so company 1 and employee 12345 give 1_12345,
    // the form FindKeyFile takes apart. The GUID is left empty, so a new one is made for each file
    // stored this way.
    const TNewFile f{empresa, Item(info, "CODIGO_MODULO"), Item(info, "CODIGO_PROGRAMA"),
                     QStringLiteral("%1_%2").arg(empresa).arg(Item(info, "IDENTIFICACION_EMPLEADO").toLongLong()), name, {},
                     Item(info, "USUARIO"), Item(info, "TIPO_DOCUMENTO").toInt()};
    a.Text = StoreFile(sql, f, *bytes);
    return a;
}

// The service's settings, kept while the process runs.
struct TSettings {
    // Gates the other two settings operations: until it is set they are refused and change
    // nothing.
    bool Created = false;
    QString Conn, Provider, User, Domain, Password;
};

TAnswer Settings(TSettings& s, const TRequest& r) {
    TAnswer a;
    const QString& op = r.Operation;
    // Handled before the Created test, since this is the call that sets it. A second call succeeds
    // with another text and leaves the settings already made as they are.
    if (op == QLatin1String("CreateItemsAppSettings")) {
        a.Text = s.Created ? QStringLiteral("La configuración ya existe") : QStringLiteral("Configuración creada");
        s.Created = true;
    } else if (!s.Created) {
        Failure(a, QStringLiteral("La configuración no existe: ejecute CreateItemsAppSettings"));
    } else if (op == QLatin1String("SetDBConnectionAppSettings")) {
        const QString conn = r.Params.value(QStringLiteral("CONN")).trimmed();
        if (conn.isEmpty()) {
            Failure(a, QStringLiteral("La cadena de conexión es obligatoria"));
        } else {
            // Values are assigned after the check, so a refused request leaves the earlier
            // connection in place. The connection text does not redirect the store, which stays on
            // the file given with --db.
            s.Conn = conn;
            s.Provider = r.Params.value(QStringLiteral("PROVIDER")).trimmed();
            a.Text = QStringLiteral("Conexión configurada");
        }
    } else {
        // The remaining AppSettings operation of the table is SetImpersonationAppSettings. The
        // user is required; the domain may be empty.
        const QString user = r.Params.value(QStringLiteral("USER")).trimmed();
        if (user.isEmpty()) {
            Failure(a, QStringLiteral("El usuario es obligatorio"));
        } else {
            s.User = user;
            s.Domain = r.Params.value(QStringLiteral("DOMAIN")).trimmed();
            // Stored exactly as sent, unlike the trimmed user and domain, because spaces can be
            // part of a password.
            s.Password = r.Params.value(QStringLiteral("PASSWORD"));
            // The password is kept, never answered.
            a.Text = QStringLiteral("Suplantación configurada para %1").arg(s.Domain.isEmpty() ? s.User : s.Domain + u'\\' + s.User);
        }
    }
    return a;
}

// GetFileFromStorageGUID takes P_KEY_FILE like the W operations but lacks their ending, so it is
// named separately.
bool Keyed(const QString& op) { return op.endsWith(u'W') || op == QLatin1String("GetFileFromStorageGUID"); }
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dbFile = RequiredArg(args, QStringLiteral("--db"), "usage: store_peer --port N --db FILE");
    TPeerSql sql(dbFile);
    sql.Db();  // creates the database before any request
    // Lives in main, outside the handler, so what one request sets is still there for the next.
    TSettings settings;

    auto handler = [&sql, &settings](const TRequest& r) -> TAnswer {
        // Held for the whole request. StoreFile, FindKeyFile and the other helpers therefore take
        // no lock of their own, and the settings are guarded by it as well.
        QMutexLocker lock(&sql.Lock());
        TAnswer a;
        const QString& op = r.Operation;
        // Tested before any branch reads the key. Otherwise a missing key would be read as zeros
        // and end as a file not found, hiding the real cause.
        if (Keyed(op) && (!r.ParamItems.contains(kKey) || r.NilParams.contains(kKey))) throw std::runtime_error("P_KEY_FILE es obligatorio");
        const auto detail = [&](const char* name) { return r.H(QString::fromLatin1(name)).toInt(); };
        const auto key = [&](const char* name) { return r.Item(kKey, QString::fromLatin1(name)); };
        if (op == QLatin1String("IsServiceOnline")) {
            a.Text = QStringLiteral("Servicio en línea");
        } else if (op == QLatin1String("GetFileFromNativeStorage")) {
            QSqlQuery q = sql.Exec(QStringLiteral("SELECT ADJ_FILE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                   {detail("EMPRESA"), detail("KEY"), detail("CURRENT")});
            SetBytes(a, q);
        } else if (op == QLatin1String("DropFileOnNativeStorage")) {
            // Deletes the bytes and leaves the file's GN_ADJUN row. The answer is the same whether
            // or not a row matched, unlike DropFileOnNativeStorageW, which refuses when nothing
            // was deleted.
            sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                     {detail("EMPRESA"), detail("KEY"), detail("CURRENT")});
            a.Text = QStringLiteral("Archivo eliminado");
        } else if (op == QLatin1String("DropAllFilesOnNativeStorage")) {
            sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ?"), {detail("EMPRESA"), detail("KEY")});
            a.Text = QStringLiteral("Archivos eliminados");
        } else if (op == QLatin1String("LoadFileOnNativeStorageLumora") || op == QLatin1String("MigrateFileOnNativeStorage")) {
            // Both operations store in the same way, with the description in the header and the
            // file in r.Bytes.
            const TNewFile f{detail("EMPRESA"), r.H("TABLA"), r.H("PROGRAMA"), r.H("LLAVE"), r.H("FILE"), r.H("GUID"), {}, detail("TIPO")};
            a.Text = StoreFile(sql, f, r.Bytes);
        } else if (op == QLatin1String("ViewListOfAttachments") || op == QLatin1String("ViewListOfAttachmentsW")) {
            const bool header = op == QLatin1String("ViewListOfAttachments");
            // The two forms differ in where company and GUID come from: the header, or the
            // P_KEY_FILE items.
            const std::optional<QString> list = header ? AttachmentList(sql, detail("EMPRESA"), r.H("GUID"))
                                                       : AttachmentList(sql, key("EMPRESA").toInt(), key("GUID"));
            if (list) a.Text = *list;
            else Failure(a, QStringLiteral("El adjunto no existe en el almacén"));
        } else if (op == QLatin1String("LoadFileOnNativeStorage")) {
            a = LoadFileOnNativeStorage(sql, r);
        } else if (op == QLatin1String("LoadFileInServer")) {
            a = LoadFileInServer(sql, r);
        } else if (op.endsWith(QLatin1String("AppSettings"))) {
            a = Settings(settings, r);
        } else if (op == QLatin1String("GetFileUploadFromDataBase")) {
            throw std::runtime_error("Falta la llave del archivo: use GetFileUploadFromDataBaseW");
        } else if (op == QLatin1String("DeleteFileOnDataBase") || op == QLatin1String("DeleteAllFileOnDataBase") ||
                   op == QLatin1String("GetFileNameFromDataBase")) {
            // DeleteAllFileOnDataBase has no W form in the operation table, so its refusal points
            // to DeleteFileOnDataBaseW as well; the name operation is pointed to its own.
            Failure(a, QStringLiteral("Falta la llave del archivo: use %1W").arg(op == QLatin1String("GetFileNameFromDataBase")
                                                                                    ? op
                                                                                    : QStringLiteral("DeleteFileOnDataBase")));
        } else if (op == QLatin1String("GetFileNameFromGuidW")) {
            // The file with that GUID, else the first file of the group with it.
            const QString guid = key("GUID");
            // The comparison in ORDER BY gives 1 for a file whose own GUID matches and 0 for one
            // found through its group, so descending order puts the exact file first. Among files
            // of a group the lowest ADJ_CONT wins.
            QSqlQuery q = sql.Exec(QStringLiteral("SELECT a.ADJ_NOMB FROM GN_ADJUN a JOIN GN_RADJU r ON r.COD_EMPR = a.COD_EMPR AND r.RAD_CONT = a.RAD_CONT "
                                                  "WHERE a.COD_EMPR = ? AND (a.ADJ_GUID = ? OR r.ADJ_GUID = ?) "
                                                  "ORDER BY a.ADJ_GUID = ? DESC, a.ADJ_CONT LIMIT 1"),
                                   {key("EMPRESA").toInt(), guid, guid, guid});
            if (q.next()) a.Text = q.value(0).toString();
            else Failure(a, QString::fromUtf8(kNotFound));
        } else if (op == QLatin1String("GetFileNameFromDataBaseW") || op == QLatin1String("GetFileUploadFromDataBaseW") ||
                   op == QLatin1String("DeleteFileOnDataBaseW")) {
            // The three operations share one lookup and part ways afterwards on how they report a
            // missing file and what they do with a found one.
            const std::optional<TKeyFile> k = FindKeyFile(sql, r);
            if (op == QLatin1String("GetFileUploadFromDataBaseW")) {
                if (!k) throw std::runtime_error(kNotFound);
                QSqlQuery q = sql.Exec(QStringLiteral("SELECT ADJ_FILE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                       {k->Empresa, k->RadCont, k->AdjCont});
                // The lookup proves the file is registered, not that its bytes are there; if they
                // were deleted, SetBytes throws.
                SetBytes(a, q);
            } else if (!k) {
                Failure(a, QString::fromUtf8(kNotFound));
            } else if (op == QLatin1String("GetFileNameFromDataBaseW")) {
                a.Text = k->Nombre;
            } else {
                // Removes the bytes alone, so a later GetFileNameFromDataBaseW with the same key
                // still answers the name.
                sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                         {k->Empresa, k->RadCont, k->AdjCont});
                a.Text = QStringLiteral("Archivo eliminado");
            }
        } else if (op == QLatin1String("DropFileOnNativeStorageW")) {
            QSqlQuery q = sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                   {key("EMPRESA").toInt(), key("HEADER").toInt(), key("DETAIL").toInt()});
            // A second drop of the same file affects no row and is answered as not found.
            if (q.numRowsAffected() > 0) a.Text = QStringLiteral("Archivo eliminado");
            else Failure(a, QString::fromUtf8(kNotFound));
        } else if (op == QLatin1String("GetFileFromNativeStorageW")) {
            QSqlQuery q = sql.Exec(QStringLiteral("SELECT ADJ_FILE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                   {key("EMPRESA").toInt(), key("HEADER").toInt(), key("DETAIL").toInt()});
            SetBytes(a, q);
        } else if (op == QLatin1String("GetFileFromStorageGUID")) {
            // A group may hold several files; the one with the lowest ADJ_CONT that still has
            // bytes comes first, and SetBytes reads just that row.
            QSqlQuery q = sql.Exec(QStringLiteral("SELECT f.ADJ_FILE FROM GN_ADJFI f JOIN GN_RADJU r ON r.COD_EMPR = f.COD_EMPR AND r.RAD_CONT = f.RAD_CONT "
                                                  "WHERE r.COD_EMPR = ? AND r.ADJ_GUID = ? ORDER BY f.ADJ_CONT"),
                                   {key("EMPRESA").toInt(), key("GUID")});
            SetBytes(a, q);
        } else {
            // Reached by an operation without a branch above, so a name added to StoreService
            // fails here until it gets one.
            throw std::runtime_error("Operación desconocida");
        }
        return a;
    };

    TSoapPeerServer peer(StoreService(), handler);
    return Serve(peer, args);
}
