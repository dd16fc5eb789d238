/*
 * Scans SQL text character by character without parsing its grammar. The public functions share
 * SkipOpaque, which steps over literals, quoted names and comments so that a colon or word inside
 * them is not taken for syntax. They keep no state between calls.
 */
#include "peers/appserver/SqlText.h"

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Skips a literal, quoted identifier or comment that starts at i; returns the
// index after it, or i when none starts there.
qsizetype SkipOpaque(const QString& s, qsizetype i) {
    const QChar c = s[i];
    auto until = [&](QChar close) {
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == close) {
                // A doubled closing quote stands for one quote inside the text, so scanning goes
                // on: in 'it''s' the skip ends after the last quote, not after it. Brackets have
                // no such doubling. An unterminated literal runs to the end of the text.
                if (close != QLatin1Char(']') && j + 1 < s.size() && s[j + 1] == close) { j += 2; continue; }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) return until(c);
    if (c == QLatin1Char('[')) return until(QLatin1Char(']'));
    if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
        qsizetype j = i + 2;
        while (j < s.size() && s[j] != QLatin1Char('\n')) ++j;
        return j;
    }
    if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return i;
}

}  // namespace

QString ToPositional(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skip = SkipOpaque(sql, i);
        if (skip != i) {
            out += QStringView(sql).mid(i, skip - i);
            i = skip;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) ++j;
            // For "a = :X AND b = :X" the names become X, X and the text "a = ? AND b = ?", so
            // position n in the list belongs to marker n.
            if (names) names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString FirstKeyword(const QString& sql) {
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skip = SkipOpaque(sql, i);
        // SkipOpaque also skips quoted text, but only comments may be passed over here; a
        // statement starting with a quote yields an empty keyword.
        if (skip != i && (sql[i] == QLatin1Char('-') || sql[i] == QLatin1Char('/'))) {
            i = skip;
            continue;
        }
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
            continue;
        }
        break;
    }
    qsizetype j = i;
    while (j < sql.size() && sql[j].isLetter()) ++j;
    return sql.mid(i, j - i).toUpper();
}

// Null counts as blank. A quoted piece counts as content, even an empty one.
bool OnlyBlanksOrComments(const char* rest) {
    if (!rest) return true;
    const QString s = QString::fromUtf8(rest);
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].isSpace() || s[i] == QLatin1Char(';')) { ++i; continue; }
        const qsizetype skip = SkipOpaque(s, i);
        if (skip != i && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/'))) { i = skip; continue; }
        return false;
    }
    return true;
}
