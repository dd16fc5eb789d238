#pragma once
// Identity of the machine and of the account running the process.
#include <QString>
#include <QStringList>

// The machine's IPv4 addresses in dotted form: addresses of interfaces that
// are up come first, loopback addresses last.
QStringList GetIPv4Addresses();
// The first of them; empty when the machine has none.
QString GetFirstIPv4();
// The login name of the account running the process (at most 254 characters);
// empty when the system does not tell.
QString GetWindowsUserName();
QString GetComputerName();
// The temporary folder, ending with '/'.
QString GetTempDir();
// With TZ unset, glibc re-reads /etc/localtime on every local-time
// conversion. Naming the system's own zone file once (same zone, nothing
// else changes) lets it read the file once. Does nothing when TZ is set.
void CacheLocalTimeZone();
