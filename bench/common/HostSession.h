#pragma once
// The host's session the main form's benchmarks run in: user ADMIN of
// session 1D over DCOM on this machine, with the application server's
// identity the peer answers to.
#include "forms/Session.h"

namespace bench {

inline void HostSession() {
    gStProtocolo = QStringLiteral("DCOM");
    gStServidor = QStringLiteral("127.0.0.1");
    gStUsuarioHost = QStringLiteral("ADMIN");
    gStSesionHost = QStringLiteral("1D");
    gStServerGUID = ServerIdentity::kGUID;
    gStServerName = ServerIdentity::kName;
}

}  // namespace bench
