#pragma once
// The linked-libraries dialog: for the suite's run-time packages, the folder
// each is taken from, its file version and its file date. Versions are read
// from the files themselves (their version block); no package is loaded.
#include "core/Forms.h"

#include <QStringList>

class TClientDataSet;
class TDataSource;
class TDBGrid;

struct TEXEVersionData {
    QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
        OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild, DateModified;
};

struct TDependInfo {
    QString FileName;   // the package's name as listed
    QString Ruta;       // its folder, with a trailing separator
    QString Version;
    QString Fecha;
};

// Reads a file's version block; raises EOSError when the file has none or
// cannot be read. DateModified is the file's last write, in the process-wide
// date and time format.
void GetEXEVersionData(const QString& FileName, TEXEVersionData& Data);

// The packages listed, in order.
const QStringList& PaquetesVinculados();

class TDlgDependInfo : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TDlgDependInfo)
    explicit TDlgDependInfo(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TDlgDependInfo() override;

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void MostrarInfoDependencias();
    // Empty record when the package is not in the libraries' folder.
    void getLibraryInfo(const QString& FileName, TDependInfo& Info);

    TDBGrid* DbgMain = nullptr;
    TDataSource* DtsMain = nullptr;
    TClientDataSet* cdsMain = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
