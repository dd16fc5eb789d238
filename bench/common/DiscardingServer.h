#pragma once
// A loopback HTTP server for the upload benchmarks: it reads each request's
// body to its end in large reads (1 MiB by default, so that the server is not
// what paces a streaming client), keeps none of it, and answers with what the
// answer function gives for the request's SOAPAction. One connection at a
// time, closed after each answer.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

class TDiscardingServer {
public:
    using TAnswer = std::function<QByteArray(const QByteArray& soapAction)>;

    explicit TDiscardingServer(TAnswer answer, size_t readSize = size_t(1) << 20)
        : FAnswer(std::move(answer)), FReadSize(readSize) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(FListen, 8) == 0 &&
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TDiscardingServer() {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }
    TDiscardingServer(const TDiscardingServer&) = delete;
    TDiscardingServer& operator=(const TDiscardingServer&) = delete;

    int Port() const { return FPort; }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path); }
    // The body length of the last request read to its end.
    qint64 LastBody() const { return FLastBody; }

private:
    void Serve() {
        std::vector<char> buffer(FReadSize);
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Handle(c, buffer);
            ::close(c);
        }
    }

    static QByteArray Header(const QByteArray& head, const char* name) {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    static bool SendAll(int c, const QByteArray& data) {
        for (qsizetype done = 0; done < data.size();) {
            const ssize_t n = ::send(c, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

    void Handle(int c, std::vector<char>& buffer) {
        QByteArray head;
        qsizetype end = -1;
        while ((end = head.indexOf("\r\n\r\n")) < 0) {
            const ssize_t n = ::recv(c, buffer.data(), std::min<size_t>(buffer.size(), 64 * 1024), 0);
            if (n <= 0) return;
            head.append(buffer.data(), n);
        }
        const qint64 length = Header(head.left(end), "Content-Length").toLongLong();
        qint64 got = head.size() - (end + 4);
        if (Header(head.left(end), "Expect").compare("100-continue", Qt::CaseInsensitive) == 0 &&
            !SendAll(c, "HTTP/1.1 100 Continue\r\n\r\n"))
            return;
        while (got < length) {
            const ssize_t n = ::recv(c, buffer.data(), size_t(std::min<qint64>(qint64(buffer.size()), length - got)), 0);
            if (n <= 0) return;
            got += n;
        }
        FLastBody = got;
        QByteArray action = Header(head.left(end), "SOAPAction");
        if (action.startsWith('"') && action.endsWith('"')) action = action.mid(1, action.size() - 2);
        const QByteArray body = FAnswer(action);
        SendAll(c, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    TAnswer FAnswer;
    size_t FReadSize;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FLastBody{0};
    std::thread FThread;
};

}  // namespace bench
