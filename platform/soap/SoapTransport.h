#pragma once
// The HTTP transport of the SOAP client: one fresh libcurl transfer per call,
// no cookies, no redirects, TLS verification on, a connect bound, a low-speed
// abort and a total bound that grows with the size of what is sent (large
// uploads are not cut, a service that trickles its answer does not hold the
// caller for ever), and loopback never sent through an environment proxy.
#include <QByteArray>
#include <QString>

namespace Soap {

struct TSoapTransportSettings {
    long ConnectTimeoutSeconds = 10;  // time allowed to establish the connection
    long LowSpeedLimitBytes = 1;      // abort when slower than this many bytes per second...
    long LowSpeedTimeSeconds = 60;    // ...for this many seconds
    long TotalTimeoutSeconds = 120;   // whole call, answer included, for a small request...
    long UploadBytesPerSecond = 65536; // ...plus one second for each this many bytes sent
};

// The process-wide settings. First use reads VESTREL_SOAP_CONNECT_TIMEOUT,
// VESTREL_SOAP_LOW_SPEED_LIMIT, VESTREL_SOAP_LOW_SPEED_TIME,
// VESTREL_SOAP_TOTAL_TIMEOUT and VESTREL_SOAP_UPLOAD_RATE (positive
// integers; anything else keeps the default). Values set later must stay
// positive; non-positive values are replaced by the defaults when used.
TSoapTransportSettings& SoapTransportSettings();

struct THttpAnswer {
    long Status = 0;
    QByteArray ContentType;
    QByteArray Body;
};

// The total bound, in seconds, of a call that sends bodySize bytes.
long TotalTimeoutFor(qint64 bodySize);

// POSTs body (sent from the caller's buffer, not copied) as
// "text/xml; charset=utf-8" with the quoted SOAPAction. Raises
// ESOAPHTTPException on any transport failure; ESOAPOutcomeUnknown when the
// failure came after the request went out (time-out, connection closed or
// nothing answered), so the service may have acted on it.
THttpAnswer HttpPost(const QString& url, const QString& soapAction, const QByteArray& body);

// A request body sent in pieces: Head, then the base64 text of the file
// FileName, read and encoded chunk by chunk while the request goes out (the
// file is never held whole), then Tail.
struct TStreamedBody {
    QByteArray Head;
    QString FileName;
    QByteArray Tail;
};

// Bytes of the file read and encoded per step of a streamed body.
constexpr qsizetype kUploadChunk = 3 * 128 * 1024;

// POSTs the streamed body like HttpPost. A file that cannot be opened or
// read, or that ends early, fails the call with ESOAPHTTPException naming
// the file and the system's reason; nothing of a failed read reaches the
// service as a complete request.
THttpAnswer HttpPost(const QString& url, const QString& soapAction, const TStreamedBody& body);

// True for localhost, 127.0.0.0/8 and ::1.
bool IsLoopbackHost(const QString& host);

}  // namespace Soap
