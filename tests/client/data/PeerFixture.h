#pragma once
// One application-server peer for the whole test binary, stopped when the
// tests end (before the application object goes).
#include "tests/support/AppServerPeer.h"
#include <gtest/gtest.h>
#include <memory>

class TSharedPeerEnvironment : public ::testing::Environment {
public:
    static std::unique_ptr<TAppServerPeerProcess>& Peer() {
        static std::unique_ptr<TAppServerPeerProcess> peer;
        return peer;
    }
    void TearDown() override { Peer().reset(); }
};

inline TAppServerPeerProcess& SharedPeer() {
    auto& p = TSharedPeerEnvironment::Peer();
    if (!p) p = std::make_unique<TAppServerPeerProcess>();
    return *p;
}
