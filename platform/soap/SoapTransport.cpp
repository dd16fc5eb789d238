/*
 * Sends one SOAP request over a new libcurl handle and hands back status, content type and body as
 * they came, leaving HTTP error statuses to the caller. Both HttpPost overloads end in Perform,
 * which sets the common options and calls their setBody callback to attach the body and its time
 * limit. An in-memory body is read from the caller's buffer; a streamed one is pulled by libcurl
 * through TStreamedBodyReader, which must be opened first because the total size is set before the
 * transfer starts. Time limits come from process-wide settings, looked up again for each call.
 */
#include "soap/SoapTransport.h"

#include "soap/Base64.h"
#include "soap/SoapErrors.h"

#include <QFile>
#include <QHostAddress>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <curl/curl.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Soap {

namespace {
// toLong clears ok for unset, malformed or out-of-range text, so these end in the fallback just as
// zero and negative numbers do.
long EnvSetting(const char* name, long fallback) {
    bool ok = false;
    const long v = qEnvironmentVariable(name).toLong(&ok);
    return ok && v > 0 ? v : fallback;
}

// libcurl may deliver one answer over several calls, hence the append. Returning any other count
// than the one received would make it abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<QByteArray*>(user);
    out->append(data, qsizetype(size * count));
    return size * count;
}

// call_once makes threads that start their first request together wait until the global set-up has
// finished.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The reader behind a streamed body: hands libcurl the head, the file's
// base64 text encoded straight into libcurl's buffer from chunks read with
// read(2), then the tail. A failure is kept in Error and aborts the transfer.
class TStreamedBodyReader {
public:
    // Only a reference is kept: the body must outlive the reader.
    explicit TStreamedBodyReader(const TStreamedBody& body) : FBody(body) {}
    ~TStreamedBodyReader() {
        if (FFd >= 0) ::close(FFd);
    }
    TStreamedBodyReader(const TStreamedBodyReader&) = delete;
    TStreamedBodyReader& operator=(const TStreamedBodyReader&) = delete;

    void Open() {
        const QByteArray path = QFile::encodeName(FBody.FileName);
        FFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (FFd < 0) Refuse(errno);
        struct stat st {};
        if (::fstat(FFd, &st) != 0) Refuse(errno);
        // Opening a directory read-only succeeds, so it has to be turned away here, before a
        // request is started.
        if (S_ISDIR(st.st_mode)) Refuse(EISDIR);
        // The size is fixed at this point. Bytes appended to the file later are not sent, which
        // keeps the body at the length given by TotalSize.
        FFileLeft = qint64(st.st_size);
        FFileSize = FFileLeft;
        FRaw.resize(size_t(kUploadChunk));
    }

    curl_off_t TotalSize() const {
        return curl_off_t(FBody.Head.size()) + curl_off_t(Base64EncodedSize(FFileSize)) + curl_off_t(FBody.Tail.size());
    }

    // Static so that it fits libcurl's C callback; user is the reader set as CURLOPT_READDATA.
    // Error is tested after Fill because a plain 0 would mean a normal end of the body.
    static size_t Read(char* buffer, size_t size, size_t count, void* user) {
        auto* self = static_cast<TStreamedBodyReader*>(user);
        const size_t n = self->Fill(buffer, size * count);
        return self->Error.isEmpty() ? n : CURL_READFUNC_ABORT;
    }

    QString Error;

private:
    void Fail(int code) {
        if (Error.isEmpty())
            Error = QStringLiteral("The file %1 could not be read: %2")
                        .arg(FBody.FileName, QString::fromLocal8Bit(std::strerror(code)));
    }

    [[noreturn]] void Refuse(int code) {
        Fail(code);
        throw ESOAPHTTPException(Error);
    }

    // Copies from a fixed piece (head or tail) at *at.
    static size_t CopyPiece(const QByteArray& piece, qsizetype& at, char* out, size_t room) {
        const size_t n = std::min(room, size_t(piece.size() - at));
        std::memcpy(out, piece.constData() + at, n);
        at += qsizetype(n);
        return n;
    }

    // Reads the next chunk of the file; false after a failure.
    bool Refill() {
        const qint64 want = std::min<qint64>(kUploadChunk, FFileLeft);
        qint64 got = 0;
        // read may return less than asked for, so the loop goes on until the chunk is full. Each
        // chunk but the last then holds 393216 = 3 * 131072 bytes, whole base64 groups, and
        // padding can occur only at the end of the file.
        while (got < want) {
            const ssize_t r = ::read(FFd, FRaw.data() + got, size_t(want - got));
            if (r < 0) {
                if (errno == EINTR) continue;
                Fail(errno);
                return false;
            }
            if (r == 0) {  // the file got shorter while it was sent
                Error = QStringLiteral("The file %1 changed while it was being sent").arg(FBody.FileName);
                return false;
            }
            got += r;
        }
        FRawAt = 0;
        FRawEnd = qsizetype(got);
        FFileLeft -= got;
        return true;
    }

    // Fills the buffer in the order head, file, tail, and resumes on the next call from the saved
    // positions. A short count means the body is complete; on a failed Refill the 0 drops what was
    // copied, and Read aborts.
    size_t Fill(char* out, size_t room) {
        size_t done = 0;
        if (FHeadAt < FBody.Head.size()) done += CopyPiece(FBody.Head, FHeadAt, out, room);
        while (done < room && (FCarryAt < FCarryEnd || FRawAt < FRawEnd || FFileLeft > 0)) {
            if (FCarryAt < FCarryEnd) {  // the rest of a group split at the buffer's end
                const size_t n = std::min(room - done, size_t(FCarryEnd - FCarryAt));
                std::memcpy(out + done, FCarry + FCarryAt, n);
                FCarryAt += int(n);
                done += n;
                continue;
            }
            if (FRawAt == FRawEnd && !Refill()) return 0;
            // Whole groups straight into the buffer; the padded last group
            // only once the file is read to its end.
            const qsizetype raw = FRawEnd - FRawAt;
            const qsizetype whole = FFileLeft > 0 || raw % 3 == 0 ? raw / 3 * 3 : raw;
            // Three raw bytes become four characters, so the room is counted in whole groups. With
            // 300 raw bytes and room for 10, fit is 10 / 4 * 3 = 6: eight characters go out
            // directly, and the next group is split through FCarry, two characters now and two on
            // the next call.
            const qsizetype fit = std::min<qsizetype>(qsizetype((room - done) / 4) * 3, raw - raw % 3);
            const qsizetype take = fit >= whole ? whole : fit;
            if (take > 0) {
                Base64EncodeTo(FRaw.data() + FRawAt, take, out + done);
                done += size_t(Base64EncodedSize(take));
                FRawAt += take;
                continue;
            }
            // Fewer than four bytes of room: encode one group aside.
            const qsizetype group = std::min<qsizetype>(3, raw);
            // The last one or two bytes of a file also come this way, since fit counts full groups
            // only: of 5 remaining bytes, 3 are encoded in place and 2 become a padded group here.
            Base64EncodeTo(FRaw.data() + FRawAt, group, FCarry);
            FRawAt += group;
            FCarryAt = 0;
            FCarryEnd = 4;
        }
        if (done < room && FCarryAt == FCarryEnd && FRawAt == FRawEnd && FFileLeft == 0 && FTailAt < FBody.Tail.size())
            done += CopyPiece(FBody.Tail, FTailAt, out + done, room - done);
        return done;
    }

    const TStreamedBody& FBody;
    int FFd = -1;
    // Stays at the full size for TotalSize, while FFileLeft counts down with each Refill.
    qint64 FFileSize = 0;
    qint64 FFileLeft = 0;
    std::vector<char> FRaw;
    qsizetype FRawAt = 0, FRawEnd = 0;
    char FCarry[4] = {0, 0, 0, 0};
    int FCarryAt = 0, FCarryEnd = 0;
    qsizetype FHeadAt = 0, FTailAt = 0;
};

// One POST: the common options, then setBody gives the body to the handle.
THttpAnswer Perform(const QString& url, const QString& soapAction, const std::function<void(CURL*)>& setBody,
                    const std::function<QString()>& bodyError);
}  // namespace

TSoapTransportSettings& SoapTransportSettings() {
    // The environment is read once, when this static is initialised; later changes go through the
    // returned reference and apply from the next call.
    static TSoapTransportSettings settings = [] {
        TSoapTransportSettings s;
        s.ConnectTimeoutSeconds = EnvSetting("VESTREL_SOAP_CONNECT_TIMEOUT", s.ConnectTimeoutSeconds);
        s.LowSpeedLimitBytes = EnvSetting("VESTREL_SOAP_LOW_SPEED_LIMIT", s.LowSpeedLimitBytes);
        s.LowSpeedTimeSeconds = EnvSetting("VESTREL_SOAP_LOW_SPEED_TIME", s.LowSpeedTimeSeconds);
        s.TotalTimeoutSeconds = EnvSetting("VESTREL_SOAP_TOTAL_TIMEOUT", s.TotalTimeoutSeconds);
        s.UploadBytesPerSecond = EnvSetting("VESTREL_SOAP_UPLOAD_RATE", s.UploadBytesPerSecond);
        return s;
    }();
    return settings;
}

long TotalTimeoutFor(qint64 bodySize) {
    // A fresh object holds the built-in values, which replace any non-positive setting stored
    // after start-up.
    const TSoapTransportSettings defaults;
    const TSoapTransportSettings& s = SoapTransportSettings();
    const long base = s.TotalTimeoutSeconds > 0 ? s.TotalTimeoutSeconds : defaults.TotalTimeoutSeconds;
    const long rate = s.UploadBytesPerSecond > 0 ? s.UploadBytesPerSecond : defaults.UploadBytesPerSecond;
    // Rounds up, so a started second counts in full: at 65536 bytes per second a body of 100000
    // bytes adds 2 seconds, giving 122 with a base of 120.
    const qint64 extra = bodySize > 0 ? (bodySize + rate - 1) / rate : 0;
    const qint64 total = qint64(base) + extra;
    return total > qint64(LONG_MAX) ? LONG_MAX : long(total);
}

bool IsLoopbackHost(const QString& host) {
    QString h = host;
    if (h.startsWith(u'[') && h.endsWith(u']')) h = h.mid(1, h.size() - 2);
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress a;
    // setAddress parses literal addresses and resolves no names, so a host name other than
    // localhost gives false even if it maps to 127.0.0.1.
    return a.setAddress(h) && a.isLoopback();
}

THttpAnswer HttpPost(const QString& url, const QString& soapAction, const QByteArray& body) {
    return Perform(url, soapAction, [&](CURL* c) {
        // libcurl keeps this pointer without copying; body outlives the transfer because Perform
        // returns only when it is over.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(c, CURLOPT_TIMEOUT, TotalTimeoutFor(body.size()));
    }, {});
}

THttpAnswer HttpPost(const QString& url, const QString& soapAction, const TStreamedBody& body) {
    TStreamedBodyReader reader(body);
    // Raises for a file that cannot be opened before any connection is made, and sets the size
    // that TotalSize needs.
    reader.Open();
    return Perform(url, soapAction, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &TStreamedBodyReader::Read);
        curl_easy_setopt(c, CURLOPT_READDATA, &reader);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, reader.TotalSize());
        curl_easy_setopt(c, CURLOPT_TIMEOUT, TotalTimeoutFor(qint64(reader.TotalSize())));
        // A full chunk encodes to 393216 / 3 * 4 = 524288 characters, so the buffer can take one
        // whole.
        curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, long(Base64EncodedSize(kUploadChunk)));
    }, [&] { return reader.Error; });
}

namespace {
THttpAnswer Perform(const QString& url, const QString& soapAction, const std::function<void(CURL*)>& setBody,
                    const std::function<QString()>& bodyError) {
    InitCurlOnce();
    const QUrl parsed(url);
    if (!parsed.isValid() || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        throw ESOAPHTTPException(QStringLiteral("Invalid service address"));

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw ESOAPHTTPException(QStringLiteral("The HTTP transport could not be started"));
    CURL* c = curl.get();

    const TSoapTransportSettings defaults;
    const TSoapTransportSettings& s = SoapTransportSettings();
    const long connectTimeout = s.ConnectTimeoutSeconds > 0 ? s.ConnectTimeoutSeconds : defaults.ConnectTimeoutSeconds;
    const long lowLimit = s.LowSpeedLimitBytes > 0 ? s.LowSpeedLimitBytes : defaults.LowSpeedLimitBytes;
    const long lowTime = s.LowSpeedTimeSeconds > 0 ? s.LowSpeedTimeSeconds : defaults.LowSpeedTimeSeconds;

    const QByteArray urlBytes = parsed.toEncoded();
    const QByteArray actionHeader = "SOAPAction: \"" + soapAction.toUtf8() + "\"";
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    curl_slist* list = nullptr;
    list = curl_slist_append(list, "Content-Type: text/xml; charset=utf-8");
    list = curl_slist_append(list, actionHeader.constData());
    // A header name without a value removes the "Expect: 100-continue" libcurl may add to larger
    // posts, and with it the wait for an interim reply.
    list = curl_slist_append(list, "Expect:");
    headers.reset(list);

    QByteArray response;
    response.reserve(4096);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // With no CURLOPT_POSTFIELDS set, CURLOPT_POST makes libcurl pull the body from the read
    // callback.
    setBody(c);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, lowLimit);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, lowTime);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (IsLoopbackHost(parsed.host())) curl_easy_setopt(c, CURLOPT_PROXY, "");

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // Comes first because libcurl knows only that the callback aborted, while the reader can
        // name the file. The body was cut short, so this is a plain failure even when bytes had
        // gone out.
        if (bodyError && !bodyError().isEmpty()) throw ESOAPHTTPException(bodyError());
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
        // Once the request's first bytes are out, the service may have acted on it.
        long sent = 0;
        curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
        // A refused connection leaves sent at 0 and raises the plain exception below, telling
        // callers that no request went out.
        if (sent > 0) throw ESOAPOutcomeUnknown(detail);
        throw ESOAPHTTPException(detail);
    }
    THttpAnswer answer;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.Status);
    char* type = nullptr;
    // The string belongs to the curl handle and must be copied before the handle is released; it
    // is null when the answer had no such header.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) answer.ContentType = type;
    answer.Body = std::move(response);
    return answer;
}
}  // namespace

}  // namespace Soap
