#include "SoapTransport.h"

#include "SoapErrors.h"

#include <QHostAddress>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace Soap {

namespace {
long EnvSetting(const char* name, long fallback) {
    bool ok = false;
    const long v = qEnvironmentVariable(name).toLong(&ok);
    return ok && v > 0 ? v : fallback;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<QByteArray*>(user);
    out->append(data, qsizetype(size * count));
    return size * count;
}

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
}  // namespace

TSoapTransportSettings& SoapTransportSettings() {
    static TSoapTransportSettings settings = [] {
        TSoapTransportSettings s;
        s.ConnectTimeoutSeconds = EnvSetting("VESTREL_SOAP_CONNECT_TIMEOUT", s.ConnectTimeoutSeconds);
        s.LowSpeedLimitBytes = EnvSetting("VESTREL_SOAP_LOW_SPEED_LIMIT", s.LowSpeedLimitBytes);
        s.LowSpeedTimeSeconds = EnvSetting("VESTREL_SOAP_LOW_SPEED_TIME", s.LowSpeedTimeSeconds);
        return s;
    }();
    return settings;
}

bool IsLoopbackHost(const QString& host) {
    QString h = host;
    if (h.startsWith(u'[') && h.endsWith(u']')) h = h.mid(1, h.size() - 2);
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress a;
    return a.setAddress(h) && a.isLoopback();
}

THttpAnswer HttpPost(const QString& url, const QString& soapAction, const QByteArray& body) {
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
    list = curl_slist_append(list, "Expect:");
    headers.reset(list);

    QByteArray response;
    response.reserve(4096);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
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
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
        throw ESOAPHTTPException(detail);
    }
    THttpAnswer answer;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.Status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) answer.ContentType = type;
    answer.Body = std::move(response);
    return answer;
}

}  // namespace Soap
