/*
 * Shows the queued files of a block in a read-only grid and prepares the event row they are sent
 * under. The constructor ties the grid to the module's in-memory list, and GetDataInformacionGUI
 * fills that list and the separate event buffer. The list is a snapshot of Files, so the
 * attachments must be queued before that call.
 */
#include "dms/FrmTransactionBlockEnterOnline.h"

#include "dataset/DBCtrls.h"
#include "dms/DtmEnterOnlineData.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

TFrmTransactionBlockEnterOnline* FrmTransactionBlockEnterOnline = nullptr;

TFrmTransactionBlockEnterOnline::TFrmTransactionBlockEnterOnline(TComponent* owner)
    : TFrmEnterOnlineComun(owner, QStringLiteral("FrmTransactionBlockEnterOnline")) {
    FilasEvento(nullptr);
    DBGrid1 = new TDBGrid(this, TbShtBasicos);
    DBGrid1->Name = QStringLiteral("DBGrid1");
    DBGrid1->Columns() = {TColumn{QStringLiteral("COD_EMPL"), {}, -1, true, QColor(), true},
                          TColumn{QStringLiteral("NMB_EMPL"), {}, 225, true, QColor(), true},
                          TColumn{QStringLiteral("NOM_FILE"), {}, -1, true, QColor(), true}};
    DBGrid1->ReadOnly = true;
    if (DtmEnterOnlineData) DBGrid1->SetDataSource(DtmEnterOnlineData->DtsGnLgentMemory);
    DBGrid1->ColumnsChanged();
    // With an empty label Fila adds no label widget, so the grid gets the full width.
    Fila(QString(), {DBGrid1});
}

TFrmTransactionBlockEnterOnline::~TFrmTransactionBlockEnterOnline() {
    DoDestroy();
    if (FrmTransactionBlockEnterOnline == this) FrmTransactionBlockEnterOnline = nullptr;
}

bool TFrmTransactionBlockEnterOnline::GetDataInformacionGUI(QVariantList& PDataIN) {
    auto at = [&](int i) { return i < PDataIN.size() ? PDataIN[i] : QVariant(); };
    SClientDataSet* lista = DtmEnterOnlineData->ClntDtStGnLgent;
    // The list is recreated empty on each call, so files listed earlier do not appear again.
    CerrarBuffer(lista);
    lista->CreateDataSet();
    SClientDataSet* b = DtmEnterOnlineData->SClntDtStGnLgent;
    CerrarBuffer(b);
    b->Open();
    b->Insert();
    b->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(at(3).toInt());
    b->FieldByName(QStringLiteral("IDE_EVEN"))->SetAsInteger(at(0).toInt());
    // Controls stay detached while rows are added, so the grid does not follow each append; First
    // runs before they return, which leaves the grid on the first file.
    lista->DisableControls();
    for (const auto& f : Files) {
        lista->Append();
        lista->FieldByName(QStringLiteral("COD_EMPL"))->SetAsFloat(f->CodEmpl);
        lista->FieldByName(QStringLiteral("IDE_EVEN"))->SetAsInteger(1);
        lista->FieldByName(QStringLiteral("NOM_FILE"))->SetAsString(f->AdjNomb);
        lista->Post();
    }
    lista->First();
    lista->EnableControls();
    return true;
}
