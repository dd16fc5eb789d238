/*
 * Reads facts about the host and the account through Qt and POSIX calls, and can fix the process's
 * time zone setting in its environment.
 */
#include "system/Machine.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

QStringList GetIPv4Addresses() {
    QStringList up, loopback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
            (a.isLoopback() ? loopback : up) << a.toString();
        }
    }
    // With this order GetFirstIPv4 gives a loopback address only when no other is up.
    return up + loopback;
}

QString GetFirstIPv4() {
    const QStringList all = GetIPv4Addresses();
    return all.isEmpty() ? QString() : all.first();
}

QString GetWindowsUserName() {
    QString name;
    // The effective user id decides; the environment variables count only when the account
    // database yields no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty()) name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
    return name.left(254);
}

QString GetComputerName() { return QSysInfo::machineHostName(); }

QString GetTempDir() {
    QString t = QDir::tempPath();
    // Callers can append a file name directly, and a path that already ends in '/' gets no second
    // one.
    if (!t.endsWith(QLatin1Char('/'))) t += QLatin1Char('/');
    return t;
}

void CacheLocalTimeZone() {
    // setenv can clash with other threads that read the environment, so call this before any are
    // started.
    if (qEnvironmentVariableIsSet("TZ")) return;
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime"))) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}
