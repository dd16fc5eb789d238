// The about box, the digiflags list (against the application-server peer)
// and the linked-libraries dialog (against the stand-in packages built
// beside the tests).
#include "tests/support/AppServerPeer.h"
#include "dataset/DBClient.h"
#include "dataset/DBCtrls.h"
#include "core/Dialogs.h"
#include "core/FormatSettings.h"
#include "core/Library.h"
#include "system/SystemExceptions.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dialogs/UDlgDependInfo.h"
#include "dialogs/UDlgDigiflags.h"
#include "dialogs/UGnAcerc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Shows a dialog through the dialog service and answers it at once.
template <class TDialog>
void ShowAndClose(TDialog& dlg) {
    // The responder has to exist before ShowModal, because it answers the request and lets the
    // call return. The ASSERT leaves only this helper; the calling test goes on after a failure.
    TRecordingResponder r;
    dlg.ShowModal();
    ASSERT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.Requests()[0].kind, TDialogRequest::ModalForm);
}

// ---- digiflags --------------------------------------------------------------------

TEST(DigiflagsSql, OneOrSeveralCodesBecomeOneCondition) {
    const QString base = QStringLiteral(
        " SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_DIGIF  WHERE ((EMP_VARI = :EMPVARI) OR (EMP_VARI = 0)) AND "
        "       ((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0))");
    // No codes means no extra condition. A single code keeps a blank before the closing
    // parenthesis, while two or more are joined with "  OR " and close without it. A quote inside
    // a code is doubled, so O'X is written 'O''X'.
    const struct {
        QStringList codes;
        QString tail;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("GDOCLOG")}, QStringLiteral(" AND (COD_VARI = 'GDOCLOG' )")},
        {{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral(" AND (COD_VARI = 'A'  OR COD_VARI = 'B')")},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         QStringLiteral(" AND (COD_VARI = 'A'  OR COD_VARI = 'B'  OR COD_VARI = 'C')")},
        {{QStringLiteral("O'X")}, QStringLiteral(" AND (COD_VARI = 'O''X' )")},
    };
    for (const auto& c : cases) EXPECT_EQ(DigiflagsSQL(c.codes), base + c.tail) << c.codes.join(',').toStdString();
}

// One peer process and its database serve the whole suite, while each test gets a new connection.
// The tests only read the added rows, so they can run in any order.
class DigiflagsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Peer = std::make_unique<TAppServerPeerProcess>();
        // A void suite set-up cannot report the failure for each test, so it just returns here and
        // SetUp asserts on Started() with the error text.
        if (!Peer->Started()) return;
        // Company 1 is given country 57, the value the first test expects from PaisEmpresa() and
        // the one that makes the country 57 row visible.
        Peer->ExecSql(QStringLiteral("UPDATE GN_EMPRE SET PAI_EMPR = 57 WHERE COD_EMPR = 1"));
        // Rows of other companies, countries and programs, which must not show.
        Peer->ExecSql(QStringLiteral(
            "INSERT INTO GN_DIGIF (COD_VARI, EMP_VARI, PAI_VARI, DES_VARI, VAL_VARI) VALUES "
            "('GDOCMAX', 2, 0, 'Otra empresa', '5'), ('GDOCLOG', 0, 57, 'Registrar en el país', 'N'), "
            "('GDOCLOG', 0, 1, 'País 1', 'X'), ('OTROPRG', 0, 0, 'Otro programa', '1')"));
    }
    static void TearDownTestSuite() { Peer.reset(); }
    void SetUp() override {
        ASSERT_TRUE(Peer->Started()) << Peer->Error().toStdString();
        conn.SetServerName(QStringLiteral("KVestrel.KVestrelDmr"));
        // Application.Tag selects the company whose codes are listed: 1 has a country in GN_EMPRE,
        // 77 has no row there. It is global, so TearDown sets it back to 0.
        Application.Tag = 1;
    }
    void TearDown() override { Application.Tag = 0; }

    // (code, value) of the rows listed, in the order the grid shows them.
    static QStringList Rows(TDlgDigiflags& dlg) {
        // Each row becomes "code=value|description". Code and value are trimmed of padding; the
        // description is compared as the dataset gives it. The walk leaves the cursor at the end.
        QStringList rows;
        TDataSet* ds = dlg.QryGnDigif;
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->FieldByName(QStringLiteral("COD_VARI"))->AsString().trimmed() + QLatin1Char('=') +
                        ds->FieldByName(QStringLiteral("VAL_VARI"))->AsString().trimmed() + QLatin1Char('|') +
                        ds->FieldByName(QStringLiteral("DtfDesVari"))->AsString();
        // Sorting as text makes the result independent of the order in which the database returns
        // rows, so expected lists must be written sorted, as with GDOCLOG=N before GDOCLOG=S.
        rows.sort();
        return rows;
    }

    static inline std::unique_ptr<TAppServerPeerProcess> Peer;
    SDCOMConnection conn{nullptr, QStringLiteral("DCOMCnction")};
};

TEST_F(DigiflagsTest, ListsTheProgramsCodesForTheCompanyAndItsCountry) {
    // For company 1 in country 57, GDOCLOG shows the added country row (N) and the general one
    // (S), but not the country 1 row (X). GDOCMAX shows 20, since the added value 5 belongs to
    // company 2.
    const struct {
        QStringList codes;
        QStringList rows;
    } cases[] = {
        {{QStringLiteral("GDOCLOG")},
         {QStringLiteral("GDOCLOG=N|Registrar en el país"), QStringLiteral("GDOCLOG=S|Registrar transferencias")}},
        {{QStringLiteral("GDOCLOG"), QStringLiteral("GDOCMAX")},
         {QStringLiteral("GDOCLOG=N|Registrar en el país"), QStringLiteral("GDOCLOG=S|Registrar transferencias"),
          QStringLiteral("GDOCMAX=20|Maximo de archivos por envio")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.join(',').toStdString());
        // Clearing the call log first makes sure that the reads examined below come from this
        // dialog and not from the previous case.
        Peer->ClearCalls();
        TDlgDigiflags dlg(nullptr, &conn, c.codes);
        ShowAndClose(dlg);
        EXPECT_EQ(dlg.PaisEmpresa(), 57);
        EXPECT_EQ(Rows(dlg), c.rows);
        const QJsonArray reads = Peer->CallsOf(QStringLiteral("GetRecords"));
        ASSERT_FALSE(reads.isEmpty());
        // Only the last read is checked, since the dialog may read other data before the list.
        // Both sides are trimmed because the generated statement begins with a blank.
        EXPECT_EQ(reads.last().toObject().value("commandText").toString().trimmed(), DigiflagsSQL(c.codes).trimmed());
        EXPECT_EQ(reads.last().toObject().value("provider").toString(), QStringLiteral("DtsPTemporal"));
    }
}

TEST_F(DigiflagsTest, ACompanyWithoutItsRowUsesCountryOne) {
    // With no company row the country falls back to 1. The country 1 row (X) therefore appears and
    // the country 57 row (N) disappears, while the general row (S) stays.
    Application.Tag = 77;
    TDlgDigiflags dlg(nullptr, &conn, {QStringLiteral("GDOCLOG")});
    ShowAndClose(dlg);
    EXPECT_EQ(dlg.PaisEmpresa(), 1);
    EXPECT_EQ(Rows(dlg), (QStringList{QStringLiteral("GDOCLOG=S|Registrar transferencias"),
                                      QStringLiteral("GDOCLOG=X|País 1")}));
}

// Both queries start from a filter left on them by an earlier use: the list
// drops it before it opens.
TEST_F(DigiflagsTest, AFilterLeftOnTheQueriesIsDroppedBeforeTheyOpen) {
    TDlgDigiflags dlg(nullptr, &conn, {QStringLiteral("GDOCLOG")});
    dlg.QryTemporal->Filter = QStringLiteral("COD_EMPR = 999");
    dlg.QryGnDigif->Filter = QStringLiteral("COD_VARI = 'NINGUNO'");
    dlg.QryTemporal->Filtered = dlg.QryGnDigif->Filtered = true;
    ShowAndClose(dlg);
    EXPECT_EQ(dlg.PaisEmpresa(), 57);
    EXPECT_EQ(Rows(dlg), (QStringList{QStringLiteral("GDOCLOG=N|Registrar en el país"),
                                      QStringLiteral("GDOCLOG=S|Registrar transferencias")}));
    for (TDataSet* ds : {static_cast<TDataSet*>(dlg.QryGnDigif), static_cast<TDataSet*>(dlg.QryTemporal)}) {
        EXPECT_TRUE(ds->Filter.isEmpty());
        EXPECT_FALSE(ds->Filtered);
    }
}

TEST_F(DigiflagsTest, TheGridsTitlesAreCentred) {
    TDlgDigiflags dlg(nullptr, &conn, {QStringLiteral("GDOCLOG")});
    ShowAndClose(dlg);
    QAbstractItemModel* model = dlg.DbgGnDigif->model();
    ASSERT_EQ(model->columnCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
}

TEST_F(DigiflagsTest, TheGridsColumnsKeepTheirWidthsOnceTheListIsLoaded) {
    TDlgDigiflags dlg(nullptr, &conn, {QStringLiteral("GDOCLOG")});
    for (int vez = 1; vez <= 2; ++vez) {  // each show loads the list again
        SCOPED_TRACE(vez);
        ShowAndClose(dlg);
        ASSERT_EQ(dlg.DbgGnDigif->model()->columnCount(), 3);
        EXPECT_EQ(dlg.DbgGnDigif->columnWidth(0), 76);
        EXPECT_EQ(dlg.DbgGnDigif->columnWidth(1), 412);
        EXPECT_EQ(dlg.DbgGnDigif->columnWidth(2), 96);
    }
}

TEST_F(DigiflagsTest, TheDialogKeepsItsOwnCopyOfTheCodes) {
    QStringList codes{QStringLiteral("GDOCLOG")};
    TDlgDigiflags dlg(nullptr, &conn, codes);
    // The caller's list grows after the dialog is built. If the dialog held a reference to it,
    // Codigos() would return two codes.
    codes << QStringLiteral("GDOCMAX");
    EXPECT_EQ(dlg.Codigos(), QStringList{QStringLiteral("GDOCLOG")});
    EXPECT_EQ(dlg.Caption(), QStringLiteral("Digiflags asociados al proceso"));
}

// ---- linked libraries ---------------------------------------------------------------

class DependInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        // The variable names a log in the test's own folder. The first test takes the existence of
        // that file as the sign that a package was loaded, so it must be set before a dialog is
        // shown.
        qputenv("VESTREL_PACKAGE_LOAD_LOG", Tmp.filePath(QStringLiteral("loaded.log")).toUtf8());
    }
    void TearDown() override {
        // Environment variables belong to the whole process, so a folder left set here would
        // redirect the package look-ups of later tests.
        qunsetenv("VESTREL_PACKAGE_LOAD_LOG");
        qunsetenv("VESTREL_LIB_DIR");
    }
    // Each row as "name|folder|version|date".
    static QStringList Rows(TDlgDependInfo& dlg) {
        QStringList rows;
        TDataSet* ds = dlg.cdsMain;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cols;
            // The column order here fixes the layout of the expected strings: name, folder,
            // version, date.
            for (const char* f : {"LIB_NOMB", "LIB_FILE", "LIB_VERS", "LIB_FECH"})
                cols << ds->FieldByName(QLatin1String(f))->AsString();
            rows << cols.join(QLatin1Char('|'));
        }
        return rows;
    }
    QTemporaryDir Tmp;
};

TEST_F(DependInfoTest, ListsEachPackageFromItsFileWithoutLoadingIt) {
    TDlgDependInfo dlg;
    ShowAndClose(dlg);
    const QString folder = LibraryDirectory() + QLatin1Char('/');
    // The expected rows follow the order of PaquetesVinculados(), and Rows() does not sort here,
    // so the order of the list is checked too.
    QStringList expected;
    for (const QString& p : PaquetesVinculados()) {
        const QString file = LibraryPath(p);
        ASSERT_FALSE(file.isEmpty()) << p.toStdString();
        // ZudorYallomb.bpl has no version block. Its row still appears, but with version and date
        // empty, even though the file itself has a modification date.
        const bool sinBloque = p == QLatin1String("ZudorYallomb.bpl");
        expected << QStringList{p, folder, sinBloque ? QString() : QStringLiteral("1.0.0.0"),
                                sinBloque ? QString() : DateTimeToStr(QFileInfo(file).lastModified())}
                        .join(QLatin1Char('|'));
    }
    // This must be checked before Rows(), which moves the cursor through to the end of the
    // dataset.
    EXPECT_EQ(dlg.cdsMain->RecNo(), 1);
    EXPECT_EQ(Rows(dlg), expected);
    EXPECT_FALSE(QFile::exists(Tmp.filePath(QStringLiteral("loaded.log")))) << "a package was loaded";
}

TEST_F(DependInfoTest, PackagesNotInTheFolderAreLeftOut) {
    // The copies are made before VESTREL_LIB_DIR is set, while LibraryPath() still finds the built
    // packages. Setting it first would make the look-up search the empty temporary folder.
    for (const char* p : {"ZudorGnProce.bpl", "ZudorYallomb.bpl"})
        ASSERT_TRUE(QFile::copy(LibraryPath(QLatin1String(p)), Tmp.filePath(LibraryFileName(QLatin1String(p)))));
    qputenv("VESTREL_LIB_DIR", Tmp.path().toUtf8());
    TDlgDependInfo dlg;
    ShowAndClose(dlg);
    const QStringList rows = Rows(dlg);
    ASSERT_EQ(rows.size(), 2);
    // Only the start of this row is compared, as its date depends on when the copy was made. The
    // next row can be compared whole because its version and date are empty.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("ZudorGnProce.bpl|") + Tmp.path() + QStringLiteral("/|1.0.0.0|")));
    EXPECT_EQ(rows[1], QStringLiteral("ZudorYallomb.bpl|") + Tmp.path() + QStringLiteral("/||"));
}

TEST_F(DependInfoTest, VersionDataComesFromTheBlockOrRaises) {
    TEXEVersionData d;
    GetEXEVersionData(LibraryPath(QStringLiteral("ZudorCorvane.bpl")), d);
    EXPECT_EQ(d.FileVersion, QStringLiteral("1.0.0.0"));
    EXPECT_EQ(d.FileDescription, QStringLiteral("Paquete base de CORVANE"));
    EXPECT_EQ(d.OriginalFileName, QStringLiteral("ZudorCorvane.so"));
    EXPECT_EQ(d.CompanyName, QStringLiteral("Corvane S.A.S."));
    // This field must come back empty, not raise, while the other fields of the same block are
    // filled.
    EXPECT_TRUE(d.LegalTrademarks.isEmpty());

    // Not an ELF file, a cut-off one, a missing one, one without a block.
    QFile text(Tmp.filePath(QStringLiteral("texto.bpl")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no soy una biblioteca");
    // Closing writes the buffered text to disk, so that the reader opens a complete file. The same
    // holds for the cut-off copy below.
    text.close();
    QFile whole(LibraryPath(QStringLiteral("ZudorCorvane.bpl")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(Tmp.filePath(QStringLiteral("cortada.so")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // An ELF header takes at most 64 bytes, so these 200 keep a valid start and drop what follows.
    // The reader has to notice that the file ends too early, not just check the signature.
    cut.write(whole.read(200));
    cut.close();
    for (const QString& f : {text.fileName(), cut.fileName(), Tmp.filePath(QStringLiteral("nada.so")),
                             LibraryPath(QStringLiteral("ZudorYallomb.bpl"))}) {
        // A new record for each file makes the empty version below meaningful: a failed read must
        // not leave data in it.
        TEXEVersionData e;
        EXPECT_THROW(GetEXEVersionData(f, e), EOSError) << f.toStdString();
        EXPECT_TRUE(e.FileVersion.isEmpty());
    }
}

// ---- about box ----------------------------------------------------------------------

TEST(AboutBox, FiguresAreFormattedWithoutACap) {
    // The argument is in bytes and the text in KB: 2 × 2^30 / 1024 = 2,097,152. The 64 GB case
    // shows that large sizes are not cut down to a 32-bit limit.
    EXPECT_EQ(MemoriaTotalTexto(2ull << 30), QStringLiteral("2,097,152 KB"));
    EXPECT_EQ(MemoriaTotalTexto(64ull << 30), QStringLiteral("67,108,864 KB"));
    EXPECT_EQ(MemoriaTotalTexto(512 * 1024), QStringLiteral("512 KB"));
    EXPECT_EQ(MemoriaUsadaTexto(37), QStringLiteral("37 %"));
    // Free space is shown in MB, so 1234567 shifted left by 20 bits comes back as 1,234,567.
    EXPECT_EQ(LibreTexto(1234567ull << 20), QStringLiteral("1,234,567 MB libres"));
}

TEST(AboutBox, ShowsThisMachinesFigures) {
    TFrmGnAcerc box;
    box.PGn_Acercade(QStringLiteral("Sistema HR - Transferencia de Archivos "), QStringLiteral("KVESTREL"),
                     QStringLiteral("01/02/2026"), QStringLiteral("4.2.0.1"), QStringLiteral("03/04/2026"),
                     QStringLiteral("4.2.0.9"));
    ShowAndClose(box);
    // Physical pages times page size gives the installed memory in bytes. The cast to 64 bits
    // comes before the product, so it cannot overflow a narrower long.
    const quint64 memory = quint64(sysconf(_SC_PHYS_PAGES)) * quint64(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(box.LblMemoriaTotal->text(), MemoriaTotalTexto(memory));
    EXPECT_TRUE(box.LblMemoriaUsada->text().endsWith(QStringLiteral(" %")));
    // chopped(2) drops the blank and the percent sign, leaving the number. The load changes from
    // moment to moment, so only its range is checked.
    const int load = box.LblMemoriaUsada->text().chopped(2).toInt();
    EXPECT_TRUE(load >= 0 && load <= 100);
    struct statvfs fs {};
    ASSERT_EQ(statvfs(".", &fs), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize bytes. The division
    // by 1048576 turns bytes into MB.
    const double freeMb = double(fs.f_bavail) * double(fs.f_frsize) / 1048576.0;
    QString shown = box.lblLibre->text();
    ASSERT_TRUE(shown.endsWith(QStringLiteral(" MB libres"))) << shown.toStdString();
    shown.chop(10);
    // Other processes may write to the disk between the two readings, so the tolerance is 64 MB or
    // 1% of the free space, whichever is larger: 1,000 MB when 100,000 are free.
    EXPECT_NEAR(shown.remove(QLatin1Char(',')).toDouble(), freeMb, std::max(64.0, freeMb * 0.01));

    // Only the part of the title after " - " is shown, without its trailing blank.
    EXPECT_EQ(box.LblCaption->text(), QStringLiteral("Transferencia de Archivos"));
    EXPECT_EQ(box.lblArchivo->text(), QStringLiteral("KVESTREL"));
    EXPECT_EQ(box.LblFechaCliente->text(), QStringLiteral("01/02/2026"));
    EXPECT_EQ(box.nVersionCliente->text(), QStringLiteral("4.2.0.1"));
    EXPECT_EQ(box.LblFechaServidor->text(), QStringLiteral("03/04/2026"));
    EXPECT_EQ(box.nVersionServidor->text(), QStringLiteral("4.2.0.9"));
    EXPECT_TRUE(box.LblCprght->text().contains(QString::number(QDate::currentDate().year())));
}

TEST(AboutBox, WithoutAFileNameShowsTheProgramsPath) {
    TFrmGnAcerc box;
    // The caption is read before the call as the reference: with an empty file name it must keep
    // this text and not change to "B".
    const QString design = box.LblCaption->text();
    box.PGn_Acercade(QStringLiteral("A - B"), QString(), {}, {}, {}, {});
    ShowAndClose(box);
    EXPECT_EQ(box.LblCaption->text(), design);
    // The program's path is shown in lower case, so the expected path is lowered too.
    EXPECT_EQ(box.lblArchivo->text(), QCoreApplication::applicationFilePath().toLower());
}

}  // namespace
