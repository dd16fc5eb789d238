#pragma once
// A small synchronous HTTP client over libcurl for the loopback transport.
// No proxy is ever used; the requests of a thread to one server share a
// connection kept open between them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Every request ends: a bound that is not positive means the default.
struct THttpTimeouts {
    long connectMs = 5000;   // to establish the connection
    long totalMs = 60000;    // the whole request, answer included
};

struct THttpResponse {
    long status = 0;
    QByteArray body;
};

// Raises Exception with curl's reason when the request cannot be completed
// (the text names the address, never the body).
// `headers`: further request header lines ("Name: value").
THttpResponse HttpPost(const QString& url, const QByteArray& body, const THttpTimeouts& timeouts,
                       const QByteArray& contentType = "application/json", const QList<QByteArray>& headers = {});
// The same with the answer's body handed to `consume` piece by piece as it
// arrives (the response's body stays empty); what `consume` raises ends the
// request and is raised from here.
using THttpConsumer = std::function<void(const char* data, size_t size)>;
THttpResponse HttpPost(const QString& url, const QByteArray& body, const THttpTimeouts& timeouts,
                       const QByteArray& contentType, const QList<QByteArray>& headers, const THttpConsumer& consume);
THttpResponse HttpGet(const QString& url, const THttpTimeouts& timeouts);
