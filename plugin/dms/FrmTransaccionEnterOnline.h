#pragma once
// The EnterOnline transaction forms ("Captura Parámetros Interface
// EnterOnline"): TFrmTransaccionEnterOnline sends one attachment under the
// event type preset from its document type or chosen from the list;
// TFrmTransactionBlockEnterOnline (FrmTransactionBlockEnterOnline.h) sends
// all attachments of an event-type node. Both send each file with a new
// transaction GUID and log the message identifier EnterOnline gave it. The
// data module DtmEnterOnlineData must exist first.
#include "services/HTTPRIOControllerLibrary.h"
#include "dms/TransaccionArchivos.h"

class TDBEdit;
class TKPField;

// What both EnterOnline forms share: the event rows of "Datos Básicos", the
// check and the send of each file.
class TFrmEnterOnlineComun : public TFrmTransaccionArchivos {
public:
    TFrmEnterOnlineComun(TComponent* owner, const QString& name);

    TDBEdit* DBEIDE_EVEN = nullptr;
    TDBEdit* DBEDtfNmbEvento = nullptr;
    TDBEdit* DBEDtfCodigoEvento = nullptr;
    TDBEdit* DBEDtfNegocio = nullptr;
    TDBEdit* DBEDtfEvento = nullptr;

    // The EnterOnline client of the file in progress.
    std::unique_ptr<HTTPRIOControllerLibrary::THTTPrioEnterOnlineClientObject> FHTTPrioCustomObject;

    bool SendFileToIntegrationService(MTOMClientLibrary::TInfoFile& InfoFile) override;
    void SpdBttnIntegracionClick(TComponent* Sender);

protected:
    // The event edits on the buffer (the event code's row gets `boton` when given).
    void FilasEvento(TKPField* boton);
};

class TFrmTransaccionEnterOnline : public TFrmEnterOnlineComun {
public:
    VESTREL_COMPONENT(TFrmTransaccionEnterOnline)
    explicit TFrmTransaccionEnterOnline(TComponent* owner = &Application);
    ~TFrmTransaccionEnterOnline() override;

    TDBEdit* DBECOD_EMPL = nullptr;
    TDBEdit* DBEDtfNmbEmpleado = nullptr;
    TKPField* KPldIdeEven = nullptr;
    TDBEdit* DBENOM_FILE = nullptr;

    // Fills the buffer from an attachment array: company, employee, file
    // name and the event type of the document type (when it has one).
    bool GetDataInformacionGUI(QVariantList& PDataIN) override;
    void KPldIdeEvenClick(TComponent* Sender);
};

// The single-file EnterOnline form of the running transfer; null outside one.
extern TFrmTransaccionEnterOnline* FrmTransaccionEnterOnline;

// Registers both EnterOnline forms with the main form's transaction factory.
void RegistrarTransaccionEnterOnline();
