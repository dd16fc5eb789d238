// The integration service stand-in: both bindings of the integration
// contract, each on its own port, each port accepting both bindings' actions
// at either path. Documents are filed into a recording document system (the
// request records of SoapPeer.h); SADDA and EnterOnline uploads write the log
// rows the module reads back (GN_LGSAD, GN_LGENT) into the shared database;
// the Orfeo operations answer XML rows in DESCRIPCION_SALIDA: a new filing
// writes its GN_RGORF row, a document filed into a filing its GN_LGORF row,
// and the filings of a dependency are read from GN_RGORF.
//
//   integration_peer --port N [--controller-port M] --db FILE [--dms 2|3|4|5]
//                    [--exit-on-stdin-eof]
//
// Prints "PORT <manager port>" and then "PORT <controller port>" (0 picks a
// free port). The installed system answered by GetInterfaceInstalledOnServer
// is --dms (default 2, DocuWare); a test changes it with
// /admin/script?op=GetInterfaceInstalledOnServer&mode=code&code=N.
#include "peers/soap/PeerSql.h"
#include "peers/soap/SoapPeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>
#include <QXmlStreamWriter>
#include <algorithm>
#include <atomic>

using namespace SoapPeer;

namespace {
// The upload branches of the handler compare a request's header names with five of these lists
// (kDocuWare, kOrfeo, kOrfeoSerial, kSadda, kEnterOnline) by list equality, so spelling and order
// both count. The lists also tell IntegrationService which header forms an operation declares.
const QStringList kKeyHeader{"EMPRESA", "EMPLEADO", "REGISTRO", "PROGRAMA", "TIPOLOGIA", "PID", "USUARIO", "PASSWORD"};
// These seven names also open kOrfeo and kSadda. A test on the first names would therefore take an
// Orfeo or SADDA upload for a DocuWare one; comparing the whole list tells them apart.
const QStringList kDocuWare{"EMPRESA", "USUARIO", "DOCUMENTO", "GUID", "FLUJO", "NOMBRE", "TIPO"};
const QStringList kOrfeo{"EMPRESA",      "USUARIO",   "DOCUMENTO", "GUID",     "FLUJO",    "NOMBRE",      "TIPO",        "DEPENDENCIA",
                         "SERIE",        "SUBSERIE",  "CONTINENTE", "PAIS",    "DEPARTAMENTO", "MUNICIPIO", "DIRECCION", "TELEFONO",
                         "MAIL",         "APELLIDO",  "TIPORADICADO", "ENOMBRE", "ASUNTO",  "RESPONSABLE", "RADICADO",    "CUENTA"};
const QStringList kSearchOrfeo{"RADICADO", "EXPEDIENTE", "IDENTIFICADOR"};
// This form names the person IDENTIFICACION where the other upload forms say DOCUMENTO, which is
// why FileInOrfeo and NewOrfeoFiling read different fields into IDE_RESP.
const QStringList kOrfeoSerial{"RADICADO", "EXPEDIENTE", "IDENTIFICACION", "USUARIO", "EMPRESA", "TIPO", "FLUJO", "GUID", "NOMBRE", "ASUNTO"};
const QStringList kSearchSerial{"TIPORADICADO", "TIPO", "INICIO", "FINAL", "DEPENDENCIA", "SUBSERIE", "SERIE"};
const QStringList kSadda{"EMPRESA", "USUARIO", "DOCUMENTO", "GUID", "FLUJO", "NOMBRE", "TIPO",
                         "DEPARTAMENTO", "SERIE", "SUBSERIE", "APELLIDO", "ENOMBRE", "VENCIMIENTO"};
const QStringList kSearchSadda{"DOCUMENTO", "NOMBRE", "DEPARTAMENTO", "SERIE", "SUBSERIE"};
const QStringList kEnterOnline{"EMPRESA", "DOCUMENTO", "USUARIO", "FLUJO", "IDTIPO", "TIPO", "NOMBRE", "CODIGO",
                               "GUID", "TRANSACTION", "CONTAINER", "NEGOCIO", "EVENTO", "DOCNAME", "DOCTYPE"};

// Both interfaces and both paths go into one TService with a single operation table, so an
// operation is declared here once for the two bindings.
TService IntegrationService() {
    TService s;
    s.TargetNamespace = QStringLiteral("Tessaline.HTTPRIO.Documentation");
    s.DataContractNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/HTTPRIOServiceManager");
    s.Interfaces = {QStringLiteral("IHTTPRIOServiceManager"), QStringLiteral("IHTTPRIOServiceController")};
    s.Paths = {QStringLiteral("/SHTTPRIOServiceManager.svc"), QStringLiteral("/SHTTPRIOServiceController.svc")};
    s.ActionPrefix = QStringLiteral("Tessaline.HTTPRIO.Documentation/");
    s.BodyParams = {"P_ObjectFileSOAP"};
    // An entry pairs an operation with the header forms it declares; an empty list stands for
    // none. LoadInIntegrationServer declares five, and the handler later picks its branch by the
    // form that came. A name added here without a branch in the handler is answered with OK.
    s.Operations = {
        {"DeleteFileByKey", {kKeyHeader}},
        {"GetFileNameByKey", {kKeyHeader}},
        {"GetFileUploadByKey", {kKeyHeader, kSearchOrfeo, kSearchSadda}},
        {"LoadInSGDServerWithSerial", {kOrfeoSerial}},
        {"LoadInIntegrationServer", {kKeyHeader, kDocuWare, kOrfeo, kSadda, kEnterOnline}},
        {"GetInfoSerialToUploadFile", {kOrfeo}},
        {"GetInterfaceInstalledOnServer", {kKeyHeader}},
        {"GetURLDocumentViewerOnServer", {}},
        {"IsServiceOnline", {}},
        {"ViewListSerialsBySerie", {kSearchSerial}},
        {"ViewListSerialsByDependency", {kSearchSerial}},
        {"GetInfoDocumentBySerie", {kSearchOrfeo}},
        {"GetInfoExpedienteBySerie", {kSearchOrfeo}},
    };
    // For these two operations the handler takes the file from r.Bytes.
    s.BytesOperations = {QStringLiteral("LoadInSGDServerWithSerial"), QStringLiteral("LoadInIntegrationServer")};
    return s;
}

// The names keep the order of r.Header, which the list comparisons in the handler depend on.
QStringList Names(const TRequest& r) {
    QStringList n;
    for (const auto& p : r.Header) n << p.first;
    return n;
}

// An Orfeo answer: a document element with one element per row, each with
// one element per column.
QString Rows(const QString& root, const QList<QList<QPair<QString, QString>>>& rows) {
    // No XML declaration is written, so the text starts at the root element. With no rows the root
    // comes out empty, which is how a search without results is answered.
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(root);
    for (const auto& row : rows) {
        w.writeStartElement(QStringLiteral("Row"));
        // writeTextElement escapes markup characters, so a subject holding an ampersand or angle
        // brackets still gives well-formed XML. The column name becomes the element name unescaped
        // and must be a valid XML name.
        for (const auto& col : row) w.writeTextElement(col.first, col.second);
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

// A date of a search header: dd/MM/yyyy (the module's short date) or ISO.
QDate SearchDate(const QString& text) {
    const QString t = text.trimmed();
    // The day comes before the month in the slash formats: 05/03/2024 is 5 March. The second
    // format takes dates without leading zeros, such as 5/3/2024.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        // Ten characters hold a full date, so a time after it is cut off: 05/03/2024 14:30 is read
        // as 05/03/2024.
        const QDate d = QDate::fromString(t.left(10), QLatin1String(f));
        if (d.isValid()) return d;
    }
    // Text that fits no format, or an empty one, ends as an invalid QDate. FilingsOfDependency
    // takes that as no bound, not as an error.
    return QDate::fromString(t, Qt::ISODate);
}

// A header text for a column that takes no null.
QString NotNull(const QString& s) {
    // Qt binds a null QString as SQL NULL but an empty one as empty text, so the two must be told
    // apart before an insert.
    return s.isNull() ? QStringLiteral("") : s;
}

QString Number(double v) {
    // Filing numbers travel as doubles. The default format of QString::number keeps six
    // significant digits and would turn 20250001 into 2.025e+07; format f with no decimals writes
    // all the digits.
    return QString::number(v, 'f', 0);
}

// A new filing: the next number after those recorded, its case file and
// identifier, and its GN_RGORF row with the request's classification.
QString NewOrfeoFiling(TPeerSql& sql, const TRequest& r, const QString& now, std::atomic<int>& serial) {
    // The lock covers both the reading of the highest number and the insert. Released in between,
    // two requests could read the same maximum and take the same filing number.
    QMutexLocker lock(&sql.Lock());
    QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RAD_DOCU), 0) FROM GN_RGORF"));
    q.next();
    // The larger of two candidates wins. On an empty table they are 1 and 20250001, so the filing
    // gets 20250001. If the table already holds 20250010, the filing gets 20250011. The counter
    // moves on by one in both cases.
    const double next = std::max(q.value(0).toDouble() + 1, double(serial++));
    const QString radicado = Number(next);
    const QString expediente = QStringLiteral("EXP-") + radicado;
    // toInt gives 0 for a text that is not a number, so a classification field without a usable
    // value is stored as 0, not as NULL.
    auto integer = [&](const char* name) { return r.H(QString::fromLatin1(name)).toInt(); };
    // In this operation RADICADO names an earlier filing to associate with the new one. Zero, or a
    // text that is no number, leaves RAD_ASOC NULL.
    const double asociado = r.H("RADICADO").toDouble();
    // ACT_ESTA is the literal 'A' inside the statement, so the bound values pass from ACT_HORA
    // straight to CAS_CONT, which takes FLUJO. A column added to the list needs its value at the
    // same position below.
    sql.Exec(QStringLiteral("INSERT INTO GN_RGORF (ACT_USUA, ACT_HORA, ACT_ESTA, CAS_CONT, ADJ_GUID, COD_EMPR, RAD_DOCU, RAD_ASUN,"
                            " EXP_DOCU, IDE_RESP, TIP_DOCU, SER_ORFE, SUB_ORFE, DEP_ORFE, CON_ORFE, PAI_ORFE, DTO_ORFE, MPI_ORFE,"
                            " FEC_TRAN, CUE_NTAI, RAD_ASOC) VALUES (?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {NotNull(r.H("USUARIO").left(8)), now, integer("FLUJO"), r.H("GUID").left(36), integer("EMPRESA"), next,
              NotNull(r.H("ASUNTO").left(255)), expediente, r.H("DOCUMENTO").toDouble(), integer("TIPO"), integer("SERIE"),
              integer("SUBSERIE"), integer("DEPENDENCIA"), integer("CONTINENTE"), integer("PAIS"), integer("DEPARTAMENTO"),
              integer("MUNICIPIO"), now, r.H("CUENTA").left(100), asociado > 0 ? QVariant(asociado) : QVariant()});
    // All three answers derive from the one number: 20250001 gives case file EXP-20250001 and
    // identifier ORF-20250001. The identifier is answered but has no column in the row just
    // written.
    return Rows(QStringLiteral("Radicados"), {{{"Radicado", radicado},
                                               {"Expediente", expediente},
                                               {"Identificador", QStringLiteral("ORF-") + radicado}}});
}

// A document filed into an existing filing: its GN_LGORF row (the module
// copies the filing's classification into it afterwards).
QString FileInOrfeo(TPeerSql& sql, const TRequest& r, const QString& now) {
    // Both counters below come from rows already in GN_LGORF, so the lock has to last until the
    // new row is in.
    QMutexLocker lock(&sql.Lock());
    const int empresa = r.H("EMPRESA").toInt();
    const double radicado = r.H("RADICADO").toDouble();
    // One query yields two numbers: the next log row within the company, and the position of this
    // document within the filing, counted over all companies. The filing number is bound first
    // because its placeholder comes first in the text.
    QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RMT_LOGE), 0) + 1,"
                                          " (SELECT COUNT(*) + 1 FROM GN_LGORF WHERE RAD_DOCU = ?) FROM GN_LGORF WHERE COD_EMPR = ?"),
                           {radicado, empresa});
    q.next();
    const int id = q.value(0).toInt();
    // With two documents already logged under filing 20250001, the count gives 3 and the
    // identifier is ORF-20250001-3.
    const QString identificador = QStringLiteral("ORF-%1-%2").arg(Number(radicado)).arg(q.value(1).toInt());
    sql.Exec(QStringLiteral("INSERT INTO GN_LGORF (COD_EMPR, RMT_LOGE, RAD_DOCU, EXP_DOCU, IDE_ORFE, ADJ_GUID, NOM_FILE, IDE_RESP,"
                            " COD_USUA, FEC_TRAN, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')"),
             {empresa, id, radicado, r.H("EXPEDIENTE").left(20), identificador, r.H("GUID").left(36), r.H("NOMBRE").left(255),
              r.H("IDENTIFICACION").toDouble(), r.H("USUARIO").left(8), now, r.H("USUARIO").left(8), now});
    // The filing number and the case file are the request's own texts, not read back from
    // GN_RGORF; the identifier is the new part of the answer.
    return Rows(QStringLiteral("Radicados"), {{{"Radicado", r.H("RADICADO")},
                                               {"Expediente", r.H("EXPEDIENTE")},
                                               {"Identificador", identificador}}});
}

// The filings of a dependency recorded in GN_RGORF from the start to the end
// date (either may be empty: no bound).
QString FilingsOfDependency(TPeerSql& sql, const TRequest& r) {
    const QDate from = SearchDate(r.H("INICIO")), to = SearchDate(r.H("FINAL"));
    // The lock is declared before the query, so the query is destroyed first and no statement is
    // still open when another request gets the database.
    QMutexLocker lock(&sql.Lock());
    // Placeholders are positional, so each bound is passed twice: once for the NULL test that
    // switches it off and once for the comparison. date() drops the time of FEC_TRAN, so an end
    // date of 31/03/2024 still takes in a filing made at 23:59 that day.
    QSqlQuery q = sql.Exec(QStringLiteral("SELECT RAD_DOCU, RAD_ASUN, FEC_TRAN FROM GN_RGORF WHERE DEP_ORFE = ?"
                                          " AND (? IS NULL OR date(FEC_TRAN) >= ?) AND (? IS NULL OR date(FEC_TRAN) <= ?)"
                                          " ORDER BY FEC_TRAN, RAD_DOCU"),
                           {r.H("DEPENDENCIA").toInt(), from.isValid() ? QVariant(from.toString(Qt::ISODate)) : QVariant(),
                            from.isValid() ? QVariant(from.toString(Qt::ISODate)) : QVariant(),
                            to.isValid() ? QVariant(to.toString(Qt::ISODate)) : QVariant(),
                            to.isValid() ? QVariant(to.toString(Qt::ISODate)) : QVariant()});
    QList<QList<QPair<QString, QString>>> rows;
    while (q.next()) {
        // NewOrfeoFiling writes FEC_TRAN in this format, so 2024-03-05 10:15:00 is answered as
        // 05/03/2024. A value in another format is passed on as it stands.
        const QDateTime when = QDateTime::fromString(q.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        rows.append({{"Radicado", Number(q.value(0).toDouble())},
                     {"Asunto", q.value(1).toString()},
                     {"Fecha", when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy")) : q.value(2).toString()}});
    }
    return Rows(QStringLiteral("Radicados"), rows);
}

// main splits this text at semicolons, so no statement may contain one inside it. The primary key
// pairs company and RMT_LOGE, which is why the uploads number their log rows per company. IF NOT
// EXISTS keeps the rows of an earlier run on the same database.
const char* kLogTables =
    "CREATE TABLE IF NOT EXISTS GN_LGSAD (COD_EMPR SMALLINT NOT NULL, RMT_LOGE INTEGER NOT NULL, CAS_CONT INTEGER,"
    " ADJ_GUID VARCHAR(36), SID_RESP VARCHAR(100), COD_RESP INTEGER, MEN_RESP VARCHAR(1000), IDF_SADA VARCHAR(100),"
    " COD_DEPA INTEGER, COD_SEDC INTEGER, COD_SUDC INTEGER, COD_DOCU INTEGER, COD_USUA CHAR(8), NOM_FILE VARCHAR(100),"
    " FEC_TRAN DATETIME, IND_REIN VARCHAR(1), RMT_LGRE INTEGER, COD_EMPL DOUBLE PRECISION, COD_RETO SMALLINT,"
    " ACT_USUA VARCHAR(8), ACT_HORA DATETIME, ACT_ESTA VARCHAR(1), PRIMARY KEY (COD_EMPR, RMT_LOGE));"
    "CREATE TABLE IF NOT EXISTS GN_LGENT (COD_EMPR SMALLINT NOT NULL, RMT_LOGE INTEGER NOT NULL, CAS_CONT INTEGER,"
    " ADJ_GUID VARCHAR(36), COD_EMPL DOUBLE PRECISION, IDE_EVEN SMALLINT, NOM_FILE VARCHAR(100), COD_RETO SMALLINT,"
    " MEN_RESP VARCHAR(1000), IDE_MESS VARCHAR(36), INS_TIME DATETIME, EXP_TIME DATETIME, POP_RCPT VARCHAR(36),"
    " OBS_ERVA VARCHAR(36), IDE_TRAN VARCHAR(36), RES_ENTO VARCHAR(100), COD_RENT SMALLINT, FEC_RENT DATETIME,"
    " MEN_CLLB VARCHAR(1000), ACT_USUA VARCHAR(8), ACT_HORA DATETIME, ACT_ESTA VARCHAR(1), PRIMARY KEY (COD_EMPR, RMT_LOGE))";
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dbFile = RequiredArg(args, QStringLiteral("--db"), "usage: integration_peer --port N [--controller-port M] --db FILE [--dms N]");
    const int dms = Arg(args, QStringLiteral("--dms"), QStringLiteral("2")).toInt();
    TPeerSql sql(dbFile);
    // The tables are created before the server exists, so the first upload already finds them.
    // Exec gets one statement at a time.
    for (const QString& ddl : QString::fromLatin1(kLogTables).split(u';', Qt::SkipEmptyParts)) sql.Exec(ddl);

    // NewOrfeoFiling and the kOrfeo upload branch both draw from this counter. It is atomic
    // because the upload branch takes a number without holding the database lock. It starts over
    // with the process, and the MAX in NewOrfeoFiling carries filings past the recorded ones.
    std::atomic<int> serial{20250001};
    // lastLock guards the two variables below. They hold one document for the whole process, not
    // one per key: a later upload replaces it.
    QMutex lastLock;
    QByteArray lastDocument;
    // The flag separates nothing uploaded yet from an uploaded file of zero bytes, which an empty
    // QByteArray alone could not show.
    bool haveDocument = false;

    // The lambda holds references to the locals of main, so those must outlive the server; main
    // stays inside Serve while requests are answered.
    auto handler = [&](const TRequest& r) -> TAnswer {
        TAnswer a;
        const QString& op = r.Operation;
        const QStringList names = Names(r);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (op == QLatin1String("GetInterfaceInstalledOnServer")) {
            a.kind = TAnswer::Integer;
            a.Code = dms;
        } else if (op == QLatin1String("GetFileUploadByKey")) {
            a.kind = TAnswer::Bytes;
            QMutexLocker lock(&lastLock);
            // The key in the header is not looked at: whichever document was uploaded last comes
            // back. Before the first upload the answer is nil bytes.
            if (haveDocument) a.Data = lastDocument;
            else a.NilBytes = true;
        } else if (op == QLatin1String("LoadInIntegrationServer") || op == QLatin1String("LoadInSGDServerWithSerial")) {
            {
                // The inner block frees lastLock before a branch below takes the database lock, so
                // the two are not held together. The document is kept before the refusal is worked
                // out, so a refused upload can be fetched too.
                QMutexLocker lock(&lastLock);
                lastDocument = r.Bytes;
                haveDocument = true;
            }
            // A refusal scripted by a test is logged as the service logs a
            // document the system did not take: its code and text, no identifier.
            const bool refused = r.ScriptMode == QLatin1String("code") && r.ScriptCode != 0;
            // From here the header form decides, not the operation name: both upload operations
            // share these branches.
            if (names == kSadda) {
                // The next RMT_LOGE is read and used under one lock, since two uploads with the
                // same number would clash on the primary key.
                QMutexLocker lock(&sql.Lock());
                QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RMT_LOGE), 0) + 1 FROM GN_LGSAD WHERE COD_EMPR = ?"), {r.H("EMPRESA").toInt()});
                q.next();
                const int id = q.value(0).toInt();
                // The row number is padded to six digits: row 42 gives SADDA-000042. A refused
                // document gets NULL here.
                const QVariant ident = refused ? QVariant() : QVariant(QStringLiteral("SADDA-%1").arg(id, 6, 10, QLatin1Char('0')));
                // IND_REIN and ACT_ESTA are literals in the statement, so the bound values skip
                // them. The outcome is stored twice: COD_RESP holds 200 or 500, and COD_RETO holds
                // 0 or the scripted code.
                sql.Exec(QStringLiteral("INSERT INTO GN_LGSAD (COD_EMPR, RMT_LOGE, CAS_CONT, ADJ_GUID, SID_RESP, COD_RESP, MEN_RESP, IDF_SADA,"
                                        " COD_DEPA, COD_SEDC, COD_SUDC, COD_DOCU, COD_USUA, NOM_FILE, FEC_TRAN, IND_REIN, COD_EMPL, COD_RETO,"
                                        " ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', ?, ?, ?, ?, 'A')"),
                         {r.H("EMPRESA").toInt(), id, r.H("FLUJO").toInt(), r.H("GUID"), QUuid::createUuid().toString(QUuid::WithoutBraces),
                          refused ? 500 : 200, refused ? r.ScriptText : QStringLiteral("OK"), ident, r.H("DEPARTAMENTO").toInt(),
                          r.H("SERIE").toInt(), r.H("SUBSERIE").toInt(), r.H("TIPO").toInt(), r.H("USUARIO").left(8),
                          r.H("NOMBRE").left(100), now, r.H("DOCUMENTO").toDouble(), refused ? r.ScriptCode : 0, r.H("USUARIO").left(8), now});
                a.Text = QStringLiteral("Documento almacenado en SADDA");
            } else if (names == kEnterOnline) {
                QMutexLocker lock(&sql.Lock());
                QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RMT_LOGE), 0) + 1 FROM GN_LGENT WHERE COD_EMPR = ?"), {r.H("EMPRESA").toInt()});
                q.next();
                const int id = q.value(0).toInt();
                // The message identifier IDE_MESS is a fresh GUID for an accepted document and
                // NULL for a refused one; COD_RETO and MEN_RESP carry the scripted code and text
                // in that case.
                sql.Exec(QStringLiteral("INSERT INTO GN_LGENT (COD_EMPR, RMT_LOGE, CAS_CONT, ADJ_GUID, COD_EMPL, IDE_EVEN, NOM_FILE, COD_RETO,"
                                        " MEN_RESP, IDE_MESS, INS_TIME, IDE_TRAN, ACT_USUA, ACT_HORA, ACT_ESTA)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A')"),
                         {r.H("EMPRESA").toInt(), id, r.H("FLUJO").toInt(), r.H("GUID"), r.H("DOCUMENTO").toDouble(), r.H("IDTIPO").toInt(),
                          r.H("NOMBRE").left(100), refused ? r.ScriptCode : 0, refused ? r.ScriptText : QStringLiteral("Encolado"),
                          refused ? QVariant() : QVariant(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()), now,
                          r.H("TRANSACTION").left(36), r.H("USUARIO").left(8), now});
                a.Text = QStringLiteral("Documento enviado a la cola de EnterOnline");
            } else if (names == kOrfeoSerial) {
                a.Text = FileInOrfeo(sql, r, now);
            } else if (names == kOrfeo) {
                // This upload is numbered from the counter alone and writes no GN_RGORF row, so
                // ViewListSerialsByDependency does not list it. The first one could answer
                // ORF-20250001-1.
                const QString radicado = QString::number(serial++);
                a.Text = Rows(QStringLiteral("Radicados"), {{{"Radicado", radicado},
                                                             {"Expediente", QStringLiteral("EXP-") + radicado},
                                                             {"Identificador", QStringLiteral("ORF-") + radicado + QStringLiteral("-1")}}});
            } else if (names == kDocuWare) {
                a.Text = QStringLiteral("Documento almacenado en DocuWare");
            } else {
                // Other header forms, kKeyHeader among them, are acknowledged without a log row;
                // the document is still kept for GetFileUploadByKey.
                a.Text = QStringLiteral("Documento recibido");
            }
        } else if (op == QLatin1String("GetInfoSerialToUploadFile")) {
            a.Text = NewOrfeoFiling(sql, r, now, serial);
        } else if (op == QLatin1String("ViewListSerialsByDependency")) {
            a.Text = FilingsOfDependency(sql, r);
        } else if (op == QLatin1String("ViewListSerialsBySerie")) {
            // Two fixed rows whose dates echo INICIO and FINAL, so a caller can see that its
            // search header arrived. The subjects hold markup characters and an accented letter,
            // so they pass through the escaping in Rows.
            a.Text = Rows(QStringLiteral("Radicados"),
                          {{{"Radicado", "20240000101"}, {"Asunto", "Contrato laboral & anexos <2024>"}, {"Fecha", r.H("INICIO")}},
                           {{"Radicado", "20240000102"}, {"Asunto", "Afiliación"}, {"Fecha", r.H("FINAL")}}});
        } else if (op == QLatin1String("GetInfoDocumentBySerie")) {
            // One filing answers two case files: RADICADO 7 gives EXP-7 and EXP-7-B.
            a.Text = Rows(QStringLiteral("Expedientes"), {{{"Expediente", QStringLiteral("EXP-") + r.H("RADICADO")}},
                                                          {{"Expediente", QStringLiteral("EXP-") + r.H("RADICADO") + QStringLiteral("-B")}}});
        } else if (op == QLatin1String("GetInfoExpedienteBySerie")) {
            a.Text = Rows(QStringLiteral("Expedientes"), {{{"Estado", "Abierto"},
                                                           {"Nombre", QStringLiteral("Expediente ") + r.H("EXPEDIENTE")},
                                                           {"Asunto", "Historia laboral"},
                                                           {"Responsable", "Gestión Humana"},
                                                           {"Dependencia", "Talento Humano"},
                                                           {"TRD", "100.20.3"}}});
        } else if (op == QLatin1String("GetFileNameByKey")) {
            a.Text = QStringLiteral("documento.pdf");
        } else if (op == QLatin1String("GetURLDocumentViewerOnServer")) {
            a.Text = QStringLiteral("http://localhost/visor");
        } else {
            // IsServiceOnline and DeleteFileByKey end here; deleting does not clear the kept
            // document.
            a.Text = QStringLiteral("OK");
        }
        return a;
    };

    // The manager's port first, then the controller's.
    TSoapPeerServer peer(IntegrationService(), handler);
    return Serve(peer, args, {QStringLiteral("--port"), QStringLiteral("--controller-port")});
}
