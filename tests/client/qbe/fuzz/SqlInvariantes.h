#pragma once
// What every criteria text must keep, whatever was typed or loaded: literals
// closed, parentheses balanced, and outside the literals no statement
// separator, comment opener or double quote.
#include <QString>
#include <cstdlib>

inline void ComprobarCriterios(const QString& sql) {
    bool literal = false;
    int nivel = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            literal = !literal;
            continue;
        }
        if (literal) continue;
        const QString par = sql.mid(i, 2);
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || par == QLatin1String("--") || par == QLatin1String("/*"))
            std::abort();
        if (c == QLatin1Char('(')) ++nivel;
        if (c == QLatin1Char(')') && --nivel < 0) std::abort();
    }
    if (literal || nivel != 0) std::abort();
}
