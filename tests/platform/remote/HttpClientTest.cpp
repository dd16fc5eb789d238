#include "remote/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace {

// A loopback server that notes the client end of every connection a
// request arrived on.
class CountingServer {
public:
    explicit CountingServer(int atPort = 0) {
        svr.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req);
            res.set_content(req.body, "text/plain");
        });
        svr.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Note(req);
            res.set_content("get", "text/plain");
        });
        // Connections the client keeps open are held for a short while only:
        // stopping waits for them.
        svr.set_keep_alive_max_count(100);
        svr.set_keep_alive_timeout(1);
        port = atPort;
        if (port == 0)
            port = svr.bind_to_any_port("127.0.0.1");
        else if (!svr.bind_to_port("127.0.0.1", port))
            port = -1;
        serving = std::thread([this] { svr.listen_after_bind(); });
    }
    ~CountingServer() {
        svr.stop();
        serving.join();
    }
    int Port() const { return port; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/echo").arg(port); }
    size_t Connections() {
        std::lock_guard<std::mutex> g(lock);
        return ends.size();
    }

    httplib::Server svr;

private:
    void Note(const httplib::Request& req) {
        std::lock_guard<std::mutex> g(lock);
        ends.insert({req.remote_addr, req.remote_port});
    }
    int port = 0;
    std::thread serving;
    std::mutex lock;
    std::set<std::pair<std::string, int>> ends;
};

}  // namespace

TEST(HttpClient, RequestsToOneServerShareOneConnection) {
    CountingServer s;
    for (int i = 0; i < 5; ++i) {
        const THttpResponse r = HttpPost(s.Url(), QByteArray("n") + QByteArray::number(i), THttpTimeouts{});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, QByteArray("n") + QByteArray::number(i));
    }
    EXPECT_EQ(HttpGet(s.Url(), THttpTimeouts{}).body, QByteArray("get"));
    EXPECT_EQ(s.Connections(), 1u);
}

TEST(HttpClient, AConnectionTheServerClosedIsReplaced) {
    CountingServer s;
    s.svr.set_keep_alive_max_count(1);  // the server closes after every answer
    for (int i = 0; i < 3; ++i) EXPECT_EQ(HttpPost(s.Url(), "x", THttpTimeouts{}).body, QByteArray("x")) << i;
    EXPECT_EQ(s.Connections(), 3u);
}

TEST(HttpClient, AServerStartedAgainIsReachedOnANewConnection) {
    auto first = std::make_unique<CountingServer>();
    const int port = first->Port();
    const QString url = first->Url();
    EXPECT_EQ(HttpPost(url, "one", THttpTimeouts{}).body, QByteArray("one"));
    first.reset();  // the kept connection is closed by the server going away
    CountingServer second(port);
    ASSERT_EQ(second.Port(), port);
    EXPECT_EQ(HttpPost(url, "two", THttpTimeouts{}).body, QByteArray("two"));
    EXPECT_EQ(second.Connections(), 1u);
}

TEST(HttpClient, ARequestFromInsideAnotherGetsItsOwnConnection) {
    CountingServer s;
    QByteArray inner, outer;
    const THttpConsumer consume = [&](const char* data, size_t size) {
        outer.append(data, qsizetype(size));
        if (inner.isEmpty()) inner = HttpPost(s.Url(), "inner", THttpTimeouts{}).body;
    };
    const THttpResponse r = HttpPost(s.Url(), "outer", THttpTimeouts{}, "text/plain", {}, consume);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(outer, QByteArray("outer"));
    EXPECT_EQ(inner, QByteArray("inner"));
    // The outer connection stays the thread's: the next request reuses it.
    EXPECT_EQ(HttpPost(s.Url(), "again", THttpTimeouts{}).body, QByteArray("again"));
    EXPECT_EQ(s.Connections(), 2u);
}
