/*
 * Accepts loopback connections on its own thread, reads one HTTP request from each, and answers it
 * according to the fault scripted for its SOAP operation. Loop accepts and closes the client,
 * while Serve reads, picks the fault, forwards where the fault calls for it and writes the answer.
 * The test's thread changes the script, the counts and the listener under FLock, which the proxy's
 * thread holds only for short steps and not while it waits on a socket. FStop is checked in the
 * waiting loops, so the destructor can join the thread.
 */
#include "tests/support/FaultProxy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 30000;  // longest any single wait of the proxy lasts

// Waits until fd is readable (true) or the time ran out / the proxy stops.
bool Readable(int fd, int ms, const std::atomic<bool>& stop) {
    QElapsedTimer t;
    t.start();
    while (!stop && t.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so that a stop is noticed quickly even within a long wait.
        const int r = ::poll(&p, 1, 50);
        // A hang-up or socket error also counts as readable; the caller's recv then reports it.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

bool SendAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into a false result instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// One HTTP request: its head up to the blank line and its body.
bool ReadRequest(int fd, QByteArray& head, QByteArray& body, const std::atomic<bool>& stop) {
    QByteArray in;
    qsizetype end = -1;
    qsizetype length = -1;
    char buf[16384];
    while (true) {
        if (end < 0) {
            end = in.indexOf("\r\n\r\n");
            if (end >= 0) {
                head = in.left(end + 4);
                // A request without a Content-Length has no body and is complete at the blank
                // line.
                length = 0;
                for (const QByteArray& line : head.split('\n')) {
                    const QByteArray l = line.trimmed();
                    if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
                }
            }
        }
        // With a head of 120 bytes, blank line included, and a length of 50, the request is
        // complete once 170 bytes are in.
        if (end >= 0 && in.size() - (end + 4) >= length) {
            body = in.mid(end + 4, length);
            return true;
        }
        // The limit applies to each gap between pieces, not to the whole request.
        if (!Readable(fd, kWaitMs, stop)) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in.append(buf, n);
    }
}

QString Operation(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.toLower().startsWith("soapaction:")) continue;
        QByteArray action = l.mid(11).trimmed();
        if (action.startsWith('"')) action = action.mid(1);
        if (action.endsWith('"')) action.chop(1);
        // "urn:store/GetFile" gives GetFile; an action without a slash is used whole, as
        // lastIndexOf then gives -1.
        return QString::fromUtf8(action.mid(action.lastIndexOf('/') + 1));
    }
    return {};
}

int Connect(int port) {
    // Close-on-exec keeps processes started by the test from inheriting the socket and holding the
    // connection open. The caller owns the returned descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the request to the service (the connection closed after its answer)
// and gives back the whole answer.
QByteArray Forward(int port, const QByteArray& head, const QByteArray& body, const std::atomic<bool>& stop) {
    QByteArray out;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        // The client's Connection header is replaced by "close" below, so that Forward can read to
        // the end of the stream without parsing the answer.
        if (l.isEmpty() || l.toLower().startsWith("connection:")) continue;
        out += l + "\r\n";
    }
    out += "Connection: close\r\n\r\n" + body;
    const int fd = Connect(port);
    if (fd < 0) return {};
    QByteArray answer;
    if (SendAll(fd, out)) {
        char buf[16384];
        while (Readable(fd, kWaitMs, stop)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            answer.append(buf, n);
        }
    }
    ::close(fd);
    return answer;
}

QByteArray Answer(const char* status, const char* type, const QByteArray& body) {
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Until the client gives up (or the proxy stops): true when it closed.
void WaitForClose(int client, const std::atomic<bool>& stop) {
    char buf[256];
    // Anything the client still sends is read and dropped; a recv of 0 or less means the
    // connection is over.
    while (Readable(client, kWaitMs, stop))
        if (::recv(client, buf, sizeof buf, 0) <= 0) return;
}

}  // namespace

const char* TFaultProxy::Name(TFault f) {
    switch (f) {
    case Pass: return "pass";
    case Hang: return "never answers";
    case Trickle: return "trickle";
    case CloseMidAnswer: return "closed mid-answer";
    case Http500: return "HTTP 500";
    case Fault: return "fault";
    case Malformed: return "malformed success";
    }
    return "?";
}

TFaultProxy::TFaultProxy(const QString& upstream) : FUpstream(upstream) {
    // The address must name its port, since QUrl gives -1 when there is none.
    FUpstreamPort = QUrl(upstream).port();
    // Runs before the thread exists; if it fails, FPort stays 0 and no thread is started.
    Listen();
    if (FPort > 0) FThread = std::thread([this] { Loop(); });
}

TFaultProxy::~TFaultProxy() {
    FStop = true;
    // Joined before the listener is closed, so Loop cannot poll a descriptor that is already gone.
    if (FThread.joinable()) FThread.join();
    const int l = FListener.exchange(-1);
    if (l >= 0) ::close(l);
}

void TFaultProxy::Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Lets the same port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The first time FPort is 0 and the system picks a free port, read back below. Later calls
    // bind that same port, so an address from Url stays valid after a spell of refusing.
    a.sin_port = htons(quint16(FPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return;
    }
    FPort = ntohs(a.sin_port);
    FListener = fd;
}

QString TFaultProxy::Url() const {
    QUrl u(FUpstream);
    u.setPort(FPort);
    return u.toString();
}

void TFaultProxy::Script(const QString& operation, TFault fault) {
    std::lock_guard<std::mutex> g(FLock);
    // Stays in force for every later request of the operation until it is replaced or Reset; a
    // request already past its lookup keeps its old fault.
    FScript[operation] = fault;
}

void TFaultProxy::SetRefusing(bool refusing) {
    // Loop polls and accepts under the same lock, so the listener cannot be closed between those
    // two steps.
    std::lock_guard<std::mutex> g(FLock);
    if (refusing) {
        const int l = FListener.exchange(-1);
        if (l >= 0) ::close(l);
    } else if (FListener < 0) {
        Listen();
    }
}

void TFaultProxy::Reset() {
    // Takes FLock itself, so it must run before the guard below; the mutex is not recursive and
    // would deadlock.
    SetRefusing(false);
    std::lock_guard<std::mutex> g(FLock);
    FScript.clear();
    FForwarded.clear();
}

int TFaultProxy::Forwarded(const QString& operation) const {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FForwarded.find(operation);
    return it == FForwarded.end() ? 0 : it->second;
}

void TFaultProxy::Loop() {
    while (!FStop) {
        int client = -1;
        {
            std::lock_guard<std::mutex> g(FLock);
            const int l = FListener;
            if (l >= 0) {
                pollfd p{l, POLLIN, 0};
                // Polls without waiting because the lock is held; the pause for an idle proxy
                // comes after it is released.
                if (::poll(&p, 1, 0) > 0) client = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
            }
        }
        if (client < 0) {
            ::usleep(20000);
            continue;
        }
        Serve(client);
        ::close(client);
    }
}

void TFaultProxy::Serve(int client) {
    QByteArray head, body;
    // An incomplete request gets no answer; Loop just closes the connection.
    if (!ReadRequest(client, head, body, FStop)) return;
    const QString op = Operation(head);
    TFault fault = Pass;
    {
        // The fault is copied out and the lock released, so a test can go on scripting while this
        // request waits.
        std::lock_guard<std::mutex> g(FLock);
        if (auto it = FScript.find(op); it != FScript.end()) fault = it->second;
    }
    if (fault == Http500) {
        SendAll(client, Answer("500 Internal Server Error", "text/plain", "Internal Server Error"));
        return;
    }
    if (fault == Fault) {
        SendAll(client, Answer("500 Internal Server Error", "text/xml; charset=utf-8",
                               "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                               "<faultcode>s:Server</faultcode><faultstring>Solicitud rechazada por el servicio</faultstring>"
                               "</s:Fault></s:Body></s:Envelope>"));
        return;
    }
    // Happens before the remaining faults act, so the service does its work even when the client
    // never sees a proper answer.
    const QByteArray answer = Forward(FUpstreamPort, head, body, FStop);
    {
        std::lock_guard<std::mutex> g(FLock);
        // Counted before anything is sent back, so a test that has its answer already finds the
        // request in Forwarded.
        ++FForwarded[op];
    }
    switch (fault) {
    case Pass:
        SendAll(client, answer);
        break;
    case Hang:
        WaitForClose(client, FStop);
        break;
    case Trickle: {
        // The promised 1000000 bytes are never reached: one space every 200 ms for 30 seconds
        // makes about 150. A client timeout that restarts with each byte and is longer than 200 ms
        // does not fire; only a limit on the whole transfer does.
        if (!SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 1000000\r\n\r\n"))
            break;
        QElapsedTimer t;
        t.start();
        while (!FStop && t.elapsed() < kWaitMs && SendAll(client, " ")) ::usleep(200000);
        break;
    }
    case CloseMidAnswer:
        // Half of the raw answer, head included: with a head of 200 bytes and a body of 600 the
        // client gets 400 bytes, 200 of them body.
        SendAll(client, answer.left(answer.size() / 2));
        break;
    case Malformed:
        // Status and length are correct, so the failure appears only when the client parses the
        // XML.
        SendAll(client, Answer("200 OK", "text/xml; charset=utf-8", "<s:Envelope><s:Body><sin-cerrar"));
        break;
    default:
        break;
    }
}
