#include "tests/client/data/PeerFixture.h"

// Registered before the tests run, so its TearDown stops the peer.
static ::testing::Environment* const gPeerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TSharedPeerEnvironment);
