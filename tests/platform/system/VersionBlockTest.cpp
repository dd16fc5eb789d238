// Reading the version block from ELF files of both classes, whole and cut short.
#include "system/VersionBlock.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A little-endian ELF file of the given class with three sections: the null
// section, the section-name table and the version block.
QByteArray ElfWithBlock(bool is64, const QByteArray& block) {
    const int ehsize = is64 ? 64 : 52, shentsize = is64 ? 64 : 40, w = is64 ? 8 : 4;
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + kVersionSectionName + '\0';
    QByteArray out(ehsize, '\0');
    auto put = [&out](int off, quint64 v, int bytes) {
        if (out.size() < off + bytes) out.resize(off + bytes, '\0');
        for (int i = 0; i < bytes; ++i) out[off + i] = char((v >> (8 * i)) & 0xFF);
    };
    out.replace(0, 4, "\x7f" "ELF");
    out[4] = char(is64 ? 2 : 1);
    out[5] = 1;
    out[6] = 1;
    const quint64 namesOff = quint64(ehsize), blockOff = namesOff + quint64(names.size());
    const quint64 shoff = blockOff + quint64(block.size());
    out += names;
    out += block;
    put(is64 ? 0x28 : 0x20, shoff, w);
    put(is64 ? 0x34 : 0x28, quint64(ehsize), 2);
    put(is64 ? 0x3A : 0x2E, quint64(shentsize), 2);
    put(is64 ? 0x3C : 0x30, 3, 2);
    put(is64 ? 0x3E : 0x32, 1, 2);
    auto section = [&](int i, quint32 name, quint64 off, quint64 size) {
        const int h = int(shoff) + i * shentsize;
        put(h, name, 4);
        put(h + 4, i ? 3 : 0, 4);
        put(h + (is64 ? 0x18 : 0x10), off, w);
        put(h + (is64 ? 0x20 : 0x14), size, w);
        put(h + shentsize - 1, 0, 1);
    };
    section(0, 0, 0, 0);
    section(1, 1, namesOff, quint64(names.size()));
    section(2, 11, blockOff, quint64(block.size()));
    return out;
}

class VersionBlock : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes) {
        const QString path = FDir.filePath(QStringLiteral("f%1.so").arg(++FCount));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_F(VersionBlock, ReadsTheBlockOfEitherClass) {
    const QByteArray block("FileVersion=1.2.3\0ProductName=Vestrel\0", 39);
    for (bool is64 : {false, true}) {
        SCOPED_TRACE(is64 ? "64-bit" : "32-bit");
        TVersionValues values;
        QString error;
        ASSERT_TRUE(ReadVersionBlock(Write(ElfWithBlock(is64, block)), values, error)) << error.toStdString();
        const TVersionValues expected{{"FileVersion", "1.2.3"}, {"ProductName", "Vestrel"}};
        EXPECT_EQ(values, expected);
    }
}

// A file shorter than its class's header is not an ELF file; one that holds
// the whole header but not the section table has damaged section headers.
TEST_F(VersionBlock, FilesCutShortAreRefusedByTheirClassesHeaderSize) {
    struct Case {
        bool is64;
        int size;
        const char* error;
    } cases[] = {
        {false, 51, "is not an ELF file"},
        {false, 52, "has damaged section headers"},
        {true, 52, "is not an ELF file"},
        {true, 58, "is not an ELF file"},
        {true, 63, "is not an ELF file"},
        {true, 64, "has damaged section headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.is64 ? "64-bit, " : "32-bit, ") << c.size << " bytes");
        const QString path = Write(ElfWithBlock(c.is64, QByteArray("A=1\0", 4)).left(c.size));
        TVersionValues values{{"old", "value"}};
        QString error;
        EXPECT_FALSE(ReadVersionBlock(path, values, error));
        EXPECT_TRUE(values.isEmpty());
        EXPECT_EQ(error.toStdString(), (path + " " + c.error).toStdString());
    }
}

}  // namespace
