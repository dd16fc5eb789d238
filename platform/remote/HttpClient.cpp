#include "remote/HttpClient.h"

#include "core/Exceptions.h"

#include <curl/curl.h>
#include <exception>
#include <sys/socket.h>
#include <memory>
#include <mutex>

namespace {

// curl's global set-up has to be done before the first handle; call_once makes other threads wait
// until it has finished.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer's body; its buffer is sized once from the announced length.
// With `consume`, the body goes there as it arrives instead; what it raises
// stops the transfer and is raised again once curl has returned.
struct TBody {
    CURL* handle = nullptr;
    QByteArray* out = nullptr;
    bool sized = false;
    const THttpConsumer* consume = nullptr;
    std::exception_ptr failure;
};

size_t Collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<TBody*>(user);
    if (body->consume) {
        try {
            (*body->consume)(data, size * n);
        } catch (...) {
            body->failure = std::current_exception();
            return 0;
        }
        return size * n;
    }
    if (!body->sized) {
        body->sized = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(body->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            length < (curl_off_t(1) << 31))
            body->out->reserve(qsizetype(length));
    }
    body->out->append(data, qsizetype(size * n));
    return size * n;
}

// A large receive buffer, so that a server sending a long answer block by
// block goes on writing while the last block is being read here. Every
// connection gets it: a connection kept open may later carry a long answer.
int LargeReceiveBuffer(void*, curl_socket_t fd, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const int bytes = 4 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    return CURL_SOCKOPT_OK;
}

// The handle of the thread's requests. It keeps the connections it opened,
// so that the requests to one server go over one connection instead of a
// new one each; every request sets all of its options again. A request made
// while the thread's handle is busy (from inside another's callback) gets a
// handle of its own.
class TSessionHandle {
public:
    TSessionHandle() {
        thread_local TShared shared;
        if (shared.handle && !shared.busy) {
            FShared = &shared;
            shared.busy = true;
            curl_easy_reset(shared.handle);
            FHandle = shared.handle;
        } else {
            FHandle = curl_easy_init();
        }
        if (!FHandle) throw Exception(QStringLiteral("Cannot create an HTTP session"));
    }
    ~TSessionHandle() {
        if (FShared)
            FShared->busy = false;
        else
            curl_easy_cleanup(FHandle);
    }
    TSessionHandle(const TSessionHandle&) = delete;
    TSessionHandle& operator=(const TSessionHandle&) = delete;
    CURL* get() const { return FHandle; }

private:
    struct TShared {
        CURL* handle = curl_easy_init();
        bool busy = false;
        ~TShared() {
            if (handle) curl_easy_cleanup(handle);
        }
    };
    TShared* FShared = nullptr;
    CURL* FHandle = nullptr;
};

THttpResponse Perform(const QString& url, const QByteArray* body, const THttpTimeouts& t,
                      const QByteArray& contentType, const QList<QByteArray>& extra, const THttpConsumer* consume) {
    GlobalInit();
    TSessionHandle h;
    THttpResponse r;
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(h.get(), CURLOPT_URL, u.constData());
    curl_easy_setopt(h.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
    const THttpTimeouts defaults;
    curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT_MS, t.connectMs > 0 ? t.connectMs : defaults.connectMs);
    curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, t.totalMs > 0 ? t.totalMs : defaults.totalMs);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &Collect);
    TBody collected{h.get(), &r.body, false, consume, {}};
    // Packets of many rows arrive in fewer, larger reads.
    curl_easy_setopt(h.get(), CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(h.get(), CURLOPT_SOCKOPTFUNCTION, &LargeReceiveBuffer);
    curl_slist* headers = nullptr;
    const QByteArray ct = "Content-Type: " + contentType;
    if (body) {
        headers = curl_slist_append(headers, ct.constData());
        headers = curl_slist_append(headers, "Expect:");
        for (const QByteArray& h : extra) headers = curl_slist_append(headers, h.constData());
        curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h.get(), CURLOPT_POST, 1L);
        curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    }
    const CURLcode rc = curl_easy_perform(h.get());
    curl_slist_free_all(headers);
    if (collected.failure) std::rethrow_exception(collected.failure);
    if (rc != CURLE_OK)
        throw Exception(QStringLiteral("HTTP request to %1 failed: %2")
                            .arg(url, QString::fromUtf8(curl_easy_strerror(rc))));
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}

}  // namespace

THttpResponse HttpPost(const QString& url, const QByteArray& body, const THttpTimeouts& timeouts,
                       const QByteArray& contentType, const QList<QByteArray>& headers) {
    return Perform(url, &body, timeouts, contentType, headers, nullptr);
}

THttpResponse HttpPost(const QString& url, const QByteArray& body, const THttpTimeouts& timeouts,
                       const QByteArray& contentType, const QList<QByteArray>& headers, const THttpConsumer& consume) {
    return Perform(url, &body, timeouts, contentType, headers, &consume);
}

THttpResponse HttpGet(const QString& url, const THttpTimeouts& timeouts) {
    return Perform(url, nullptr, timeouts, {}, {}, nullptr);
}
