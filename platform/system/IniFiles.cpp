/*
 * Holds an ini file in memory as one record per text line, so an edit leaves the other lines as
 * they were. The constructor fills FLines through Reload, and lookups go by index from a section
 * header to a key line below it. Methods that change FLines finish in Save, which writes the whole
 * file again. Reload also notes the encoding, the line end style and the final newline, which Save
 * then uses. Line indexes and Line pointers hold only until FLines next changes.
 */
#include "system/IniFiles.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Takes off one matching pair only, so "'a'" in double quotes gives 'a' with its single quotes.
// The size check keeps a lone quote character, which both starts and ends with itself, from
// passing as a pair.
QString Unquote(const QString& v) {
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) { Reload(); }

// The state is reset before the file is opened, so a file that cannot be read leaves an empty list
// and the defaults for a later Save: UTF-8, "\n" line ends and a final newline.
void TIniFile::Reload() {
    FLines.clear();
    FLatin1 = false;
    FCrLf = false;
    FFinalNewline = true;
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = f.readAll();
    // Removed before decoding, so the Latin-1 fallback cannot turn the mark into three characters
    // ahead of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString text;
    {
        // The whole file goes through in one call. Stateless makes a sequence cut off at the end
        // count as an error instead of being held back for more input.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            // Latin-1 gives each byte one character, so this step cannot fail and toLatin1 can
            // restore the same bytes.
            text = QString::fromLatin1(bytes);
            FLatin1 = true;
        }
    }
    // One CRLF is enough to choose that style for the whole file, since the lines are stored
    // without their ends.
    FCrLf = text.contains(QLatin1String("\r\n"));
    FFinalNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    QStringList raw = text.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and "". The last piece is no line of its own and would
    // come back as an extra blank line on Save.
    if (FFinalNewline && !raw.isEmpty()) raw.removeLast();
    for (QString s : raw) {
        if (s.endsWith(QLatin1Char('\r'))) s.chop(1);
        Line l;
        l.text = s;
        const QString t = s.trimmed();
        // The name ends at the first ']', so "[ Main ] x" gives "Main" while the text keeps the
        // whole line. A line with no ']' goes on to the key test.
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            l.kind = Line::Section;
            l.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c".
            const int eq = t.indexOf(QLatin1Char('='));
            l.kind = Line::Key;
            l.name = t.left(eq).trimmed();
            l.value = t.mid(eq + 1).trimmed();
            // A line such as "=x" has no name to look up; as Other it is still written back.
            if (l.name.isEmpty()) l.kind = Line::Other;
        }
        FLines.push_back(std::move(l));
    }
}

// The first match wins. EraseSection calls this again after each removal to reach later sections
// of the same name.
int TIniFile::FindSection(const QString& section) const {
    const QString s = section.trimmed();
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == Line::Section && FLines[i].name.compare(s, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// The result is exclusive and equals the line count for the last section, so it serves as a loop
// bound but may not be a valid index.
int TIniFile::SectionEnd(int sectionLine) const {
    size_t i = size_t(sectionLine) + 1;
    while (i < FLines.size() && FLines[i].kind != Line::Section) ++i;
    return int(i);
}

// Starting from the header lets WriteString insert at the result plus one even when the section
// has no keys.
int TIniFile::LastKeyLine(int sectionLine) const {
    int last = sectionLine;
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[size_t(i)].kind == Line::Key) last = i;
    return last;
}

// Stopping at the next header keeps the same key name in another section from matching. Callers
// rule out a section index of -1 first.
int TIniFile::FindKey(int sectionLine, const QString& ident) const {
    const QString k = ident.trimmed();
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[size_t(i)].kind == Line::Key && FLines[size_t(i)].name.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The default stands in only for a missing section or key; a key present with nothing after '='
// gives an empty string.
QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    const int s = FindSection(section);
    if (s < 0) return def;
    const int k = FindKey(s, ident);
    if (k < 0) return def;
    return Unquote(FLines[size_t(k)].value);
}

// "0x1F" and "$1F" both give 31. Missing, empty, malformed or out-of-range text leaves ok false
// and gives the default.
int TIniFile::ReadInteger(const QString& section, const QString& ident, int def) const {
    const QString v = ReadString(section, ident).trimmed();
    bool ok = false;
    int n = v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
            : v.startsWith(QLatin1Char('$'))                         ? v.mid(1).toInt(&ok, 16)
                                                                      : v.toInt(&ok);
    return ok ? n : def;
}

// Any number but zero is true. Text such as "yes" is no number, so it gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& ident) const {
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, ident) >= 0;
}

// Sections that differ only in letter case are listed once, in the spelling met first.
QStringList TIniFile::ReadSections() const {
    QStringList out;
    for (const Line& l : FLines)
        if (l.kind == Line::Section) {
            bool dup = false;
            for (const QString& o : out)
                if (o.compare(l.name, Qt::CaseInsensitive) == 0) dup = true;
            if (!dup) out << l.name;
        }
    return out;
}

// The pointers lead into FLines, so they must be used up before anything changes it; both callers
// copy the text at once.
std::vector<const TIniFile::Line*> TIniFile::SectionKeys(const QString& section) const {
    std::vector<const Line*> out;
    const int s = FindSection(section);
    if (s < 0) return out;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (FLines[size_t(i)].kind == Line::Key) out.push_back(&FLines[size_t(i)]);
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList out;
    for (const Line* l : SectionKeys(section)) out << l->name;
    return out;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
    QStringList out;
    for (const Line* l : SectionKeys(section)) out << l->name + QLatin1Char('=') + Unquote(l->value);
    return out;
}

// Saving is left to the caller, so WriteString can add the key as well and write the file once.
int TIniFile::AppendSection(const QString& section) {
    // A blank line sets the new section off from the one before.
    if (!FLines.empty() && !FLines.back().text.trimmed().isEmpty()) FLines.push_back(Line{});
    Line h;
    h.kind = Line::Section;
    h.name = section.trimmed();
    h.text = QLatin1Char('[') + h.name + QLatin1Char(']');
    FLines.push_back(h);
    return int(FLines.size()) - 1;
}

void TIniFile::AddSection(const QString& section) {
    if (FindSection(section) >= 0) return;
    AppendSection(section);
    Save();
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    Line kv;
    kv.kind = Line::Key;
    kv.name = ident.trimmed();
    // If trimming changes the value, it is stored in quotes. A value that already has a pair gets
    // a second one: 'x' is stored as "'x'", and Unquote then gives back 'x'.
    kv.value = value.trimmed();
    // A value with blanks at its ends keeps them through a pair of quotes.
    if (kv.value != value || (value.size() >= 2 && Unquote(value) != value))
        kv.value = QLatin1Char('"') + value + QLatin1Char('"');
    int s = FindSection(section);
    if (s < 0) s = AppendSection(section);
    const int k = FindKey(s, ident);
    if (k >= 0) {
        kv.name = FLines[size_t(k)].name;  // keep the key's spelling
        kv.text = kv.name + QLatin1Char('=') + kv.value;
        FLines[size_t(k)] = kv;
    } else {
        kv.text = kv.name + QLatin1Char('=') + kv.value;
        // After the section's last key (comments that follow it may
        // describe the next section).
        FLines.insert(FLines.begin() + LastKeyLine(s) + 1, kv);
    }
    Save();
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString& section) {
    bool changed = false;
    // Erasing shifts the indexes, so each round searches afresh until no section of that name is
    // left.
    for (int s = FindSection(section); s >= 0; s = FindSection(section)) {
        // The section goes with its keys and blank lines; the comment lines
        // right before the next section's header stay with that header.
        const int end = SectionEnd(s);
        int keep = end;
        while (keep - 1 > LastKeyLine(s) && FLines[size_t(keep - 1)].kind == Line::Other &&
               !FLines[size_t(keep - 1)].text.trimmed().isEmpty())
            --keep;
        if (end == int(FLines.size())) keep = end;  // nothing follows: drop it all
        FLines.erase(FLines.begin() + s, FLines.begin() + keep);
        changed = true;
    }
    if (changed) Save();
}

// A missing section or key returns before Save, so the file is not touched.
void TIniFile::DeleteKey(const QString& section, const QString& ident) {
    const int s = FindSection(section);
    if (s < 0) return;
    const int k = FindKey(s, ident);
    if (k < 0) return;
    FLines.erase(FLines.begin() + k);
    Save();
}

// Only Line::text is written, so code that changes a name or value must rebuild the text too.
void TIniFile::Save() {
    const QString eol = FCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (size_t i = 0; i < FLines.size(); ++i) {
        text += FLines[i].text;
        if (i + 1 < FLines.size() || FFinalNewline) text += eol;
    }
    QByteArray bytes;
    // One character above 0xFF turns the whole file to UTF-8. FLatin1 follows only after the
    // commit, so a failed write does not change the remembered encoding.
    bool latin1 = FLatin1;
    if (latin1)
        for (QChar c : text)
            if (c.unicode() > 0xFF) { latin1 = false; break; }
    bytes = latin1 ? text.toLatin1() : text.toUtf8();
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves the old file whole.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Cannot write file ") + FFileName);
    FLatin1 = latin1;
}
