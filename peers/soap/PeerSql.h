#pragma once
// One database connection per server thread on the shared peer database,
// with all statements of the process serialised.
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariant>
#include <stdexcept>

#include "peers/common/PeerDb.h"

namespace SoapPeer {

class TPeerSql {
public:
    explicit TPeerSql(QString file) : FFile(std::move(file)) {}
    QMutex& Lock() { return FLock; }
    QSqlDatabase Db() {
        const QString name = QStringLiteral("soap-peer-%1").arg(quintptr(QThread::currentThreadId()));
        if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
        return OpenPeerDatabase(FFile, name);
    }
    // Runs a statement with positional values; raises with the database's text.
    QSqlQuery Exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(Db());
        if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        return q;
    }

private:
    QString FFile;
    QMutex FLock;
};

}  // namespace SoapPeer
