/*
 * Translates the components of a form or data module from a JSON dictionary. TraducirForma drives
 * the work: the first call with non-blank text parses it and fills three dictionaries, and later
 * calls just apply them. The passes run in the order texto, campo, etiqueta, and a later pass
 * overwrites what an earlier one wrote. The items in Controles supply the keys of the etiqueta
 * pass, while LngAccess does the reading and writing on the components. Filling and lookup both go
 * through NormalizeKey, which is what makes their keys meet.
 */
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
    // The name is copied once. After Label1 has filled a blank Etiqueta, setting Label2 leaves
    // "Label1" there as the key.
    if (c && TKLngDefi::TrimLow(Etiqueta).isEmpty()) Etiqueta = c->Name;
}

// The owner is remembered when this is called with a control set. After the control is cleared,
// the last remembered owner is returned, or null if there was none.
TComponent* TKLngGdControlItem::Owner() {
    if (FControl) FOwnerRef = FControl->Owner();
    return FOwnerRef;
}

// Going through SetControl lets a blank Etiqueta take the control's name. Activo and the strings
// keep their values here; from any other kind of item, Activo is what is taken.
void TKLngGdControlItem::Assign(const TKLngCollectionItem& source) {
    if (auto* other = dynamic_cast<const TKLngGdControlItem*>(&source)) {
        SetControl(other->Control());
        return;
    }
    Activo = source.Activo;
}

QString TKLngGdControlItem::GetDisplayName() const {
    if (!FControl) return QStringLiteral("Control %1").arg(Index());
    // Both arguments are passed to one arg call, so a "%2" inside Etiqueta is not replaced in its
    // turn. An item reads "KEY (Edit1)", or just "Edit1" when the key is blank.
    if (!TKLngDefi::TrimLow(Etiqueta).isEmpty())
        return QStringLiteral("%1 (%2)").arg(Etiqueta, FControl->Name);
    return FControl->Name;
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
    // A copy: rewriting a property must not disturb the walk.
    const std::vector<TComponent*> components = owner->Components();
    for (TComponent* comp : components) {
        QString text;
        bool hasSource = false;
        QStringList source;
        // 1. The entry text and source list of the etiqueta pass.
        if (passE) {
            for (int i = 0; i < FControles->Count(); ++i) {
                TKLngGdControlItem* item = FControles->Items(i);
                // The loop does not stop at a match: with several active items for one control,
                // the last one gives the text, and the last with non-blank strings gives the list.
                if (!item->Activo || item->Control() != comp) continue;
                text = TrimLow(item->Etiqueta);
                if (!TrimLow(item->Strings().join(QStringLiteral("\r\n"))).isEmpty()) {
                    source = item->Strings();
                    hasSource = true;
                }
            }
        }
        if (!passC) {
            // 3. Caption.
            if (LngAccess::HasCaption(comp)) {
                if (passT) text = TrimLow(LngAccess::Caption(comp));
                if (!TrimLow(text).isEmpty()) {
                    if (const TKLanguage* t = Lookup(dictionary, text)) {
                        LngAccess::SetCaption(comp, t->TRA_DUCC);
                        // An etiqueta entry is used once: it goes to the caption if it was found
                        // there, and otherwise remains for the hint. A control without a caption
                        // thus gets its translation as the hint.
                        if (passE) text.clear();
                    }
                }
            }
            // 4. Hint.
            if (LngAccess::HasHint(comp)) {
                if (passT) text = TrimLow(LngAccess::Hint(comp));
                if (!TrimLow(text).isEmpty()) {
                    if (const TKLanguage* t = Lookup(dictionary, text)) LngAccess::SetHint(comp, t->TRA_DUCC);
                }
            }
            // 5. List items; an error here only ends this step.
            if (LngAccess::HasItems(comp) && (passT || hasSource)) {
                try {
                    const bool hasIndex = LngAccess::HasItemIndex(comp);
                    const int saved = hasIndex ? LngAccess::ItemIndex(comp) : -1;
                    QStringList target = LngAccess::Items(comp);
                    const QStringList& from = passT ? target : source;
                    // Items pair up by position, and surplus on either side is ignored. In the
                    // etiqueta pass, strings K1, K2, K3 for a control with two items translate
                    // item 0 by K1 and item 1 by K2.
                    const qsizetype n = std::min(from.size(), target.size());
                    QList<std::pair<int, QString>> changes;
                    for (qsizetype i = 0; i < n; ++i)
                        if (const TKLanguage* t = Lookup(dictionary, from.at(i)))
                            changes.append({int(i), t->TRA_DUCC});
                    for (const auto& [i, value] : changes) LngAccess::SetItem(comp, i, value);
                    // Rewriting a published list may move the selection, so the saved index is put
                    // back, but only when it really changed.
                    if (hasIndex && LngAccess::ItemIndex(comp) != saved) LngAccess::SetItemIndex(comp, saved);
                } catch (...) {
                }
            }
            // 6. Report memos: there is no report engine in this system.
        }
        // 7. Field labels.
        if (passT || passC) LngAccess::TranslateFields(owner, comp, dictionary, kind);
    }
}
