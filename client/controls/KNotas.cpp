#include "KNotas.h"

#include "Application.h"
#include "Glyphs.h"

#include <QIcon>

TKNotas::TKNotas(TComponent* owner, QWidget* parent) : QToolButton(parent), TComponent(owner) {
    SetOwnerDeletes(false);
    setFixedSize(28, 28);
    setAutoRaise(true);
    SetGlyph(LoadBitmapResource(QStringLiteral("NOTAS")));
    connect(this, &QToolButton::clicked, this, Guarded([this] {
                if (OnClick) OnClick(this);
            }));
}

void TKNotas::SetGlyph(const QPixmap& bitmap) {
    FGlyph = bitmap;
    const auto glyphs = SplitGlyphs(bitmap, 2);
    if (glyphs.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    QIcon icon(glyphs.value(0));
    if (glyphs.size() > 1) icon.addPixmap(glyphs.value(1), QIcon::Disabled);
    setIcon(icon);
    setIconSize(glyphs.value(0).size());
}
