/*
 * Visits the owner's components outside design mode without changing them.
 */
#include "data/SDataSource.h"

void SDataSource::UpdateComponentRequiredColor() {
    if (Designing || !Owner()) return;
    for (TComponent* c : Owner()->Components()) (void)c;
}
