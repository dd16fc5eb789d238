#pragma once
// The digiflags list: the program's configuration flags that apply to the
// current company (Application.Tag) and its country, with their
// descriptions and values.
#include "core/Forms.h"

#include <QStringList>
#include <memory>

class SClientDataSet;
class SDataSource;
class SDCOMConnection;
class TDBGrid;
class TField;

// The statement that lists the digiflags of the given codes.
QString DigiflagsSQL(const QStringList& codes);

class TDlgDigiflags : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TDlgDigiflags)
    TDlgDigiflags(TComponent* AOwner, SDCOMConnection* pConexionDcom, const QStringList& pSlCodDigi);
    ~TDlgDigiflags() override;

    void FormShow(TComponent* Sender);
    void LoadDigiflags();
    void QryGnDigifCalcFields(TComponent* DataSet);

    TDBGrid* DbgGnDigif = nullptr;
    SDataSource* DtsGnDigif = nullptr;
    SClientDataSet* QryGnDigif = nullptr;
    SClientDataSet* QryTemporal = nullptr;
    TField* QryGnDigifCOD_VARI = nullptr;
    TField* QryGnDigifDtfDesVari = nullptr;
    TField* QryGnDigifDES_VARI = nullptr;
    TField* QryGnDigifVAL_VARI = nullptr;

    short PaisEmpresa() const { return fSmPaiEmpr; }
    const QStringList& Codigos() const { return *fArCodVari; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Preparar(SClientDataSet* ds);
    short fSmPaiEmpr = 1;
    std::unique_ptr<QStringList> fArCodVari;
    SDCOMConnection* fDcomConnection = nullptr;
};
