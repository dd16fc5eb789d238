#pragma once
// The platform's string list as the data-access components use it: lines,
// their text (each line ended by a line break), a change event that fires
// once per change or once at the end of an update bracket.
#include <QString>
#include <QStringList>
#include <functional>

class TStringList {
public:
    int Count() const { return int(FLines.size()); }
    const QString& operator[](int i) const { return FLines.at(i); }
    const QStringList& Lines() const { return FLines; }
    void Add(const QString& line);
    void Clear();
    void Assign(const QStringList& lines);
    QString Text() const;              // "a\r\nb\r\n"
    void SetText(const QString& text); // split at CR LF, LF or CR
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    std::function<void()> OnChange;

    static const QString LineBreak;

private:
    void Changed();
    QStringList FLines;
    int FUpdateCount = 0;
    bool FPending = false;
};
