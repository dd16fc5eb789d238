#pragma once
// A running peer and an open connection to it, for the peer's tests.
#include "tests/support/AppServerPeer.h"
#include "remote/DCOMConnection.h"

#include <gtest/gtest.h>

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.Started()) << peer.Error().toStdString();
        conn.SetServerName("KVestrel.KVestrelDmr");
        conn.Open();
    }
    IAppServer& Server() { return conn.AppServer(); }

    // EjecutarSQL as the plug-in calls it: the statement, its values and a
    // trailing empty element; an empty array; an empty text.
    int Execute(const QString& sql, const QVariantList& values, QString* errorText = nullptr) {
        QVariantList statement{sql};
        statement += values;
        statement << QVariant();
        QVariantList args{statement, QVariantList(), QString()};
        const int r = Server().Call("EjecutarSQL", args).toInt();
        if (errorText) *errorText = args[2].toString();
        return r;
    }

    TAppServerPeerProcess peer;
    TDCOMConnection conn;
};
