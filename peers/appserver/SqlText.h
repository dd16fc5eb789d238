#pragma once
// Reading SQL text the way the suite writes it: named parameters ":NAME",
// string literals, quoted identifiers and comments.
#include <QString>
#include <QStringList>

// Replaces every parameter reference ":NAME" outside literals, quoted names
// and comments by "?", and lists the names in order of appearance (a name
// used twice is listed twice). "::" is left alone.
QString ToPositional(const QString& sql, QStringList* names);

// The first word of the statement, upper-cased, after blanks, comments and
// opening parentheses.
QString FirstKeyword(const QString& sql);

// True when `rest` holds nothing but blanks, semicolons and comments.
bool OnlyBlanksOrComments(const char* rest);
