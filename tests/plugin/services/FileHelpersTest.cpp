// The whole-file helpers of the store and integration clients.
#include "core/Exceptions.h"
#include "services/IntegrationClientLibrary.h"
#include "services/MTOMClientLibrary.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using MTOMClientLibrary::TMTOMCustomObject;
using IntegrationClientLibrary::TIntegrationClientCustomObject;

namespace {
// Whole 32-bit words come from the generator and the loop sets the one to three bytes left over,
// so none stays uninitialized: for n = 1023, 255 words cover bytes 0 to 1019 and the loop sets
// 1020 to 1022.
QByteArray Random(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    for (qsizetype i = n / 4 * 4; i < n; ++i) b[i] = char(i * 7);
    return b;
}

// Googletest builds a new fixture object for each test, so every test has its own directory, which
// is deleted with its contents when the fixture goes.
class FileHelpers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};
}  // namespace

TEST_F(FileHelpers, RoundTripAroundTheBlockSize) {
    // Empty, one byte, both sides of 1024, then 1 MiB plus 3 bytes, which ends in a partial block.
    for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(1023), qsizetype(1024), qsizetype(1025), qsizetype(1048579)}) {
        const QByteArray bytes = Random(n);
        const QString file = Path("f.bin");
        TMTOMCustomObject::ByteArrayToFile(bytes, file);
        EXPECT_EQ(QFileInfo(file).size(), n);
        EXPECT_EQ(TMTOMCustomObject::FileToByteArray(file), bytes) << n;
        EXPECT_EQ(TIntegrationClientCustomObject::FileToByteArray(file), bytes) << n;
    }
}

TEST_F(FileHelpers, ReadOnlyFileIsReadable) {
    const QString file = Path("ro.pdf");
    TMTOMCustomObject::ByteArrayToFile("%PDF-1.4", file);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    EXPECT_EQ(TMTOMCustomObject::FileToByteArray(file), QByteArray("%PDF-1.4"));
    EXPECT_NO_THROW(ServiceFiles::CheckFileReadable(file));
}

TEST_F(FileHelpers, FailuresRaiseInputOutputErrors) {
    EXPECT_THROW(TMTOMCustomObject::FileToByteArray(Path("missing.pdf")), EInOutError);
    EXPECT_THROW(TMTOMCustomObject::FileToByteArray(dir.path()), EInOutError);
    EXPECT_THROW(TMTOMCustomObject::ByteArrayToFile("x", Path("no/such/folder/f.pdf")), EInOutError);
    // The check before a file is streamed raises the same errors.
    EXPECT_THROW(ServiceFiles::CheckFileReadable(Path("missing.pdf")), EInOutError);
    EXPECT_THROW(ServiceFiles::CheckFileReadable(dir.path()), EInOutError);
}

// A file streamed from disk has no such limit: only the whole-file read refuses it.
TEST_F(FileHelpers, TwoGigabytesAreRefusedBeforeAllocating) {
    const QString file = Path("huge.bin");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 31));  // sparse: nothing is written
    }
    EXPECT_THROW(TMTOMCustomObject::FileToByteArray(file), EInOutError);
    EXPECT_NO_THROW(ServiceFiles::CheckFileReadable(file));
}

TEST_F(FileHelpers, WritingReplacesAndEmptyArrayMakesAnEmptyFile) {
    const QString file = Path("r.txt");
    TMTOMCustomObject::ByteArrayToFile("a long first content", file);
    TMTOMCustomObject::ByteArrayToFile("short", file);
    EXPECT_EQ(TMTOMCustomObject::FileToByteArray(file), QByteArray("short"));
    TMTOMCustomObject::ByteArrayToFile(QByteArray(), file);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);
}
