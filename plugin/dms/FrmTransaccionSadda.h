#pragma once
// The SADDA transaction form ("Captura Parámetros Interface Sadda"): the
// employee, the SADDA department chosen from its list, the document type
// with its series and subseries; "Integración" sends every queued file to
// SADDA through the integration service and logs each outcome with the
// identifier SADDA gave it. The data module DtmSaddaData must exist first.
#include "services/HTTPRIOControllerLibrary.h"
#include "dms/TransaccionArchivos.h"

class TDBEdit;
class TKPField;

class TFrmTransaccionSadda : public TFrmTransaccionArchivos {
public:
    VESTREL_COMPONENT(TFrmTransaccionSadda)
    explicit TFrmTransaccionSadda(TComponent* owner = &Application);
    ~TFrmTransaccionSadda() override;

    TDBEdit* DBECOD_EMPL = nullptr;
    TDBEdit* DBEDtfNmbEmpleado = nullptr;
    TDBEdit* DBECOD_DEPA = nullptr;
    TKPField* KPldCodDepa = nullptr;
    TDBEdit* DBEDtfNmbDepartamento = nullptr;
    TDBEdit* DBECOD_SEDC = nullptr;
    TDBEdit* DBEDtfNmbSerie = nullptr;
    TDBEdit* DBECOD_SUDC = nullptr;
    TDBEdit* DBEDtfNmbSubSerie = nullptr;
    TDBEdit* DBECOD_DOCU = nullptr;
    TDBEdit* DBEDtfNmbDocumento = nullptr;

    // The SADDA client of the file in progress.
    std::unique_ptr<HTTPRIOControllerLibrary::THTTPrioSaddaClientObject> FHTTPrioCustomObject;

    // Fills the parameter buffer from an attachment array: company,
    // employee, document type and the type's series and subseries.
    bool GetDataInformacionGUI(QVariantList& PDataIN) override;
    bool SendFileToIntegrationService(MTOMClientLibrary::TInfoFile& InfoFile) override;
    void SpdBttnIntegracionClick(TComponent* Sender);
    void KPldCodDepaClick(TComponent* Sender);
};

// The SADDA form of the running transfer; null outside one.
extern TFrmTransaccionSadda* FrmTransaccionSadda;

// Registers the SADDA form with the main form's transaction factory.
void RegistrarTransaccionSadda();
