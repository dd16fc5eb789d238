#pragma once
// Ini files as Windows reads and writes them: section and key names compare
// without regard to letter case, values are trimmed and lose one pair of
// surrounding quotes, the first of duplicate keys wins, lines starting with
// ';' are comments. Writes go to disk at once and keep every other line
// (comments, order, blank lines, unknown lines) as it was.
// Files are read as UTF-8, or as Latin-1 when they are not valid UTF-8; they
// are written back in the encoding they were read in while every character
// fits, else in UTF-8. A missing file reads as empty.
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& ident, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& ident, int def = 0) const;
    bool ReadBool(const QString& section, const QString& ident, bool def = false) const;

    // Raises EInOutError when the file cannot be written.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    QStringList ReadSections() const;                          // in file order
    QStringList ReadSection(const QString& section) const;     // key names
    QStringList ReadSectionValues(const QString& section) const;  // "key=value"
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    // Adds an empty section when absent (what creating a registry key needs).
    void AddSection(const QString& section);

    // Re-reads the file (other processes may have changed it).
    void Reload();

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text;     // the line as read or written, without its line end
        QString name;     // section name or key name (trimmed)
        QString value;    // key value as stored (trimmed, quotes kept)
    };
    int FindSection(const QString& section) const;             // line index or -1
    int SectionEnd(int sectionLine) const;                     // first line after the section
    int FindKey(int sectionLine, const QString& ident) const;  // line index or -1
    int LastKeyLine(int sectionLine) const;                    // the header when no key
    std::vector<const Line*> SectionKeys(const QString& section) const;  // its key lines, in order
    int AppendSection(const QString& section);                 // its header's line index; not saved
    void Save();

    QString FFileName;
    std::vector<Line> FLines;
    bool FLatin1 = false;
    bool FCrLf = false;
    bool FFinalNewline = true;
};
