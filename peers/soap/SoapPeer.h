#pragma once
// The common part of the SOAP peers: a strict reading of each request (as a
// WCF basic-HTTP service would check it), answers written with other
// prefixes than the client uses (s:, a:, i:), per-operation scripting and a
// record of every request, both reached through an admin HTTP endpoint on the
// same port:
//
//   POST /admin/script  op=<operation>&mode=<mode>[&code=N][&text=T][&delay=ms]
//        modes: success, code (CODIGO_SALIDA N with text T, or integer N),
//        nil (result i:nil), missing (no result element), nocode (status
//        without CODIGO_SALIDA), badcode (non-numeric code), fault (HTTP 500
//        Fault with text T), html404, malformed, doctype, empty (an empty
//        byte array), delay (answer normally after delay ms)
//   POST /admin/reset   clears scripts and records
//   GET  /admin/records the requests as JSON: path, port, interface, operation, error,
//        header [[name, text]...], body size and SHA-256 (and base64 for
//        bodies up to 1 MiB)
//
// Envelopes are never written to the peer's output.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <functional>
#include <httplib.h>
#include <optional>

namespace SoapPeer {

inline const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kHeaderNs = QStringLiteral("Tessaline.MTOM.Documentation");

// One child of a structured body parameter.
struct TParamItem {
    QString Name;  // local name
    QString Type;  // xsi:type as written
    QString Text;
    bool Nil = false;
};

struct TRequest {
    QString Path;
    int LocalPort = 0;  // the listener the request came to
    QString Interface;  // from the SOAP action
    QString Operation;
    QList<QPair<QString, QString>> Header;  // direct children of Header, in order
    QMap<QString, QString> Params;          // children of the body wrapper
    QMap<QString, QList<TParamItem>> ParamItems;  // children of structured parameters
    QSet<QString> NilParams;                      // parameters sent as xsi:nil
    QByteArray Bytes;                       // the decoded P_ObjectFileSOAP
    bool HasBytes = false;
    // The operation's script, as the handler may need it (a scripted refusal
    // is still logged by a service that records its outcomes).
    QString ScriptMode;
    int ScriptCode = 0;
    QString ScriptText;

    // A member of a structured parameter.
    QString Item(const QString& param, const QString& name) const {
        for (const TParamItem& i : ParamItems.value(param))
            if (i.Name == name) return i.Text;
        return {};
    }
    QString H(const QString& name) const {
        for (const auto& p : Header)
            if (p.first == name) return p.second;
        return {};
    }
};

// What an operation answers.
struct TAnswer {
    enum Kind { Status, Integer, Bytes, Custom } kind = Status;
    int Code = 0;
    QString Text;
    QByteArray Data;
    bool NilBytes = false;
    // The answer's body element; empty: <operation>Response.
    QString Element;
    // Custom: writes the content of the <operation>Response element itself
    // (result and sibling elements), given the answer and the scripted mode.
    std::function<void(QXmlStreamWriter&, const TAnswer&, const QString& mode)> Write;
};

struct TScript {
    QString Mode = QStringLiteral("success");
    int Code = 0;
    QString Text;
    int DelayMs = 0;
};

struct TService {
    QString TargetNamespace;
    QString DataContractNamespace;  // of the result members
    QStringList Interfaces;         // accepted in the SOAP action
    QStringList Paths;              // accepted request paths
    // Allowed header layouts per operation (each a list of element names);
    // an operation absent from the map is unknown. An empty list of layouts
    // means no header is expected.
    QMap<QString, QList<QStringList>> Operations;
    QStringList BytesOperations;  // operations that take P_ObjectFileSOAP
    // Message-contract operations: the body element (the message) each
    // takes instead of the operation's wrapper.
    QMap<QString, QString> MessageElements;
    QStringList BodyParams;       // every body parameter any operation takes; others are refused (empty: not checked)
    QString ActionPrefix;         // text before "<interface>/<operation>"
};

class TSoapPeerServer {
public:
    using THandler = std::function<TAnswer(const TRequest&)>;
    TSoapPeerServer(TService service, THandler handler);

    // Installs the routes on a server (several servers may share one peer).
    void Mount(httplib::Server& server);

private:
    void HandleSoap(const httplib::Request& req, httplib::Response& res);
    void HandleAdmin(const httplib::Request& req, httplib::Response& res);
    std::optional<QString> Parse(const httplib::Request& req, TRequest& out) const;
    void Record(const TRequest& r, const QString& error, const QByteArray& body);

    TService FService;
    THandler FHandler;
    QMutex FLock;
    QMap<QString, TScript> FScripts;
    QList<QJsonObject> FRecords;
};

// Writes the answer envelope for one operation.
QByteArray AnswerEnvelope(const TService& service, const QString& op, const TAnswer& a, const TScript& script);
QByteArray FaultEnvelope(const QString& text);

// Command line: --port N (0: a free port), --db FILE, ...; the value of an
// option or fallback.
QString Arg(const QStringList& args, const QString& name, const QString& fallback = QString());
// Binds and prints "PORT <n>" on stdout (flushed); exits the process when the
// port cannot be bound.
int BindAndAnnounce(httplib::Server& server, int port);
// With --exit-on-stdin-eof the process ends when its standard input closes
// (the test fixture's pipe), so no peer outlives its test.
void WatchStdin(const QStringList& args);
// The value of an option the peer cannot run without; prints the usage line
// on stderr and ends the process (code 1) when it is missing.
QString RequiredArg(const QStringList& args, const QString& name, const char* usage);
// Serves the peer on one server per port option (value 0 or missing: a free
// port), each bound and announced in the order given, and watches stdin;
// returns 0 once the first server stops, the others stopped with it.
int Serve(TSoapPeerServer& peer, const QStringList& args, const QStringList& portOptions = {QStringLiteral("--port")});

}  // namespace SoapPeer
