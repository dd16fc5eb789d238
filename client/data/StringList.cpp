/*
 * Holds text as separate lines and joins or splits it on demand. Changes go through Changed, which
 * fires OnChange or, inside an update bracket, leaves one pending event for the outermost
 * EndUpdate.
 */
#include "data/StringList.h"

const QString TStringList::LineBreak = QStringLiteral("\r\n");

void TStringList::Changed() {
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    if (OnChange) OnChange();
}

void TStringList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending) {
        FPending = false;
        Changed();
    }
}

void TStringList::Add(const QString& line) {
    FLines << line;
    Changed();
}

void TStringList::Clear() {
    if (FLines.isEmpty()) return;
    FLines.clear();
    Changed();
}

void TStringList::Assign(const QStringList& lines) {
    FLines = lines;
    Changed();
}

QString TStringList::Text() const {
    QString out;
    for (const auto& l : FLines) out += l + LineBreak;
    return out;
}

void TStringList::SetText(const QString& text) {
    QStringList lines;
    int start = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines << text.mid(start, i - start);
            // CR LF counts as one break: "a\r\n\r\nb" gives "a", "" and "b".
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    // A break at the very end adds no empty line.
    if (start < n) lines << text.mid(start);
    FLines = lines;
    Changed();
}
