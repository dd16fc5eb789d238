#include "resources/Glyphs.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>

static void InitGlyphResources() {
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(glyphs);
    }
}

// Upper-cased base name -> resource path.
static const QHash<QString, QString>& GlyphIndex() {
    static QHash<QString, QString> index = [] {
        InitGlyphResources();
        QHash<QString, QString> h;
        const QDir dir(QStringLiteral(":/glyphs"));
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
            h.insert(fi.completeBaseName().toUpper(), fi.filePath());
        return h;
    }();
    return index;
}

QPixmap LoadBitmapResource(const QString& name) {
    const auto& idx = GlyphIndex();
    auto it = idx.constFind(name.trimmed().toUpper());
    if (it == idx.constEnd()) return {};
    return QPixmap(it.value());
}

bool BitmapResourceExists(const QString& name) {
    return GlyphIndex().contains(name.trimmed().toUpper());
}

QStringList BitmapResourceNames() {
    QStringList names = GlyphIndex().keys();
    names.sort();
    return names;
}

QList<QPixmap> SplitGlyphs(const QPixmap& bitmap, int count) {
    QList<QPixmap> out;
    if (bitmap.isNull() || count <= 0) return out;
    const int w = bitmap.width() / count;
    for (int i = 0; i < count; ++i) out.append(bitmap.copy(i * w, 0, w, bitmap.height()));
    return out;
}

QIcon GlyphIcon(const QPixmap& bitmap, int count) {
    const QList<QPixmap> glyphs = SplitGlyphs(bitmap, count);
    if (glyphs.isEmpty()) return {};
    QIcon icon;
    icon.addPixmap(glyphs.value(0), QIcon::Normal);
    if (glyphs.size() > 1) icon.addPixmap(glyphs.value(1), QIcon::Disabled);
    return icon;
}

bool LoadCursorResource(const QString& name, QCursor& cursor) {
    InitGlyphResources();
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty() || upper.contains(u'/')) return false;
    const QPixmap p(QStringLiteral(":/cursors/") + upper + QStringLiteral(".png"));
    if (p.isNull()) return false;
    cursor = QCursor(p, 0, 0);
    return true;
}
