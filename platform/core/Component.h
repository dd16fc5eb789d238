#pragma once
// Named components with an owner, kept in creation order. Forms and data
// modules walk Components() in this order (translation, decoration, look-ups).
#include <QString>
#include <functional>
#include <vector>

class TDataSet;
class TDataSource;

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr, QString name = {});
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    QString Name;
    int Tag = 0;

    TComponent* Owner() const { return FOwner; }
    const std::vector<TComponent*>& Components() const { return FComponents; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* FindComponent(const QString& name) const;  // case-insensitive, as the platform's

    // Components that are Qt widgets are destroyed by their Qt parent; the
    // others are deleted by their owner. A widget component calls this with
    // false right after construction.
    void SetOwnerDeletes(bool v) { FOwnerDeletes = v; }
    bool OwnerDeletes() const { return FOwnerDeletes; }

    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    // The data properties a component publishes, for code that walks
    // components without knowing their classes: its DataSet, its DataSource
    // and the field named in its DataField. A component without the property
    // answers nullptr (false for DataField).
    virtual TDataSet* PublishedDataSet() const { return nullptr; }
    virtual TDataSource* PublishedDataSource() const { return nullptr; }
    virtual bool PublishedDataField(QString& field) const {
        (void)field;
        return false;
    }

private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    bool FOwnerDeletes = true;
};

// The platform's notify event: a handler that gets the sender.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

// Declares ClassName() for a component class.
#define VESTREL_COMPONENT(Name) \
    QString ClassName() const override { return QStringLiteral(#Name); }
