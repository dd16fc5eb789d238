#pragma once
// The language component: rewrites the user-visible texts of a form or a data
// module (captions, hints, list items, field display labels and the captions
// of field labels) from a JSON dictionary held in JsonText.
//
// Dictionary text:
//   { "texto":    { "traducciones": [ {"original": "...", "traducido": "..."}, ... ] },
//     "campo":    { "traducciones": [ ... keyed by field name ... ] },
//     "etiqueta": { "traducciones": [ ... keyed by the entries' label keys ... ] } }
// Keys are trimmed (characters of code 32 and below) and upper-cased by ASCII
// rules only; values are trimmed the same way. The text is read leniently
// (comments, trailing commas, single quotes, unquoted names, a byte-order
// mark); a number or Boolean stands for its text.
#include "core/Component.h"
#include "language/LenientJson.h"
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TForm;
class TDataModule;
class TKLngOwnedCollection;

// One translation.
class TKLanguage {
public:
    QString TRA_DUCC;
    // The entry as a JSON object; `ctx` is unused (no serialisation context
    // is needed here) and may be null.
    QJsonObject ToJson(void* ctx = nullptr) const;
};

class TKLngCollectionItem {
public:
    explicit TKLngCollectionItem(TKLngOwnedCollection* collection);
    virtual ~TKLngCollectionItem();
    bool Activo = true;
    TKLngOwnedCollection* Collection() const { return FCollection; }
    int Index() const;
    virtual QString GetDisplayName() const;

private:
    friend class TKLngOwnedCollection;
    TKLngOwnedCollection* FCollection = nullptr;
};

class TKLngOwnedCollection {
public:
    explicit TKLngOwnedCollection(TComponent* owner) : FOwner(owner) {}
    virtual ~TKLngOwnedCollection();
    TKLngOwnedCollection(const TKLngOwnedCollection&) = delete;
    TKLngOwnedCollection& operator=(const TKLngOwnedCollection&) = delete;

    TComponent* CollectionOwner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    // Items that are active.
    int CountActivos() const;
    int IndexOf(const TKLngCollectionItem* item) const;
    void Delete(int index);
    void Clear();

protected:
    TKLngCollectionItem* ItemAt(int index) const { return FItems.at(size_t(index)).get(); }
    void InsertItem(int index, std::unique_ptr<TKLngCollectionItem> item);

private:
    TComponent* FOwner;
    std::vector<std::unique_ptr<TKLngCollectionItem>> FItems;
};

// One control to be labelled from the "etiqueta" section.
class TKLngGdControlItem : public TKLngCollectionItem {
public:
    using TKLngCollectionItem::TKLngCollectionItem;

    TComponent* Control() const { return FControl; }
    // The control as a Qt object: a component's, or a plain widget, menu
    // item or tab page of a form that no component stands for.
    QObject* ControlObject() const { return FControlObject.data(); }
    // Setting a control while Etiqueta is blank copies the control's name
    // into Etiqueta; clearing the control leaves Etiqueta as it is.
    void SetControl(TComponent* c);
    void SetControlObject(QObject* o);
    // True when this item names the component `c`, or, for an object that
    // is no component (c null), the object `o`.
    bool Controla(const TComponent* c, const QObject* o) const;
    QString Etiqueta;
    const QStringList& Strings() const { return FStrings; }
    void SetStrings(const QStringList& s) { FStrings = s; }
    // The owner of the control, taken from the control when one is set.
    TComponent* Owner();

    // From another control item only the control is copied.
    void Assign(const TKLngCollectionItem& source);
    QString GetDisplayName() const override;

private:
    QString NombreControl() const;
    TComponent* FControl = nullptr;
    QPointer<QObject> FControlObject;
    TComponent* FOwnerRef = nullptr;
    QStringList FStrings;
};

class TKLngGdControlList : public TKLngOwnedCollection {
public:
    using TKLngOwnedCollection::TKLngOwnedCollection;
    TKLngGdControlItem* Add();
    TKLngGdControlItem* Insert(int index);
    TKLngGdControlItem* Items(int index) const { return static_cast<TKLngGdControlItem*>(ItemAt(index)); }
    void SetItems(int index, const TKLngGdControlItem& value) { Items(index)->Assign(value); }
};

class TKLngDefi : public TComponent {
public:
    VESTREL_COMPONENT(TKLngDefi)
    explicit TKLngDefi(TComponent* owner = nullptr);
    ~TKLngDefi() override;

    TKLngGdControlList* Controles() const { return FControles.get(); }
    const QString& JsonText() const { return FStJsonText; }
    // Only stores the text; it is parsed by the first Translate that finds it
    // non-blank, and never again.
    void SetJsonText(const QString& text) { FStJsonText = text; }

    void Translate(TForm* aForm);
    void Translate(TDataModule* aDataModule);

    // Builds the dictionaries when needed and applies them to `owner`'s components.
    void TraducirForma(TComponent* owner);

    using TDiccionario = QHash<QString, std::shared_ptr<TKLanguage>>;
    // Fills one dictionary from one section: 'T' "texto", 'E' "etiqueta", 'C' "campo".
    void CargarDiccionario(TDiccionario& dictionary, QChar kind);
    // One pass over the owner's components with one dictionary ('T', 'C' or 'E').
    void AplicarDiccionario(TComponent* owner, const TDiccionario& dictionary, QChar kind);

    bool DiccionariosConstruidos() const { return FBoDiccionarios; }
    const TDiccionario& TextoPlano() const { return FDcTextoPlano; }
    const TDiccionario& Campos() const { return FDcCampos; }
    const TDiccionario& Etiquetas() const { return FDcEtiquetas; }

    // The key of a text: trimmed of characters of code 32 and below, then
    // upper-cased by ASCII rules only.
    static QString NormalizeKey(const QString& text);
    // Trims characters of code 32 and below from both ends.
    static QString TrimLow(const QString& text);

private:
    std::unique_ptr<TKLngGdControlList> FControles;
    QString FStJsonText;
    std::optional<LenientJson::TNodo> FJsOLanguage;  // the parsed dictionary text
    TDiccionario FDcTextoPlano, FDcCampos, FDcEtiquetas;
    bool FBoDiccionarios = false;
};
