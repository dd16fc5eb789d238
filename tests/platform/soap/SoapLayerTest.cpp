// The SOAP layer on its own: base64, the locale-free number forms, the
// envelope writer and the answer reader.
#include "soap/Base64.h"
#include "soap/SoapEnvelope.h"
#include "soap/SoapErrors.h"
#include "soap/SoapText.h"
#include "soap/SoapTransport.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <clocale>
#include <gtest/gtest.h>

using namespace Soap;

TEST(Base64, RoundTripsEverySizeAroundTheGroupBoundaries) {
    // Every size up to a few wide encoder steps (24 bytes each, the last 28
    // bytes left to the narrow one), then larger ones.
    std::vector<int> sizes;
    // Sizes 0 to 80 meet each remainder of the 3-byte group, and so each padding length, many
    // times over. 65539 is 65536 + 3, one group past a power of two.
    for (int n = 0; n <= 80; ++n) sizes.push_back(n);
    for (int n : {255, 256, 1000, 4099, 65539}) sizes.push_back(n);
    for (int n : sizes) {
        QByteArray bytes(n, Qt::Uninitialized);
        // The content differs from run to run; the size printed on failure tells which length
        // broke.
        for (int i = 0; i < n; ++i) bytes[i] = char(QRandomGenerator::global()->bounded(256));
        const QByteArray text = Base64Encode(bytes);
        // Qt's own encoder is the reference, so an error shared by our encoder and decoder cannot
        // cancel itself out.
        EXPECT_EQ(text, bytes.toBase64()) << n;
        QByteArray back;
        ASSERT_TRUE(Base64Decode(text.constData(), text.size(), back)) << n;
        EXPECT_EQ(back, bytes) << n;
        // The overload for QString must agree with the one for raw characters.
        ASSERT_TRUE(Base64Decode(QString::fromLatin1(text), back)) << n;
        EXPECT_EQ(back, bytes) << n;
    }
}

TEST(Base64, DecoderSkipsXmlWhiteSpaceAndRefusesEverythingElse) {
    // `bytes` counts only when `ok` is true. White space is dropped before groups are formed:
    // "SGVs", a line break and "bG8=" make two whole groups. Text that is empty or blank is valid
    // and gives no bytes.
    struct Case {
        const char* text;
        bool ok;
        QByteArray bytes;
    } cases[] = {
        {"SGVs\r\n bG8=", true, "Hello"},
        {"", true, ""},
        {"  \n", true, ""},
        {"SGVsbG8", false, {}},     // not a multiple of four
        {"SGVs*G8=", false, {}},    // not in the alphabet
        {"SG=sbG8=", false, {}},    // data after padding
        {"SGVsbG8=QQ==", false, {}}, // a group after the padded one
        {"S===", false, {}},        // too much padding
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the decoder replaces the old content, also when it fails:
        // the output must then be empty and not hold a partly decoded result.
        QByteArray out("junk");
        EXPECT_EQ(Base64Decode(c.text, qsizetype(strlen(c.text)), out), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(out, c.bytes) << c.text;
        else EXPECT_TRUE(out.isEmpty()) << c.text;
    }
}

TEST(SoapText, NumbersAreLocaleFree) {
    // A default-constructed QLocale takes the current default, which is put back at the end.
    const QLocale saved;
    // German writes a comma as the decimal sign. Qt and the C library keep separate locales, so
    // both are switched. If the system lacks de_DE, setlocale changes nothing and only the Qt side
    // is tested.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Whole numbers appear without a decimal part, and 1e15 is still written out in digits. 1e300
    // uses an exponent.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1000000000000000"},
        {-42, "-42"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), QString::fromLatin1(c.text)) << c.text;
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(IntText(-2147483647 - 1), QStringLiteral("-2147483648"));
    // Both locales apply to the whole process and would affect later tests.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(SoapText, XmlCharacterCheck) {
    EXPECT_TRUE(IsValidXmlText(u"a\tb\nc\r&<>\"ñ€"));
    EXPECT_TRUE(IsValidXmlText(QString::fromUtf8("\xF0\x9F\x98\x80")));  // a paired surrogate
    // XML 1.0 forbids most control characters and U+FFFE, even in escaped form, so such text
    // cannot be sent at all. The last two cases are surrogates without a partner: a high one alone
    // and a low one followed by a letter.
    EXPECT_FALSE(IsValidXmlText(QString(QChar(0x01))));
    EXPECT_FALSE(IsValidXmlText(QString(QChar(0xFFFE))));
    EXPECT_FALSE(IsValidXmlText(QString(QChar(0xD800))));
    EXPECT_FALSE(IsValidXmlText(QString(QChar(0xDC00)) + QLatin1Char('a')));
}

namespace {
// Builds one full request in the order the envelope needs: header elements, then the body with its
// operation, then End. The writer fills `out`, which is complete only after End.
QByteArray SampleRequest(const QString& headerText, const QByteArray& bytes) {
    QByteArray out;
    TSoapRequestWriter w(out);
    w.BeginEnvelope();
    w.AddHeaderElement(QStringLiteral("FILE"), headerText, QStringLiteral("Tessaline.MTOM.Documentation"));
    w.AddHeaderElement(QStringLiteral("TIPO"), QStringLiteral("3"), QStringLiteral("Tessaline.MTOM.Documentation"));
    w.BeginBody(QStringLiteral("LoadInIntegrationServer"), QStringLiteral("Tessaline.HTTPRIO.Documentation"));
    w.AddBytes(QStringLiteral("P_ObjectFileSOAP"), bytes);
    w.End();
    return out;
}
}  // namespace

TEST(SoapWriter, HeaderElementsAreDirectChildrenAndMarkupStaysText) {
    const QString name = QStringLiteral("<b>informe</b> & \"copia\" ñ.pdf");
    // The literal is split because a, b and c are hex digits and would be read as part of \xFF.
    // The length 6 is given because the data starts with a zero byte.
    const QByteArray bytes("\x00\x01\xFF" "abc", 6);
    const QByteArray xml = SampleRequest(name, bytes);

    QXmlStreamReader r(xml);
    // Names of the elements open at this point. Two entries ending in Header mean that the next
    // start tag is a direct child of Envelope/Header.
    QStringList path;
    QStringList headerChildren;
    QString fileText;
    QString base64;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (path.size() == 2 && path.last() == QLatin1String("Header")) {
                headerChildren << r.name().toString() + QLatin1Char('@') + r.namespaceUri().toString();
                // Both calls read past the child's end tag. The child was not added to `path`, so
                // the loop goes on without removing anything.
                if (r.name() == QLatin1String("FILE")) fileText = r.readElementText();
                else r.skipCurrentElement();
                continue;
            }
            path << r.name().toString();
            if (r.name() == QLatin1String("P_ObjectFileSOAP")) {
                EXPECT_EQ(r.namespaceUri(), QLatin1String("Tessaline.HTTPRIO.Documentation"));
                base64 = r.readElementText();
                // readElementText has consumed the end tag, so the branch for end elements will
                // not see it and the name is removed here.
                path.removeLast();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    // atEnd also becomes true on a parse error, so without this check a broken document would look
    // like a finished one.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(headerChildren, (QStringList{"FILE@Tessaline.MTOM.Documentation", "TIPO@Tessaline.MTOM.Documentation"}));
    EXPECT_EQ(fileText, name);
    // Decoded by Qt, not by our decoder, to keep the check independent of it.
    EXPECT_EQ(QByteArray::fromBase64(base64.toLatin1()), bytes);
}

// Header values can be confidential and error texts may be logged or shown, so the message must
// not repeat the value. "secreto" stands before the forbidden character to make a leak visible.
TEST(SoapWriter, ForbiddenCharacterFailsTheCallWithoutShowingTheValue) {
    try {
        SampleRequest(QStringLiteral("secreto") + QChar(0x02), QByteArray());
        FAIL() << "no error";
    } catch (const ESOAPHTTPException& e) {
        EXPECT_FALSE(e.Message().contains(QLatin1String("secreto")));
    }
}

namespace {
const char* kEnv = "http://schemas.xmlsoap.org/soap/envelope/";

// Puts a body into a SOAP 1.1 envelope. The body is added after arg() has run, so a percent sign
// in it is not taken for a placeholder.
QByteArray Wrap(const QString& body) {
    return (QStringLiteral("<s:Envelope xmlns:s=\"%1\"><s:Body>").arg(QLatin1String(kEnv)) + body +
            QStringLiteral("</s:Body></s:Envelope>"))
        .toUtf8();
}
}  // namespace

// Each answer variant either reads (and yields the result's text or the
// text of a member) or fails with the expected kind of error.
TEST(SoapReader, AnswerVariants) {
    // Fault means that the service answered with a SOAP fault, raised as ERemotableException.
    // LayerError means that no usable answer was found, raised as ESOAPHTTPException.
    enum Expect { Reads, Fault, LayerError };
    struct Case {
        const char* what;
        long status;
        const char* type;
        QByteArray body;
        Expect expect;
        const char* text;  // the Result's text, a member's text, or a part of the message
    };
    // Uses its own prefixes and puts the description before the code, so reading must go by
    // element name and not by prefix or position.
    const QString ok = QStringLiteral(
        "<x:OpResponse xmlns:x=\"urn:t\"><x:OpResult xmlns:a=\"urn:dc\"><a:DESCRIPCION_SALIDA>bien</a:DESCRIPCION_SALIDA>"
        "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA></x:OpResult></x:OpResponse>");
    // The status alone does not decide: a 500 with a SOAP fault is a Fault, while a 500 with HTML
    // is a LayerError. A 200 with HTML is refused as not being XML. The response element must
    // carry the operation's name plus "Response", here OpResponse.
    const Case cases[] = {
        {"other prefixes, members reversed", 200, "text/xml; charset=utf-8", Wrap(ok), Reads, "bien"},
        {"default namespace", 200, "text/xml", Wrap("<OpResponse xmlns=\"urn:t\"><OpResult>7</OpResult></OpResponse>"), Reads, "7"},
        {"fault", 500, "text/xml; charset=utf-8",
         Wrap("<s:Fault><faultcode>s:Server</faultcode><faultstring>No existe el archivo</faultstring></s:Fault>"), Fault,
         "No existe el archivo"},
        {"500 with html", 500, "text/html", "<html>error</html>", LayerError, "500"},
        {"404 html", 404, "text/html", "<html>404</html>", LayerError, "404"},
        {"200 html", 200, "text/html", "<html><body>hola</body></html>", LayerError, "not XML"},
        {"malformed", 200, "text/xml", "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><OpResponse>",
         LayerError, "Unreadable"},
        {"doctype", 200, "text/xml",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"1\">]><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<s:Body><OpResponse><OpResult>&e;</OpResult></OpResponse></s:Body></s:Envelope>",
         LayerError, "document type"},
        {"SOAP 1.2 envelope", 200, "text/xml",
         "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><OpResponse/></e:Body></e:Envelope>", LayerError,
         "envelope"},
        {"other operation's response", 200, "text/xml", Wrap("<OtherResponse/>"), LayerError, "OpResponse"},
        {"empty body", 200, "text/xml", Wrap(QString()), LayerError, "empty"},
    };
    for (const Case& c : cases) {
        THttpAnswer a{c.status, c.type, c.body};
        try {
            const TSoapNode n = ReadSoapResponse(a, QStringLiteral("Op"));
            // Reaching this line means that nothing was thrown, so a row that expects an error
            // fails here.
            ASSERT_EQ(c.expect, Reads) << c.what;
            const TSoapNode* result = n.Child(u"OpResult");
            ASSERT_NE(result, nullptr) << c.what;
            const TSoapNode* text = result->Child(u"DESCRIPCION_SALIDA");
            // A structured result is checked through its member, a simple one such as "7" through
            // its own text.
            EXPECT_EQ(text ? text->Text : result->Text, QString::fromUtf8(c.text)) << c.what;
        } catch (const ERemotableException& e) {
            EXPECT_EQ(c.expect, Fault) << c.what;
            // The fault text must arrive unchanged, while layer errors only have to contain the
            // given part.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.text)) << c.what;
        } catch (const ESOAPHTTPException& e) {
            EXPECT_EQ(c.expect, LayerError) << c.what << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.text))) << c.what << ": " << e.what();
        }
    }
}

TEST(SoapReader, NilAndTypeAttributesInAnyPrefix) {
    // The schema-instance namespace is bound to q instead of the usual xsi, so the attributes must
    // be found by namespace. Of the type value "xs:int" only the part after the colon is kept.
    const QByteArray body = Wrap(
        "<OpResponse xmlns=\"urn:t\" xmlns:q=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<OpResult q:nil=\"true\"/><Other q:type=\"xs:int\">5</Other></OpResponse>");
    const TSoapNode n = ReadSoapResponse({200, "text/xml", body}, QStringLiteral("Op"));
    ASSERT_NE(n.Child(u"OpResult"), nullptr);
    EXPECT_TRUE(n.Child(u"OpResult")->Nil);
    EXPECT_EQ(n.Child(u"Other")->Type, QStringLiteral("int"));
    EXPECT_FALSE(n.Child(u"Other")->Nil);
}

// The nesting of 5000 levels must end in an ordinary ESOAPHTTPException that callers can handle,
// not in an exhausted stack.
TEST(SoapReader, DeepNestingIsRefusedNotRecursedForever) {
    QByteArray deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    THttpAnswer a{200, "text/xml", Wrap(QString::fromLatin1(deep))};
    EXPECT_THROW(ReadSoapResponse(a, QStringLiteral("Op")), ESOAPHTTPException);
}

TEST(SoapTransport, LoopbackDetection) {
    for (const char* h : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.1", "::1", "[::1]"}) EXPECT_TRUE(IsLoopbackHost(QString::fromLatin1(h))) << h;
    for (const char* h : {"10.0.0.1", "example.com", "128.0.0.1"}) EXPECT_FALSE(IsLoopbackHost(QString::fromLatin1(h))) << h;
}

// Other schemes and text that is no URL must raise the same exception type as other transport
// errors, so callers need a single handler.
TEST(SoapTransport, RefusesAddressesThatAreNotHttp) {
    for (const char* u : {"file:///etc/passwd", "ftp://localhost/x", "gopher://x", "not a url"})
        EXPECT_THROW(HttpPost(QString::fromLatin1(u), QStringLiteral("a"), QByteArray("x")), ESOAPHTTPException) << u;
}

TEST(SoapTransport, SettingsAreFinite) {
    // Compared only with zero, so the limits can be tuned without changing the test.
    const TSoapTransportSettings& s = SoapTransportSettings();
    EXPECT_GT(s.ConnectTimeoutSeconds, 0);
    EXPECT_GT(s.LowSpeedLimitBytes, 0);
    EXPECT_GT(s.LowSpeedTimeSeconds, 0);
}
