/*
 * Keeps the two sides of ownership in step: the owner's list and the component's back pointer
 * change together in InsertComponent and RemoveComponent, which construction and destruction also
 * use.
 */
#include "core/Component.h"
#include <algorithm>

TComponent::TComponent(TComponent* owner, QString name) : Name(std::move(name)) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Detach first, then delete what this owner is responsible for, last first.
    auto owned = std::move(FComponents);
    FComponents.clear();
    // With the back pointers cleared first, a child's destructor does not call back into this
    // half-destroyed owner.
    for (auto* c : owned) c->FOwner = nullptr;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if ((*it)->FOwnerDeletes) delete *it;
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const QString& name) const {
    for (auto* c : FComponents)
        if (c->Name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    // Leaving the old owner first avoids being listed twice; inserting again under the same owner
    // moves the component to the end.
    if (c->FOwner) c->FOwner->RemoveComponent(c);
    c->FOwner = this;
    FComponents.push_back(c);
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end()) FComponents.erase(it);
    c->FOwner = nullptr;
}
