#include "system/VersionBlock.h"

#include <QFile>
#include <cstring>

namespace {

// Reads little- or big-endian unsigned integers of the ELF file.
class TElfReader {
public:
    TElfReader(const QByteArray& d, bool bigEndian) : FData(d), FBig(bigEndian) {}
    // Subtracting avoids the wrap-around that off + len could suffer. With 100 bytes, off 96 and
    // len 8 fail, since 4 bytes remain.
    bool Has(quint64 off, quint64 len) const {
        return off <= quint64(FData.size()) && len <= quint64(FData.size()) - off;
    }
    // Makes no range check. The most significant byte goes in first, so the little-endian bytes 34
    // 12 give 0x1234.
    quint64 U(quint64 off, int bytes) const {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto b = static_cast<unsigned char>(FData.at(qsizetype(off) + (FBig ? i : bytes - 1 - i)));
            v = (v << 8) | b;
        }
        return v;
    }

private:
    const QByteArray& FData;
    bool FBig;
};

}  // namespace

bool ReadVersionBlock(const QString& fileName, TVersionValues& values, QString& error) {
    values.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray data = f.readAll();
    // The header is 52 bytes long in a 32-bit file and 64 in a 64-bit one.
    const bool is64 = data.size() > 4 && data.at(4) == 2;
    if (data.size() < (is64 ? 64 : 52) || !data.startsWith("\x7f" "ELF")) {
        error = QStringLiteral("%1 is not an ELF file").arg(fileName);
        return false;
    }
    const TElfReader r(data, data.at(5) == 2);
    const int w = is64 ? 8 : 4;
    const quint64 shoff = r.U(is64 ? 0x28 : 0x20, w);
    const quint64 shentsize = r.U(is64 ? 0x3A : 0x2E, 2);
    const quint64 shnum = r.U(is64 ? 0x3C : 0x30, 2);
    const quint64 shstrndx = r.U(is64 ? 0x3E : 0x32, 2);
    const quint64 minEntry = is64 ? 0x40 : 0x28;
    auto bad = [&] {
        error = QStringLiteral("%1 has damaged section headers").arg(fileName);
        return false;
    };
    if (shentsize < minEntry || shstrndx >= shnum || !r.Has(shoff, shnum * shentsize)) return bad();
    // Offset and size of section i.
    auto section = [&](quint64 i, quint64& off, quint64& size) {
        const quint64 h = shoff + i * shentsize;
        off = r.U(h + (is64 ? 0x18 : 0x10), w);
        size = r.U(h + (is64 ? 0x20 : 0x14), w);
        return r.Has(off, size);
    };
    quint64 strOff = 0, strSize = 0;
    if (!section(shstrndx, strOff, strSize)) return bad();
    for (quint64 i = 0; i < shnum; ++i) {
        const quint64 nameOff = r.U(shoff + i * shentsize, 4);
        if (nameOff >= strSize) continue;
        const char* name = data.constData() + strOff + nameOff;
        const size_t room = size_t(strSize - nameOff);
        if (strnlen(name, room) == room || strcmp(name, kVersionSectionName) != 0) continue;
        quint64 off = 0, size = 0;
        if (!section(i, off, size)) return bad();
        for (const QByteArray& item : data.mid(qsizetype(off), qsizetype(size)).split('\0')) {
            const qsizetype eq = item.indexOf('=');
            if (eq > 0) values.append({QString::fromUtf8(item.left(eq)), QString::fromUtf8(item.mid(eq + 1))});
        }
        return true;
    }
    error = QStringLiteral("%1 carries no version information").arg(fileName);
    return false;
}
