#pragma once
// The document-type chooser of a DocuWare send ("Tabla de Retención
// Documental"): the user's document types with the division of each, and,
// for a direct load of a new file, the employee the document belongs to.
// "Integración" closes it with OK; the chosen type is the current row of the
// types dataset. Both data modules must exist before it is created.
#include "core/Forms.h"

class QLabel;
class QPushButton;
class TDBEdit;
class TDBGrid;
class TKPField;

class TFrmDocumento : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmDocumento)
    explicit TFrmDocumento(TComponent* owner = &Application);
    ~TFrmDocumento() override;

    QLabel* Label1 = nullptr;
    TDBEdit* DBEcod_empl = nullptr;
    TKPField* KPFldCodEmpl = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Fills the employee list of KPFldCodEmpl and, while the employee
    // document is being inserted, opens it.
    void KPFldCodEmplClick(TComponent* Sender);

protected:
    // The grids' columns fit the types and divisions being shown.
    void showEvent(QShowEvent* event) override;
};

// The chooser of the running DocuWare action; null outside one.
extern TFrmDocumento* FrmDocumento;
