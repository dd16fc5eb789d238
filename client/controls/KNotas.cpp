#include "controls/KNotas.h"

#include "core/Application.h"
#include "core/FormatSettings.h"
#include "controls/FrmNotas.h"
#include "resources/Glyphs.h"

#include <QIcon>

// One hook on one dataset event: the handler it took the place of, and the
// installation it belongs to (null once the button let go of the dataset).
struct TKNotas::THook {
    // Shared by both hooks of one installation and by the button, so setting the pointee to null
    // silences a hook that can no longer be reached.
    std::shared_ptr<TKNotas*> boton;
    TDataSetNotifyEvent previo;
    void operator()(TDataSet* ds) const {
        if (previo) previo(ds);
        if (TKNotas* b = *boton) b->Revisar(ds);
    }
};

TKNotas::TKNotas(TComponent* owner, QWidget* parent) : QToolButton(parent), TComponent(owner) {
    SetOwnerDeletes(false);
    setFixedSize(28, 28);
    setAutoRaise(true);
    MostrarGlyph(false);
    connect(this, &QToolButton::clicked, this, Guarded([this] { Click(); }));
}

TKNotas::~TKNotas() { Desenganchar(); }

void TKNotas::SetGlyph(const QPixmap& bitmap) {
    FGlyph = bitmap;
    const QIcon icon = GlyphIcon(bitmap, 2);
    setIcon(icon);
    if (!icon.isNull()) setIconSize(icon.availableSizes().value(0));
}

void TKNotas::MostrarGlyph(bool hayNotas) {
    FGlyphName = hayNotas ? QStringLiteral("NOTASB") : QStringLiteral("NOTAS");
    SetGlyph(LoadBitmapResource(FGlyphName));
}

std::unique_ptr<TFrmNotas> TKNotas::NuevaForma(TComponent* owner) const {
    auto forma = std::make_unique<TFrmNotas>(owner ? owner : &Application);
    forma->AppServer = AppServer;
    // FrmNotas is a plain pointer to a form the caller owns; the callers here keep it in a local,
    // so the form goes when they return.
    FrmNotas = forma.get();
    return forma;
}

bool TKNotas::ExistenNotas() const {
    auto forma = NuevaForma(&Application);
    return forma->PExistenNotas(Owner(), Servidor, Usuario, Forma, QString(), QString(), QString());
}

QString TKNotas::TextoValorCampo() const {
    if (!FDataSet) return {};
    TField* f = FDataSet->FieldByName(Campo);
    if (f->IsNull()) return {};
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return QString::number(f->AsInteger());
    case TFieldType::ftFloat:
        return FloatToStr(f->AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return DateTimeToStr(f->AsDateTime());
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return f->AsString();
    // Other types give the same empty text as a null value, so an empty result does not prove that
    // the field is null.
    default:
        return {};
    }
}

void TKNotas::Click() {
    // Runs before Campo, Forma and the rest are read, so the handler can still set the scope of
    // this click.
    if (OnClick) OnClick(this);
    auto forma = NuevaForma(Owner());
    bool hayNotas = false;
    if (Campo.isEmpty()) {
        forma->PGenerarNotas(Owner(), Servidor, Usuario, Forma, TituloForma, QString(), QString(), QString());
        // Asked after PGenerarNotas returns, so that notes changed there count for the glyph.
        hayNotas = forma->PExistenNotas(Owner(), Servidor, Usuario, Forma, QString(), QString(), QString());
    } else {
        if (!FDataSet) throw Exception(QStringLiteral("La propiedad DataSet no ha sido asiganda."));
        TField* f = FDataSet->FieldByName(Campo);
        const QString titulo = f->DisplayLabel();
        if (f->IsNull()) {
            forma->PGenerarNotas(Owner(), Servidor, Usuario, Forma, TituloForma, Campo, titulo, QString());
            hayNotas = forma->PExistenNotas(Owner(), Servidor, Usuario, Forma, Campo, QString(), QString());
        } else {
            const QString valor = TextoValorCampo();
            forma->PGenerarNotas(Owner(), Servidor, Usuario, Forma, TituloForma, Campo, titulo, valor);
            hayNotas = forma->PExistenNotas(Owner(), Servidor, Usuario, Forma, Campo, valor, valor);
        }
    }
    MostrarGlyph(hayNotas);
}

void TKNotas::Revisar(TDataSet* ds) {
    if (Campo.isEmpty()) return;
    if (ds->FieldByName(Campo)->IsNull()) return;
    const QString valor = TextoValorCampo();
    auto forma = NuevaForma(Owner());
    MostrarGlyph(forma->PExistenNotas(Owner(), Servidor, Usuario, Forma, Campo, valor, valor));
}

void TKNotas::SetDataSet(TDataSet* ds) {
    if (ds == FDataSet) return;
    // Must run while FDataSet still names the old dataset, whose events are to be restored.
    Desenganchar();
    FDataSet = ds;
    if (!ds) return;
    FEnganche = std::make_shared<TKNotas*>(this);
    ds->AfterScroll = THook{FEnganche, ds->AfterScroll};
    ds->AfterPost = THook{FEnganche, ds->AfterPost};
}

void TKNotas::Desenganchar() {
    if (!FEnganche) return;
    *FEnganche = nullptr;
    if (FDataSet) {
        // Each event gets its own handler back when the hook is still the one
        // in place; a hook wrapped by a later handler stays as a plain forward.
        for (TDataSetNotifyEvent* evento : {&FDataSet->AfterScroll, &FDataSet->AfterPost}) {
            const THook* hook = evento->target<THook>();
            // With buttons A and B hooked in that order on one dataset, the event holds B's hook
            // around A's. Releasing A finds B's cell here and leaves the event alone; A's hook
            // inside then just forwards.
            if (hook && hook->boton == FEnganche) *evento = hook->previo;
        }
    }
    FEnganche.reset();
}
