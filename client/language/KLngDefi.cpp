#include "language/KLngDefi.h"
#include "language/KLngAccess.h"
#include "core/Forms.h"


// ---- TKLanguage -------------------------------------------------------------

QJsonObject TKLanguage::ToJson(void*) const {
    QJsonObject o;
    o.insert(QStringLiteral("TRA_DUCC"), TRA_DUCC);
    return o;
}

// ---- collection -------------------------------------------------------------

TKLngCollectionItem::TKLngCollectionItem(TKLngOwnedCollection* collection) : FCollection(collection) {}
TKLngCollectionItem::~TKLngCollectionItem() = default;

// Found by searching, since an item stores no position; inserting or deleting therefore needs no
// renumbering.
int TKLngCollectionItem::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

QString TKLngCollectionItem::GetDisplayName() const { return QStringLiteral("TKLngCollectionItem"); }

TKLngOwnedCollection::~TKLngOwnedCollection() = default;

int TKLngOwnedCollection::CountActivos() const {
    int n = 0;
    for (const auto& it : FItems)
        if (it->Activo) ++n;
    return n;
}

int TKLngOwnedCollection::IndexOf(const TKLngCollectionItem* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return int(i);
    return -1;
}

// Deleting destroys the item, so a pointer got earlier from Add, Insert or Items is dangling
// afterwards. An index out of range does nothing.
void TKLngOwnedCollection::Delete(int index) {
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

void TKLngOwnedCollection::Clear() { FItems.clear(); }

void TKLngOwnedCollection::InsertItem(int index, std::unique_ptr<TKLngCollectionItem> item) {
    // An index out of range means append: with 3 items, both -1 and 7 insert at position 3.
    if (index < 0 || index > Count()) index = Count();
    item->FCollection = this;
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TKLngGdControlItem::SetControl(TComponent* c) {
    FControl = c;
    FControlObject = dynamic_cast<QObject*>(c);
    if (c && TKLngDefi::TrimLow(Etiqueta).isEmpty()) Etiqueta = c->Name;
}

void TKLngGdControlItem::SetControlObject(QObject* o) {
    if (auto* c = dynamic_cast<TComponent*>(o)) {
        SetControl(c);
        return;
    }
    FControl = nullptr;
    FControlObject = o;
    if (o && TKLngDefi::TrimLow(Etiqueta).isEmpty()) Etiqueta = o->objectName();
}

bool TKLngGdControlItem::Controla(const TComponent* c, const QObject* o) const {
    if (c) return FControl == c;
    return o && FControlObject.data() == o;
}

QString TKLngGdControlItem::NombreControl() const {
    if (FControl) return FControl->Name;
    return FControlObject ? FControlObject->objectName() : QString();
}

// The owner is remembered when this is called with a control set. After the control is cleared,
// the last remembered owner is returned, or null if there was none.
TComponent* TKLngGdControlItem::Owner() {
    if (FControl) FOwnerRef = FControl->Owner();
    return FOwnerRef;
}

void TKLngGdControlItem::Assign(const TKLngCollectionItem& source) {
    if (auto* other = dynamic_cast<const TKLngGdControlItem*>(&source)) {
        if (other->Control()) SetControl(other->Control());
        else SetControlObject(other->ControlObject());
        return;
    }
    Activo = source.Activo;
}

QString TKLngGdControlItem::GetDisplayName() const {
    if (!FControl && !FControlObject) return QStringLiteral("Control %1").arg(Index());
    if (!TKLngDefi::TrimLow(Etiqueta).isEmpty())
        return QStringLiteral("%1 (%2)").arg(Etiqueta, NombreControl());
    return NombreControl();
}

TKLngGdControlItem* TKLngGdControlList::Add() { return Insert(Count()); }

TKLngGdControlItem* TKLngGdControlList::Insert(int index) {
    auto item = std::make_unique<TKLngGdControlItem>(this);
    // Taken before the move empties the smart pointer. The collection owns the item; the caller
    // only borrows it.
    auto* raw = item.get();
    InsertItem(index, std::move(item));
    return raw;
}

// ---- TKLngDefi --------------------------------------------------------------

TKLngDefi::TKLngDefi(TComponent* owner)
    : TComponent(owner), FControles(std::make_unique<TKLngGdControlList>(this)) {}

TKLngDefi::~TKLngDefi() = default;

// Differs from QString::trimmed, which also strips Unicode spaces: a no-break space (code 160) at
// either end stays and is part of the key.
QString TKLngDefi::TrimLow(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32) ++b;
    while (e > b && text.at(e - 1).unicode() <= 32) --e;
    return text.mid(b, e - b);
}

QString TKLngDefi::NormalizeKey(const QString& text) {
    QString s = TrimLow(text);
    for (QChar& ch : s) {
        const char16_t u = ch.unicode();
        // Lower and upper case ASCII letters lie 32 apart. Other letters stay as they are,
        // whatever the locale: " Año " becomes "AñO".
        if (u >= u'a' && u <= u'z') ch = QChar(char16_t(u - 32));
    }
    return s;
}

void TKLngDefi::Translate(TForm* aForm) { TraducirForma(aForm); }
void TKLngDefi::Translate(TDataModule* aDataModule) { TraducirForma(aDataModule); }

void TKLngDefi::TraducirForma(TComponent* owner) {
    // Returning before the flag is set leaves a later JsonText free to be parsed. The test also
    // runs after the build, so blanking the text stops translation, while a different text still
    // uses the dictionaries already built.
    if (TrimLow(FStJsonText).isEmpty()) return;
    if (!FBoDiccionarios) {
        FJsOLanguage = LenientJson::Leer(FStJsonText);
        CargarDiccionario(FDcTextoPlano, u'T');
        CargarDiccionario(FDcEtiquetas, u'E');
        CargarDiccionario(FDcCampos, u'C');
        // Set even when parsing gave nothing, so unreadable text is not parsed again on each call.
        FBoDiccionarios = true;
    }
    // Tested after the build, so a null owner can be used to build the dictionaries alone.
    if (!owner) return;
    // Texto goes first because its keys are the texts now on the components, which the other two
    // passes replace.
    if (!FDcTextoPlano.isEmpty()) AplicarDiccionario(owner, FDcTextoPlano, u'T');
    if (!FDcCampos.isEmpty()) AplicarDiccionario(owner, FDcCampos, u'C');
    if (!FDcEtiquetas.isEmpty()) AplicarDiccionario(owner, FDcEtiquetas, u'E');
}

void TKLngDefi::CargarDiccionario(TDiccionario& dictionary, QChar kind) {
    if (!FJsOLanguage) return;
    QString section;
    switch (kind.unicode()) {
    case u'T': section = QStringLiteral("texto"); break;
    case u'E': section = QStringLiteral("etiqueta"); break;
    case u'C': section = QStringLiteral("campo"); break;
    default: return;
    }
    const LenientJson::TNodo* member = FJsOLanguage->Miembro(section);
    if (!member || member->tipo != LenientJson::TNodo::Objeto) return;
    const LenientJson::TNodo* list = member->Miembro(QStringLiteral("traducciones"));
    if (!list || list->tipo != LenientJson::TNodo::Arreglo) return;
    // A missing member reads as empty text, not as an error.
    auto texto = [](const LenientJson::TNodo& e, const QString& nombre) {
        const LenientJson::TNodo* m = e.Miembro(nombre);
        return m ? m->ComoTexto() : QString();
    };
    for (const LenientJson::TNodo& e : list->elementos) {
        auto entry = std::make_shared<TKLanguage>();
        entry->TRA_DUCC = TrimLow(texto(e, QStringLiteral("traducido")));
        // Inserting replaces an equal key, so of "Hola" and " HOLA " the later entry wins.
        dictionary.insert(NormalizeKey(texto(e, QStringLiteral("original"))), std::move(entry));
    }
}

namespace {

// The pointer is borrowed from the dictionary and is good only while the entry stays in it.
const TKLanguage* Lookup(const TKLngDefi::TDiccionario& d, const QString& text) {
    auto it = d.constFind(TKLngDefi::NormalizeKey(text));
    return it == d.constEnd() ? nullptr : it.value().get();
}

}  // namespace

void TKLngDefi::AplicarDiccionario(TComponent* owner, const TDiccionario& dictionary, QChar kind) {
    const bool passT = kind == u'T', passC = kind == u'C', passE = kind == u'E';
    // Listed first: rewriting a property must not disturb the walk.
    const std::vector<LngAccess::TObjetivo> objetivos = LngAccess::Objetivos(owner);
    for (const LngAccess::TObjetivo& objetivo : objetivos) {
        TComponent* comp = objetivo.comp;
        QObject* obj = objetivo.obj;
        QString text;
        bool hasSource = false;
        QStringList source;
        // 1. The entry text and source list of the etiqueta pass.
        if (passE) {
            for (int i = 0; i < FControles->Count(); ++i) {
                TKLngGdControlItem* item = FControles->Items(i);
                if (!item->Activo || !item->Controla(comp, obj)) continue;
                text = TrimLow(item->Etiqueta);
                if (!TrimLow(item->Strings().join(QStringLiteral("\r\n"))).isEmpty()) {
                    source = item->Strings();
                    hasSource = true;
                }
            }
        }
        if (!passC && obj) {
            // 3. Caption.
            if (LngAccess::HasCaption(obj)) {
                if (passT) text = TrimLow(LngAccess::Caption(obj));
                if (!TrimLow(text).isEmpty()) {
                    if (const TKLanguage* t = Lookup(dictionary, text)) {
                        LngAccess::SetCaption(obj, t->TRA_DUCC);
                        if (passE) text.clear();
                    }
                }
            }
            // 4. Hint.
            if (LngAccess::HasHint(obj)) {
                if (passT) text = TrimLow(LngAccess::Hint(obj));
                if (!TrimLow(text).isEmpty()) {
                    if (const TKLanguage* t = Lookup(dictionary, text)) LngAccess::SetHint(obj, t->TRA_DUCC);
                }
            }
            // 5. List items; an error here only ends this step.
            if (LngAccess::HasItems(obj) && (passT || hasSource)) {
                try {
                    const bool hasIndex = LngAccess::HasItemIndex(obj);
                    const int saved = hasIndex ? LngAccess::ItemIndex(obj) : -1;
                    QStringList target = LngAccess::Items(obj);
                    const QStringList& from = passT ? target : source;
                    const qsizetype n = std::min(from.size(), target.size());
                    QList<std::pair<int, QString>> changes;
                    for (qsizetype i = 0; i < n; ++i)
                        if (const TKLanguage* t = Lookup(dictionary, from.at(i)))
                            changes.append({int(i), t->TRA_DUCC});
                    for (const auto& [i, value] : changes) LngAccess::SetItem(obj, i, value);
                    if (hasIndex && LngAccess::ItemIndex(obj) != saved) LngAccess::SetItemIndex(obj, saved);
                } catch (...) {
                }
            }
            // 6. Report memos: there is no report engine in this system.
        }
        // 7. Field labels.
        if ((passT || passC) && comp) LngAccess::TranslateFields(objetivos, comp, dictionary, kind);
    }
}
