// The lenient dictionary reader on its own and behind the language
// component: the forms it accepts, what scalars read as, and garbage.
#include "core/Forms.h"
#include "language/KLngDefi.h"
#include "language/LenientJson.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

using LenientJson::Leer;
using LenientJson::TNodo;

// The "traducido" of the first entry of section "texto", or "<none>".
QString Primera(const QString& texto) {
    auto doc = Leer(texto);
    if (!doc) return "<none>";
    const TNodo* t = doc->Miembro("texto");
    const TNodo* l = t ? t->Miembro("traducciones") : nullptr;
    if (!l || l->elementos.empty()) return "<empty>";
    const TNodo* v = l->elementos[0].Miembro("traducido");
    return v ? v->ComoTexto() : "<missing>";
}

TEST(LenientJson, AcceptsTheLenientForms) {
    // Scalars are compared as text. A number keeps its spelling, so 1.50e3 does not become 1500,
    // while TRUE is lowered to true and null reads as empty. An object comes back in compact form
    // with quoted names, and of two equal members the last one counts.
    const struct {
        const char* name;
        QString texto;
        QString esperado;
    } casos[] = {
        {"strict", R"({"texto":{"traducciones":[{"original":"Nombre","traducido":"Name"}]}})", "Name"},
        {"bom", QString(QChar(0xFEFF)) + R"({"texto":{"traducciones":[{"traducido":"Name"}]}})", "Name"},
        {"line_comment", "// dictionary\n{\"texto\": // section\n {\"traducciones\":[{\"traducido\":\"Name\"}]}}", "Name"},
        {"block_comment", "{/* a */\"texto\":{\"traducciones\":[/* b */{\"traducido\":\"Name\"}]}}", "Name"},
        {"trailing_commas", "{\"texto\":{\"traducciones\":[{\"traducido\":\"Name\",},],},}", "Name"},
        {"single_quotes", "{'texto':{'traducciones':[{'traducido':'Say \"hi\"'}]}}", "Say \"hi\""},
        {"single_quote_escape", R"({'texto':{'traducciones':[{'traducido':'It\'s'}]}})", "It's"},
        {"unquoted_names", "{texto:{traducciones:[{traducido:\"Name\"}]}}", "Name"},
        {"escapes", R"({"texto":{"traducciones":[{"traducido":"A\u00f1o\t\"x\"\\"}]}})", "Año\t\"x\"\\"},
        {"number_as_text", "{\"texto\":{\"traducciones\":[{\"traducido\":1.50e3}]}}", "1.50e3"},
        {"bool_as_text", "{\"texto\":{\"traducciones\":[{\"traducido\":TRUE}]}}", "true"},
        {"null_as_empty", "{\"texto\":{\"traducciones\":[{\"traducido\":null}]}}", ""},
        {"object_as_json", "{\"texto\":{\"traducciones\":[{\"traducido\":{a:[1,'x']}}]}}", "{\"a\":[1,\"x\"]}"},
        {"duplicate_member_last", "{\"texto\":{\"traducciones\":[]},\"texto\":{\"traducciones\":[{\"traducido\":\"B\"}]}}",
         "B"},
        {"no_traducciones", "{\"texto\":{\"otras\":[]}}", "<empty>"},
    };
    for (const auto& c : casos) EXPECT_EQ(Primera(c.texto), c.esperado) << c.name;
}

TEST(LenientJson, RefusesGarbage) {
    // Lenient has limits: a comma may trail but not stand for an empty element, a quote must be
    // closed by its own kind, and nothing may follow the document. The last entry is well formed
    // and is refused just for its depth of 100.
    const QString basura[] = {
        "",
        "   ",
        "{",
        "{\"texto\":}",
        "{\"texto\" {}}",
        "{\"a\":1 \"b\":2}",
        "[1,,2]",
        "{\"a\":\"unclosed}",
        "{\"a\":'x\"}",
        "/* open {}",
        "{} trailing",
        "{\"a\":-}",
        "{\"a\":1e}",
        "{\"a\":\"\\u12\"}",
        "{\"a\":undefined}",
        "{:1}",
        QString(100, '[') + QString(100, ']'),
    };
    for (const QString& b : basura) EXPECT_FALSE(Leer(b).has_value()) << b.left(40).toStdString();
    // Nesting up to the bound reads.
    const int n = LenientJson::kMaxAnidamiento;
    // Tested on both sides of the bound: n nested lists are read and n + 1 are refused.
    EXPECT_TRUE(Leer(QString(n, '[') + QString(n, ']')).has_value());
    EXPECT_FALSE(Leer(QString(n + 1, '[') + QString(n + 1, ']')).has_value());
    // The error text is optional; the calls above leave it out.
    QString error;
    EXPECT_FALSE(Leer("{\"a\" 1}", &error));
    EXPECT_FALSE(error.isEmpty());
}

// The widget base holds the text and the component base puts the label among its owner's
// components, where Translate finds it.
class TLabelComp : public QLabel, public TComponent {
public:
    TLabelComp(TComponent* owner, const QString& name, const QString& caption) : QLabel(caption), TComponent(owner, name) {}
};

TEST(LenientJson, TheComponentTranslatesFromALenientDictionary) {
    TForm forma;
    auto* etiqueta = new TLabelComp(&forma, "Label1", " Nombre ");
    auto* numero = new TLabelComp(&forma, "Label2", "2024");
    // Declared after the form, so it is destroyed before its owner.
    TKLngDefi lng(&forma);
    // Mixes the lenient forms in one text: a byte order mark, both kinds of comment, bare names,
    // single quotes, trailing commas and a number as a key.
    lng.SetJsonText(QString(QChar(0xFEFF)) +
                    "// translated by hand\n"
                    "{ texto: { traducciones: [\n"
                    "   { original: 'NOMBRE', traducido: 'Name', },\n"
                    "   { original: 2024, traducido: 'Twenty' },  /* a number as its text */\n"
                    "], }, }");
    lng.Translate(&forma);
    // The label's " Nombre " meets the entry NOMBRE because blanks are trimmed and case is folded
    // on both sides.
    EXPECT_EQ(etiqueta->text(), "Name");
    EXPECT_EQ(numero->text(), "Twenty");

    // Garbage leaves everything as it was.
    TForm otra;
    auto* sin = new TLabelComp(&otra, "Label1", "Nombre");
    TKLngDefi roto(&otra);
    // The comma between the two members is left out, which is not among the accepted forms, so the
    // whole text is refused.
    roto.SetJsonText("{ texto: { traducciones: [ { original: 'Nombre' traducido: 'Name' } ] } }");
    roto.Translate(&otra);
    EXPECT_EQ(sin->text(), "Nombre");
    // A refused text still counts as built, with empty dictionaries.
    EXPECT_TRUE(roto.DiccionariosConstruidos());
    EXPECT_TRUE(roto.TextoPlano().isEmpty());
}

}  // namespace
