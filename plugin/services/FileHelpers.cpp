#include "services/FileHelpers.h"

#include "core/Exceptions.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ServiceFiles {

namespace {
[[noreturn]] void IoError(int code) {
    throw EInOutError(QStringLiteral("I/O error %1: %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code))));
}

struct TFd {
    int fd = -1;
    ~TFd() { if (fd >= 0) ::close(fd); }
    // The descriptor is cleared before closing, so when a failed close throws, the destructor does
    // not close the same number again.
    void Close() {
        const int f = fd;
        fd = -1;
        if (::close(f) != 0) IoError(errno);
    }
};

constexpr qint64 kMaxFileSize = 0x7FFFFFFF;  // sizes are 32-bit signed quantities
constexpr qsizetype kBlock = 1 << 20;

// Opens the file read-only into f; its size. Raises as the readers do.
qint64 OpenForReading(const QString& FileName, TFd& f) {
    const QByteArray path = QFile::encodeName(FileName);
    f.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) IoError(errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) IoError(errno);
    if (S_ISDIR(st.st_mode)) IoError(EISDIR);
    return qint64(st.st_size);
}
}  // namespace

void CheckFileReadable(const QString& FileName) {
    TFd f;
    OpenForReading(FileName, f);
    f.Close();
}

QByteArray FileToByteArray(const QString& FileName) {
    TFd f;
    const qint64 size = OpenForReading(FileName, f);
    if (size > kMaxFileSize) IoError(EFBIG);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype want = std::min(kBlock, bytes.size() - done);
        const ssize_t got = ::read(f.fd, bytes.data() + done, size_t(want));
        if (got < 0) {
            if (errno == EINTR) continue;
            IoError(errno);
        }
        if (got == 0) break;  // the file shrank while being read
        done += got;
    }
    bytes.resize(done);
    f.Close();
    return bytes;
}

void ByteArrayToFile(const QByteArray& ByteArray, const QString& FileName) {
    const QByteArray path = QFile::encodeName(FileName);
    TFd f;
    f.fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (f.fd < 0) IoError(errno);
    qsizetype done = 0;
    while (done < ByteArray.size()) {
        const ssize_t put = ::write(f.fd, ByteArray.constData() + done, size_t(ByteArray.size() - done));
        if (put < 0) {
            if (errno == EINTR) continue;
            IoError(errno);
        }
        // Zero progress without an error could repeat forever, so it counts as a failure.
        if (put == 0) IoError(EIO);
        done += put;
    }
    f.Close();
}

}  // namespace ServiceFiles
