#pragma once
// A forgiving JSON reader for the language dictionary: besides strict JSON
// it accepts a byte-order mark, // and /* */ comments, trailing commas,
// single-quoted strings, unquoted member names and the words true, false and
// null in any letter case. Scalars keep their text, so a number or a Boolean
// can be read as the text it was written with. Nesting is bounded.
#include <QString>
#include <optional>
#include <vector>

namespace LenientJson {

constexpr int kMaxAnidamiento = 64;

struct TNodo {
    enum Tipo { Nulo, Logico, Numero, Texto, Arreglo, Objeto };
    Tipo tipo = Nulo;
    QString texto;  // a string's value, or the number or word as written
    std::vector<QString> nombres;  // objects: the member names, in file order
    std::vector<TNodo> valores;    // objects: the member values, beside their names
    std::vector<TNodo> elementos;  // arrays

    // The member of that name; with duplicates the last one. Null when absent
    // or when this is not an object.
    const TNodo* Miembro(const QString& nombre) const;
    // The value as text: a string's value, a number or Boolean as written,
    // empty for null, and objects and arrays as compact JSON.
    QString ComoTexto() const;
};

// The document, or nullopt when the text is not readable even leniently
// (`error` then says where).
std::optional<TNodo> Leer(const QString& texto, QString* error = nullptr);

}  // namespace LenientJson
