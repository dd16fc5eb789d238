#pragma once
// The application server with the attachment store and the integration
// service, as one test suite uses them: started once for the suite, checked
// and reset before each test, stopped with the suite.
#include "tests/support/AppServerPeer.h"
#include "tests/support/SoapPeers.h"

#include <gtest/gtest.h>

// Starts all three; false when one of them did not start. `shared`: the
// store and the integration service work on the application server's
// database, as in the demo.
inline bool StartServicePeers(TAppServerPeerProcess*& peer, TSoapPeers*& soap, bool shared = false) {
    peer = new TAppServerPeerProcess();
    soap = new TSoapPeers({"store", "integration"}, shared ? peer->DbFile() : QString());
    return peer->Started() && soap->Store->Started() && soap->Integration->Started();
}

inline void StopServicePeers(TAppServerPeerProcess*& peer, TSoapPeers*& soap) {
    delete soap;
    delete peer;
    soap = nullptr;
    peer = nullptr;
}

// Before each test: fails when one is not running; clears the services'
// scripts and records. Call through ASSERT_NO_FATAL_FAILURE.
inline void ResetServicePeers(TAppServerPeerProcess* peer, TSoapPeers* soap) {
    ASSERT_TRUE(peer->Started()) << peer->Error().toStdString();
    ASSERT_TRUE(soap->Store->Started() && soap->Integration->Started());
    soap->Store->Reset();
    soap->Integration->Reset();
}
