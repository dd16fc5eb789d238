// The attachment store stand-in: the store's SOAP contract over the same
// SQLite database as the application-server peer (GN_RADJU, GN_ADJUN,
// GN_ADJFI).
//
//   store_peer --port N --db FILE [--exit-on-stdin-eof]
//
// Prints "PORT <n>" first. Accepts the store's actions at
// /SMTOMServiceManager.svc; scripting and records through /admin/ (see
// SoapPeer.h).
#include "PeerSql.h"
#include "SoapPeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>

using namespace SoapPeer;

namespace {
TService StoreService() {
    TService s;
    s.TargetNamespace = QStringLiteral("Tessaline.MTOM.Documentation");
    s.DataContractNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/MTOMServiceManager");
    s.Interfaces = {QStringLiteral("IMTOMServiceManager")};
    s.Paths = {QStringLiteral("/SMTOMServiceManager.svc")};
    s.ActionPrefix = QStringLiteral("Tessaline.MTOM.Documentation/");
    const QStringList detail{"EMPRESA", "KEY", "CURRENT"};
    const QStringList info{"EMPRESA", "TABLA", "PROGRAMA", "LLAVE", "FILE", "TIPO", "GUID"};
    const QStringList header{"EMPRESA", "GUID"};
    s.Operations = {
        {"IsServiceOnline", {}},
        {"GetFileFromNativeStorage", {detail}},
        {"DropFileOnNativeStorage", {detail}},
        {"DropAllFilesOnNativeStorage", {detail}},
        {"LoadFileOnNativeStorageLumora", {info}},
        {"MigrateFileOnNativeStorage", {info}},
        {"ViewListOfAttachments", {header}},
        {"CreateItemsAppSettings", {}},
        {"SetDBConnectionAppSettings", {}},
        {"SetImpersonationAppSettings", {}},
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
    s.BytesOperations = {QStringLiteral("LoadFileOnNativeStorageLumora"), QStringLiteral("MigrateFileOnNativeStorage")};
    return s;
}

QString NewGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dbFile = RequiredArg(args, QStringLiteral("--db"), "usage: store_peer --port N --db FILE");
    TPeerSql sql(dbFile);
    sql.Db();  // creates the database before any request

    auto handler = [&sql](const TRequest& r) -> TAnswer {
        QMutexLocker lock(&sql.Lock());
        TAnswer a;
        const QString& op = r.Operation;
        if (op == QLatin1String("IsServiceOnline")) {
            a.Text = QStringLiteral("Servicio en línea");
        } else if (op == QLatin1String("GetFileFromNativeStorage")) {
            a.kind = TAnswer::Bytes;
            QSqlQuery q = sql.Exec(QStringLiteral("SELECT ADJ_FILE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                   {r.H("EMPRESA").toInt(), r.H("KEY").toInt(), r.H("CURRENT").toInt()});
            if (!q.next()) throw std::runtime_error("Archivo no encontrado en el almacén");
            if (q.value(0).isNull()) a.NilBytes = true;
            else a.Data = q.value(0).toByteArray();
        } else if (op == QLatin1String("DropFileOnNativeStorage")) {
            sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                     {r.H("EMPRESA").toInt(), r.H("KEY").toInt(), r.H("CURRENT").toInt()});
            a.Text = QStringLiteral("Archivo eliminado");
        } else if (op == QLatin1String("DropAllFilesOnNativeStorage")) {
            sql.Exec(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ?"), {r.H("EMPRESA").toInt(), r.H("KEY").toInt()});
            a.Text = QStringLiteral("Archivos eliminados");
        } else if (op == QLatin1String("LoadFileOnNativeStorageLumora") || op == QLatin1String("MigrateFileOnNativeStorage")) {
            QSqlDatabase db = sql.Db();
            db.transaction();
            try {
                const int empresa = r.H("EMPRESA").toInt();
                QSqlQuery q = sql.Exec(QStringLiteral("SELECT COALESCE(MAX(RAD_CONT), 0) + 1 FROM GN_RADJU WHERE COD_EMPR = ?"), {empresa});
                q.next();
                const int radCont = q.value(0).toInt();
                const QString guid = r.H("GUID").trimmed().isEmpty() ? NewGuid() : r.H("GUID").trimmed();
                const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                sql.Exec(QStringLiteral("INSERT INTO GN_RADJU (COD_EMPR, RAD_CONT, RAD_TABL, PRO_CODI, RAD_LLAV, ADJ_GUID, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                        "VALUES (?, ?, ?, ?, ?, ?, 'STORE', ?, 'A')"),
                         {empresa, radCont, r.H("TABLA"), r.H("PROGRAMA").left(8), r.H("LLAVE"), guid, now});
                const QString fileGuid = NewGuid();
                sql.Exec(QStringLiteral("INSERT INTO GN_ADJUN (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_NOMB, ADJ_GUID, TIP_DOCU, UPL_INTF, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                        "VALUES (?, ?, 1, ?, ?, ?, NULL, 'STORE', ?, 'A')"),
                         {empresa, radCont, r.H("FILE"), fileGuid, r.H("TIPO").toInt(), now});
                sql.Exec(QStringLiteral("INSERT INTO GN_ADJFI (COD_EMPR, RAD_CONT, ADJ_CONT, ADJ_GUID, ADJ_FILE, ACT_USUA, ACT_HORA, ACT_ESTA) "
                                        "VALUES (?, ?, 1, ?, ?, 'STORE', ?, 'A')"),
                         {empresa, radCont, fileGuid, r.Bytes, now});
                db.commit();
                a.Text = guid;
            } catch (...) {
                db.rollback();
                throw;
            }
        } else if (op == QLatin1String("GetFileFromNativeStorageW") || op == QLatin1String("GetFileFromStorageGUID")) {
            a.kind = TAnswer::Bytes;
            if (r.NilParams.contains(QStringLiteral("P_KEY_FILE"))) throw std::runtime_error("P_KEY_FILE es obligatorio");
            const QString k = QStringLiteral("P_KEY_FILE");
            QSqlQuery q = op == QLatin1String("GetFileFromStorageGUID")
                              ? sql.Exec(QStringLiteral("SELECT f.ADJ_FILE FROM GN_ADJFI f JOIN GN_RADJU r ON r.COD_EMPR = f.COD_EMPR AND r.RAD_CONT = f.RAD_CONT "
                                                        "WHERE r.COD_EMPR = ? AND r.ADJ_GUID = ? ORDER BY f.ADJ_CONT"),
                                         {r.Item(k, "EMPRESA").toInt(), r.Item(k, "GUID")})
                              : sql.Exec(QStringLiteral("SELECT ADJ_FILE FROM GN_ADJFI WHERE COD_EMPR = ? AND RAD_CONT = ? AND ADJ_CONT = ?"),
                                         {r.Item(k, "EMPRESA").toInt(), r.Item(k, "HEADER").toInt(), r.Item(k, "DETAIL").toInt()});
            if (!q.next()) throw std::runtime_error("Archivo no encontrado en el almacén");
            if (q.value(0).isNull()) a.NilBytes = true;
            else a.Data = q.value(0).toByteArray();
        } else if (op == QLatin1String("GetFileUploadFromDataBase") || op == QLatin1String("GetFileUploadFromDataBaseW")) {
            a.kind = TAnswer::Bytes;
            a.NilBytes = true;
        } else {
            a.Text = QStringLiteral("OK");
        }
        return a;
    };

    TSoapPeerServer peer(StoreService(), handler);
    return Serve(peer, args);
}
