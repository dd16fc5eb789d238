/*
 * Fills a read-only grid with one row for each listed package that can be located, using file data
 * alone. The constructor wires an in-memory dataset to the grid and creates it; each show event
 * then empties it and walks the fixed package list. For each name, getLibraryInfo resolves the
 * path and GetEXEVersionData supplies version and date. A package that cannot be located yields an
 * empty record and no row, while one whose version block cannot be read keeps a row with its name
 * and folder.
 */
#include "dialogs/UDlgDependInfo.h"

#include "dataset/DBClient.h"
#include "dataset/DBCtrls.h"
#include "core/FormatSettings.h"
#include "core/Library.h"
#include "system/SystemExceptions.h"
#include "system/VersionBlock.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

// Maps version-block keys to record members through a table of member pointers, so reading another
// value takes one more table entry. The error is raised before Data is touched, and a key absent
// from the block leaves its member as the caller passed it.
void GetEXEVersionData(const QString& FileName, TEXEVersionData& Data) {
    TVersionValues values;
    QString error;
    if (!ReadVersionBlock(FileName, values, error)) throw EOSError(error);
    const std::pair<const char*, QString TEXEVersionData::*> keys[] = {
        {"CompanyName", &TEXEVersionData::CompanyName},         {"FileDescription", &TEXEVersionData::FileDescription},
        {"FileVersion", &TEXEVersionData::FileVersion},         {"InternalName", &TEXEVersionData::InternalName},
        {"LegalCopyright", &TEXEVersionData::LegalCopyright},   {"LegalTrademarks", &TEXEVersionData::LegalTrademarks},
        {"OriginalFileName", &TEXEVersionData::OriginalFileName}, {"ProductName", &TEXEVersionData::ProductName},
        {"ProductVersion", &TEXEVersionData::ProductVersion},   {"Comments", &TEXEVersionData::Comments},
        {"PrivateBuild", &TEXEVersionData::PrivateBuild},       {"SpecialBuild", &TEXEVersionData::SpecialBuild},
    };
    for (const auto& [key, field] : keys)
        for (const auto& [k, v] : values)
            if (k == QLatin1String(key)) {
                // The first entry with a matching key wins; the break ignores later duplicates.
                Data.*field = v;
                break;
            }
    // The date comes from the file system, not from the version block, and DateModified keeps its
    // earlier value if the file does not exist.
    const QFileInfo fi(FileName);
    if (fi.exists()) Data.DateModified = DateTimeToStr(fi.lastModified());
}

const QStringList& PaquetesVinculados() {
    // Built once on the first call, so the returned reference stays valid for later callers. The
    // order here is the order of the rows.
    static const QStringList paquetes = {
        QStringLiteral("ZudorCorvane.bpl"),   QStringLiteral("ZudorCorvaneR.bpl"),  QStringLiteral("ZudorGnQuorvel.bpl"),
        QStringLiteral("ZudorGnOskrit.bpl"),  QStringLiteral("ZudorGnProce.bpl"),   QStringLiteral("ZudorGnFendrup.bpl"),
        QStringLiteral("ZudorYallomb.bpl"),
    };
    return paquetes;
}

TDlgDependInfo::TDlgDependInfo(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
    Name = QStringLiteral("DlgDependInfo");
    SetCaption(QStringLiteral("Librerías Vinculadas"));
    Position = poOwnerFormCenter;
    setWindowFlags(Qt::Tool);
    setMinimumSize(629, 194);
    resize(629, 240);

    cdsMain = new TClientDataSet(this);
    cdsMain->Name = QStringLiteral("cdsMain");
    const struct {
        const char* name;
        int size;
        const char* label;
    } campos[] = {{"LIB_NOMB", 255, "Nombre"}, {"LIB_FILE", 1024, "Ruta"}, {"LIB_VERS", 80, "Versión"},
                  {"LIB_FECH", 80, "Fecha"}};
    // Labels go through fromUtf8 because some carry accents, as in "Versión"; the field names are
    // plain ASCII.
    for (const auto& c : campos)
        cdsMain->AddField(QLatin1String(c.name), TFieldType::ftString, c.size)->SetDisplayLabel(QString::fromUtf8(c.label));
    DtsMain = new TDataSource(this);
    DtsMain->Name = QStringLiteral("DtsMain");
    DtsMain->SetDataSet(cdsMain);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    DbgMain = new TDBGrid(this, this);
    DbgMain->Name = QStringLiteral("DbgMain");
    DbgMain->ReadOnly = true;
    DbgMain->Columns() = {TColumn{QStringLiteral("LIB_NOMB"), {}, 140, true, QColor(), false},
                          TColumn{QStringLiteral("LIB_FILE"), {}, 205, true, QColor(), false},
                          TColumn{QStringLiteral("LIB_VERS"), {}, 78, true, QColor(), false},
                          TColumn{QStringLiteral("LIB_FECH"), {}, 147, true, QColor(), false}};
    DbgMain->SetDataSource(DtsMain);
    DbgMain->ColumnsChanged();
    raiz->addWidget(DbgMain);
    // Must come after the AddField loop, because FormCreate creates the dataset from the fields
    // defined there.
    FormCreate(this);
}

TDlgDependInfo::~TDlgDependInfo() { DoDestroy(); }

void TDlgDependInfo::FormCreate(TComponent* Sender) {
    (void)Sender;
    cdsMain->CreateDataSet();
}

void TDlgDependInfo::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] { FormShow(this); });
}

void TDlgDependInfo::FormShow(TComponent* Sender) {
    (void)Sender;
    MostrarInfoDependencias();
}

void TDlgDependInfo::MostrarInfoDependencias() {
    // Every show event reloads the list, so without this the rows would be duplicated on the
    // second show.
    cdsMain->EmptyDataSet();
    for (const QString& paquete : PaquetesVinculados()) {
        TDependInfo info;
        getLibraryInfo(paquete, info);
        // An empty Ruta is how getLibraryInfo reports a package it could not locate.
        if (info.Ruta.trimmed().isEmpty()) continue;
        cdsMain->CheckBrowseMode();
        cdsMain->Append();
        cdsMain->FieldByName(QStringLiteral("LIB_NOMB"))->SetAsString(info.FileName);
        cdsMain->FieldByName(QStringLiteral("LIB_FILE"))->SetAsString(info.Ruta);
        cdsMain->FieldByName(QStringLiteral("LIB_VERS"))->SetAsString(info.Version);
        cdsMain->FieldByName(QStringLiteral("LIB_FECH"))->SetAsString(info.Fecha);
        cdsMain->Post();
    }
    // Appending leaves the cursor on the last row added; this brings the grid back to the top.
    cdsMain->First();
}

void TDlgDependInfo::getLibraryInfo(const QString& FileName, TDependInfo& Info) {
    // Clears whatever the caller's record held, so an early return hands back an empty one.
    Info = TDependInfo();
    // Found where the suite's libraries are loaded from, and read from the
    // file: the package's code never runs just to be listed.
    const QString path = LibraryPath(FileName);
    if (path.isEmpty()) return;
    Info.FileName = FileName;
    Info.Ruta = QFileInfo(path).absolutePath() + QLatin1Char('/');
    try {
        TEXEVersionData data;
        // Reads into a local record, so when this throws neither Version nor Fecha is set, even if
        // the file has a date.
        GetEXEVersionData(path, data);
        Info.Version = data.FileVersion;
        Info.Fecha = data.DateModified;
    } catch (const Exception&) {
        // A package without version information is listed with its folder only.
    }
}
