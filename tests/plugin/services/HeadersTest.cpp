// Every header class writes every field, in its fixed order, with its own
// element names, as direct children of the SOAP Header, each in the header
// namespace; numbers in their locale-free forms.
#include "services/ServiceContracts.h"
#include "services/SoapHeaders.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace MTOMClientLibrary;
using namespace IntegrationClientLibrary;

namespace {
// The header's elements as NAME=text, checking that each is a direct child
// of Header in the header namespace.
QStringList Written(const TSOAPHeader& h) {
    QByteArray xml;
    Soap::TSoapRequestWriter w(xml);
    // The header blocks must be written between the start of the envelope and the start of the
    // body. The body operation is only there to complete the document.
    w.BeginEnvelope();
    Soap::TSoapHeaderWriter hw(w);
    h.ObjectToSOAP(hw);
    w.BeginBody(QStringLiteral("Op"), QStringLiteral("urn:t"));
    w.End();
    QXmlStreamReader r(xml);
    QStringList out;
    int depth = 0;
    bool inHeader = false;
    // atEnd() also turns true on a parse error, so malformed XML ends the loop early with a
    // partial list; the hasError() check after the loop is what reports it.
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            // Envelope is at depth 1, Header at 2 and the fields at 3. The body's operation
            // element is also at depth 3, so depth alone is not enough and the flag keeps it out
            // of the list.
            if (depth == 2 && r.name() == QLatin1String("Header")) inHeader = true;
            else if (inHeader && depth == 3) {
                EXPECT_EQ(r.namespaceUri(), QLatin1String("Tessaline.MTOM.Documentation")) << r.name().toString().toStdString();
                const QString name = r.name().toString();
                // An element nested inside a field raises a reader error here instead of being
                // merged into the text.
                out << name + QLatin1Char('=') + r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                // readElementText() has already consumed the field's end tag, so the loop will not
                // see it and the depth has to be lowered by hand.
                --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // Tested before the decrement, because the end tag of Header arrives while depth is
            // still 2.
            if (depth == 2) inHeader = false;
            --depth;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// One expected element; its place in the list is its expected place in the XML.
struct Field {
    const char* name;
    // Only 's' changes the outcome: an unfilled string is expected as empty text, while 'i' and
    // 'f' are both expected as 0.
    char kind;  // i integer, f float, s string
    const char* text;  // what the filled header writes
};

// One header class under test. make builds it filled or with its defaults, and cls only labels
// failure messages.
struct HeaderCase {
    const char* cls;
    std::function<std::unique_ptr<TSOAPHeader>(bool fill)> make;
    std::vector<Field> fields;
};

// T is named explicitly by the caller, so the captureless generic lambdas convert to a plain
// function pointer taking that class. With fill false the callback is skipped and the object keeps
// its default values.
template <class T>
std::unique_ptr<TSOAPHeader> Make(bool fill, void (*f)(T&)) {
    auto h = std::make_unique<T>();
    if (fill) f(*h);
    return h;
}

// Built once, on the first call, and shared by reference. Integer members of a row get differing
// values, so two swapped elements cannot pass unnoticed. Each filler assigns in any convenient
// order; the field list alone states the order expected in the XML.
const std::vector<HeaderCase>& Cases() {
    static const std::vector<HeaderCase> cases = {
        {"T_KEY_HEADER_ATACHMENT",
         [](bool f) { return Make<T_KEY_HEADER_ATACHMENT>(f, [](auto& h) { h.EMPRESA = 11; h.GUID = "g-1"; }); },
         {{"EMPRESA", 'i', "11"}, {"GUID", 's', "g-1"}}},
        {"T_KEY_DETAIL_ATACHMENT",
         [](bool f) { return Make<T_KEY_DETAIL_ATACHMENT>(f, [](auto& h) { h.EMPRESA = 1; h.KEY = 22; h.CURRENT = 333; }); },
         {{"EMPRESA", 'i', "1"}, {"KEY", 'i', "22"}, {"CURRENT", 'i', "333"}}},
        {"T_KEY_ATACHINFO",
         [](bool f) {
             // The member ARCHIVO is expected under the element name FILE, and TABLA comes before
             // PROGRAMA although it is assigned after it.
             return Make<T_KEY_ATACHINFO>(f, [](auto& h) {
                 h.EMPRESA = 3; h.PROGRAMA = "KVestrel"; h.TABLA = "BI_EMPLE"; h.LLAVE = "1_1001";
                 h.ARCHIVO = "a.pdf"; h.GUID = "G-7"; h.TIPO = 9;
             });
         },
         {{"EMPRESA", 'i', "3"}, {"TABLA", 's', "BI_EMPLE"}, {"PROGRAMA", 's', "KVestrel"}, {"LLAVE", 's', "1_1001"},
          {"FILE", 's', "a.pdf"}, {"TIPO", 'i', "9"}, {"GUID", 's', "G-7"}}},
        {"T_KEY_HEADER",
         [](bool f) {
             // The namespace is spelled out because two namespaces are imported above, which makes
             // the choice of class explicit.
             return Make<MTOMClientLibrary::T_KEY_HEADER>(f, [](auto& h) {
                 h.EMPRESA = 1; h.EMPLEADO = 2; h.REGISTRO = 3; h.PROGRAMA = "P"; h.TIPOLOGIA = 5; h.PID = 6;
                 h.USUARIO = "u"; h.PASSWORD = "p";
             });
         },
         {{"EMPRESA", 'i', "1"}, {"EMPLEADO", 'i', "2"}, {"REGISTRO", 'i', "3"}, {"PROGRAMA", 's', "P"},
          {"TIPOLOGIA", 'i', "5"}, {"PID", 'i', "6"}, {"USUARIO", 's', "u"}, {"PASSWORD", 's', "p"}}},
        {"T_KEY_DocuWare",
         [](bool f) {
             return Make<T_KEY_DocuWare>(f, [](auto& h) {
                 // Documento is a double with 15 significant digits. A default six-digit format
                 // would give 1.23457e+14, so the expected text pins the plain, complete number.
                 h.Empresa = 4; h.Documento = 123456789012345.0; h.Usuario = "ADMIN"; h.Flujo = 8; h.GUID = "dg";
                 h.Nombre = "n.pdf"; h.Tipo = 12;
             });
         },
         {{"EMPRESA", 'i', "4"}, {"USUARIO", 's', "ADMIN"}, {"DOCUMENTO", 'f', "123456789012345"}, {"GUID", 's', "dg"},
          {"FLUJO", 'i', "8"}, {"NOMBRE", 's', "n.pdf"}, {"TIPO", 'i', "12"}}},
        {"T_KEY_ORFEO",
         [](bool f) {
             return Make<T_KEY_ORFEO>(f, [](auto& h) {
                 // Element names differ from member names here: Identificacion goes out as
                 // DOCUMENTO, FileName as NOMBRE, and Nombre as ENOMBRE.
                 h.Empresa = 1; h.Identificacion = 1001; h.Usuario = "U"; h.Flujo = 2; h.GUID = "OG"; h.FileName = "f.pdf";
                 h.Tipo = 3; h.Serie = 4; h.SubSerie = 5; h.Dependencia = 6; h.Continente = 7; h.Pais = 8;
                 // Medio is set to 99 but has no entry in the expected list, so an element written
                 // for it would make the comparison fail.
                 h.Departamento = 9; h.Municipio = 10; h.Medio = 99; h.TipoRadicado = 11; h.Nombre = "Ana";
                 h.Direccion = "Calle 1"; h.Telefono = "555"; h.Mail = "a@b.c"; h.Apellido = "Paz"; h.Asunto = "As";
                 // 20240000101 is beyond the 32-bit range and must still appear digit for digit.
                 h.Responsable = 2002; h.Radicado = 20240000101.0; h.Cuenta = "C-1";
             });
         },
         {{"EMPRESA", 'i', "1"},      {"USUARIO", 's', "U"},        {"DOCUMENTO", 'f', "1001"},   {"GUID", 's', "OG"},
          {"FLUJO", 'i', "2"},        {"NOMBRE", 's', "f.pdf"},     {"TIPO", 'i', "3"},           {"DEPENDENCIA", 'i', "6"},
          {"SERIE", 'i', "4"},        {"SUBSERIE", 'i', "5"},       {"CONTINENTE", 'i', "7"},     {"PAIS", 'i', "8"},
          {"DEPARTAMENTO", 'i', "9"}, {"MUNICIPIO", 'i', "10"},     {"DIRECCION", 's', "Calle 1"}, {"TELEFONO", 's', "555"},
          {"MAIL", 's', "a@b.c"},     {"APELLIDO", 's', "Paz"},     {"TIPORADICADO", 'i', "11"},  {"ENOMBRE", 's', "Ana"},
          {"ASUNTO", 's', "As"},      {"RESPONSABLE", 'f', "2002"}, {"RADICADO", 'f', "20240000101"}, {"CUENTA", 's', "C-1"}}},
        {"T_KEY_SEARCH_ORFEO",
         [](bool f) { return Make<T_KEY_SEARCH_ORFEO>(f, [](auto& h) { h.Radicado = 777; h.Expediente = "E"; h.Identificador = "I"; }); },
         {{"RADICADO", 'f', "777"}, {"EXPEDIENTE", 's', "E"}, {"IDENTIFICADOR", 's', "I"}}},
        {"T_ORFEO_SERIAL",
         [](bool f) {
             return Make<T_ORFEO_SERIAL>(f, [](auto& h) {
                 h.Empresa = 1; h.Usuario = "U"; h.Identificacion = 55; h.Tipo = 2; h.FileName = "x.pdf"; h.Guid = "SG";
                 // Radicado is text in this class, unlike the numeric one in the two rows before
                 // it, so the unfilled header is expected to give an empty element and not 0.
                 h.Flujo = 3; h.Radicado = "20240000101"; h.Expediente = "EX"; h.Asunto = "AS";
             });
         },
         {{"RADICADO", 's', "20240000101"}, {"EXPEDIENTE", 's', "EX"}, {"IDENTIFICACION", 'f', "55"}, {"USUARIO", 's', "U"},
          {"EMPRESA", 'i', "1"}, {"TIPO", 'i', "2"}, {"FLUJO", 'i', "3"}, {"GUID", 's', "SG"}, {"NOMBRE", 's', "x.pdf"},
          {"ASUNTO", 's', "AS"}}},
        {"T_SEARCH_SERIAL_ORFEO",
         [](bool f) {
             return Make<T_SEARCH_SERIAL_ORFEO>(f, [](auto& h) {
                 // Fin is written as FINAL, and the two dates are passed through as plain text.
                 h.Inicio = "01/01/2024"; h.Fin = "31/12/2024"; h.Dependencia = 3; h.Tipo = 4; h.TipoRadicado = 5; h.Serie = 6; h.SubSerie = 7;
             });
         },
         {{"TIPORADICADO", 'i', "5"}, {"TIPO", 'i', "4"}, {"INICIO", 's', "01/01/2024"}, {"FINAL", 's', "31/12/2024"},
          {"DEPENDENCIA", 'i', "3"}, {"SUBSERIE", 'i', "7"}, {"SERIE", 'i', "6"}}},
        {"T_KEY_SADDA",
         [](bool f) {
             return Make<T_KEY_SADDA>(f, [](auto& h) {
                 h.Empresa = 1; h.Identificacion = 1001; h.Usuario = "U"; h.Flujo = 2; h.GUID = "SG"; h.FileName = "s.pdf";
                 // APELLIDO is expected before ENOMBRE, and DEPARTAMENTO before SERIE, whatever
                 // the order of assignment.
                 h.Tipo = 3; h.Serie = 4; h.SubSerie = 5; h.Departamento = 6; h.Nombre = "Ana"; h.Apellido = "Paz"; h.Vencimiento = "2030-01-01";
             });
         },
         {{"EMPRESA", 'i', "1"}, {"USUARIO", 's', "U"}, {"DOCUMENTO", 'f', "1001"}, {"GUID", 's', "SG"}, {"FLUJO", 'i', "2"},
          {"NOMBRE", 's', "s.pdf"}, {"TIPO", 'i', "3"}, {"DEPARTAMENTO", 'i', "6"}, {"SERIE", 'i', "4"}, {"SUBSERIE", 'i', "5"},
          {"APELLIDO", 's', "Paz"}, {"ENOMBRE", 's', "Ana"}, {"VENCIMIENTO", 's', "2030-01-01"}}},
        {"T_KEY_SEARCH_SADDA",
         [](bool f) {
             return Make<T_KEY_SEARCH_SADDA>(f, [](auto& h) { h.Documento = 9; h.FileName = "q.pdf"; h.Serie = 1; h.SubSerie = 2; h.Departamento = 3; });
         },
         {{"DOCUMENTO", 'f', "9"}, {"NOMBRE", 's', "q.pdf"}, {"DEPARTAMENTO", 'i', "3"}, {"SERIE", 'i', "1"}, {"SUBSERIE", 'i', "2"}}},
        {"T_KEY_ENTERONLINE",
         [](bool f) {
             return Make<T_KEY_ENTERONLINE>(f, [](auto& h) {
                 h.Empresa = 1; h.Identificacion = 1001; h.Usuario = "U"; h.Flujo = 2; h.GUID = "EG"; h.FileName = "e.pdf";
                 // Tipo is a string in this class and the integer is IdTipo; they go to the
                 // separate elements TIPO and IDTIPO.
                 h.Tipo = "TX"; h.Codigo = "ING"; h.Container = "CT"; h.Transaction = "TR"; h.IdTipo = 4; h.DocType = 5;
                 h.DocName = "DN"; h.Negocio = "NG"; h.Evento = "EV";
             });
         },
         {{"EMPRESA", 'i', "1"}, {"DOCUMENTO", 'f', "1001"}, {"USUARIO", 's', "U"}, {"FLUJO", 'i', "2"}, {"IDTIPO", 'i', "4"},
          {"TIPO", 's', "TX"}, {"NOMBRE", 's', "e.pdf"}, {"CODIGO", 's', "ING"}, {"GUID", 's', "EG"}, {"TRANSACTION", 's', "TR"},
          {"CONTAINER", 's', "CT"}, {"NEGOCIO", 's', "NG"}, {"EVENTO", 's', "EV"}, {"DOCNAME", 's', "DN"}, {"DOCTYPE", 'i', "5"}}},
    };
    return cases;
}
}  // namespace

TEST(SoapHeaders, TwelveClassesWriteTheirElementsInOrder) {
    // Stops the test if a row is added or dropped without updating the count, since the loop would
    // otherwise just cover a different number of classes.
    ASSERT_EQ(Cases().size(), 12u);
    for (const HeaderCase& c : Cases()) {
        QStringList filled, empty;
        for (const Field& f : c.fields) {
            filled << QString::fromLatin1(f.name) + QLatin1Char('=') + QString::fromUtf8(f.text);
            // Unset members are still written: an unfilled first row must give "EMPRESA=0" and
            // "GUID=", not an empty list.
            empty << QString::fromLatin1(f.name) + (f.kind == 's' ? QStringLiteral("=") : QStringLiteral("=0"));
        }
        // Comparing whole lists catches a missing, extra, renamed or misplaced element as well as
        // a wrong value.
        EXPECT_EQ(Written(*c.make(true)), filled) << c.cls;
        EXPECT_EQ(Written(*c.make(false)), empty) << c.cls << " (unfilled)";
    }
}

TEST(SoapHeaders, TextFormsUnderACommaDecimalLocale) {
    // Qt and the C library keep separate locale settings, so both are switched to one with a
    // decimal comma. If the system lacks es_CO.UTF-8, setlocale() changes nothing and only the Qt
    // setting applies.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    std::setlocale(LC_ALL, "es_CO.UTF-8");
    struct Case {
        double id;
        const char* text;
    } cases[] = {{123456789012345.0, "123456789012345"}, {1e15, "1000000000000000"}, {1001.25, "1001.25"}, {0, "0"}};
    for (const Case& c : cases) {
        T_KEY_DocuWare h;
        h.Documento = c.id;
        // Index 2 is DOCUMENTO, after EMPRESA and USUARIO. EXPECT rather than ASSERT lets a
        // mismatch continue to the restoring lines below.
        EXPECT_EQ(Written(h).at(2), QStringLiteral("DOCUMENTO=") + QString::fromLatin1(c.text)) << c.text;
    }
    // Both settings are process-wide, so later tests would inherit the comma locale without this.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(SoapHeaders, StringsRoundTripEscaped) {
    // A null string must read back as empty, markup characters and a non-ASCII letter must
    // survive, and leading, doubled and trailing spaces must be kept. Unescaped, the third value
    // would become a nested FILE element and make the parse fail.
    for (const QString& s : {QString(), QStringLiteral("&<>\"ñ"), QStringLiteral("<FILE>x</FILE>.pdf"), QStringLiteral("  dos  espacios ")}) {
        T_KEY_ATACHINFO h;
        h.ARCHIVO = s;
        const QStringList w = Written(h);
        // Guards the index below; FILE is the fifth of the seven elements.
        ASSERT_EQ(w.size(), 7) << s.toStdString();
        EXPECT_EQ(w.at(4), QStringLiteral("FILE=") + s);
    }
}

namespace {
// Children of the one element a remotable writes: NAME@namespace=text.
QStringList Members(const std::function<void(Soap::TSoapRequestWriter&)>& write) {
    QByteArray xml;
    Soap::TSoapRequestWriter w(xml);
    w.BeginEnvelope();
    w.BeginBody(QStringLiteral("Op"), QStringLiteral("Tessaline.MTOM.Documentation"));
    write(w);
    w.End();
    QXmlStreamReader r(xml);
    QStringList out;
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        // Envelope, Body, Op and the object's own element take depths 1 to 4, so its members are
        // at 5. The increment sits in the condition and runs for every start tag, whether or not
        // the depth matches.
        if (t == QXmlStreamReader::StartElement && ++depth == 5) {
            const QString name = r.name().toString() + QLatin1Char('@') + r.namespaceUri().toString();
            out << name + QLatin1Char('=') + r.readElementText();
            // The member's end tag was consumed with its text, so it is counted here.
            --depth;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    EXPECT_FALSE(r.hasError());
    return out;
}
// Holds the part between name and text, from '@' to '=', so an expected entry is name + kDc +
// text. It differs from the namespace of Op, so a member that merely inherited that one would not
// match.
const QString kDc = QStringLiteral("@http://schemas.datacontract.org/2004/07/MTOMServiceManager=");
}  // namespace

TEST(StoreMessages, OnlySpecifiedMembersAreWritten) {
    SMTOMServiceManager::T_SALIDA2 salida;
    EXPECT_EQ(salida.CODIGO_SALIDA(), 0);
    EXPECT_TRUE(salida.DESCRIPCION_SALIDA().isEmpty());
    // The getters return 0 and empty text for members never set, yet none of them may be written.
    EXPECT_TRUE(Members([&](auto& w) { salida.ToSOAP(w, QStringLiteral("InfoMessage"), SMTOMServiceManager::kDataContractNamespace); }).isEmpty());
    // Setting the default value still counts as specified: the decision depends on the setter
    // having been called, not on the value.
    salida.SetCODIGO_SALIDA(0);
    EXPECT_EQ(Members([&](auto& w) { salida.ToSOAP(w, QStringLiteral("InfoMessage"), SMTOMServiceManager::kDataContractNamespace); }),
              QStringList{"CODIGO_SALIDA" + kDc + "0"});

    SMTOMServiceManager::T_FILE_DATABASE2 file;
    file.SetFILE_(QStringLiteral("<a>.pdf"));
    file.SetTipo(3);
    // The extra parentheses around the expected list keep the macro from splitting its arguments
    // at the comma inside the braces.
    EXPECT_EQ(Members([&](auto& w) { file.ToSOAP(w, QStringLiteral("InfoFile")); }),
              (QStringList{"FILE" + kDc + "<a>.pdf", "Tipo" + kDc + "3"}));

    SMTOMServiceManager::T_INFO_FILE2 info;
    // The value needs more than 32 bits, so a narrowing on the way to the text would show.
    info.SetIDENTIFICACION_EMPLEADO(98765432101234LL);
    // A null string that was set explicitly gives an empty USUARIO element, whereas an unset
    // member gives none.
    info.SetUSUARIO(QString());
    EXPECT_EQ(Members([&](auto& w) { info.ToSOAP(w, QStringLiteral("InfoFile")); }),
              (QStringList{"IDENTIFICACION_EMPLEADO" + kDc + "98765432101234", "USUARIO" + kDc}));
    EXPECT_EQ(SMTOMServiceManager::T_OPTIONSText(SMTOMServiceManager::T_OPTIONS::SaveToService), QStringLiteral("SaveToService"));
}
