#pragma once
// Bitmap resources by name, as the platform looks them up: the name is not
// case-sensitive ("dbn_primero" finds DBN_PRIMERO).
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The bitmap named `name`; a null pixmap when there is none.
QPixmap LoadBitmapResource(const QString& name);
// True when a bitmap of that name exists.
bool BitmapResourceExists(const QString& name);
// The names of all bitmap resources (upper case, without extension).
QStringList BitmapResourceNames();
// Splits a bitmap holding `count` glyphs side by side; glyph 0 is the normal
// one, glyph 1 the disabled one. Empty when the bitmap is null.
QList<QPixmap> SplitGlyphs(const QPixmap& bitmap, int count);
// A button's icon from a bitmap holding `count` glyphs: the first shown while
// enabled, the second (when there is one) while disabled. Null for a null
// bitmap.
QIcon GlyphIcon(const QPixmap& bitmap, int count);

// The cursor resource named `name` (not case-sensitive), with its hot spot;
// false when there is none.
bool LoadCursorResource(const QString& name, QCursor& cursor);
