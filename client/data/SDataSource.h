#pragma once
// The suite's data source: the platform's, with a navigator reference.
#include "dataset/DB.h"

class TDBNavigator;

class SDataSource : public TDataSource {
public:
    VESTREL_COMPONENT(SDataSource)
    explicit SDataSource(TComponent* owner = nullptr) : TDataSource(owner) {}

    TDBNavigator* SNavigator() const { return FSNavigator; }
    void SetSNavigator(TDBNavigator* n) { FSNavigator = n; }
    bool Designing = false;
    // Walks the owner's components (not while designing); changes nothing.
    void UpdateComponentRequiredColor();

private:
    TDBNavigator* FSNavigator = nullptr;
};
