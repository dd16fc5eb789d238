#pragma once
// Whole-file reads and writes for attachment bytes, and the check that a
// file to be streamed can be read.
#include <QByteArray>
#include <QString>

namespace ServiceFiles {

// The whole file's contents. Opens the file read-only; refuses files of
// 2 GB or more before allocating; the array is sized by what was actually
// read. Raises EInOutError (with the system's error code) on any failure;
// the file is closed before the error leaves.
QByteArray FileToByteArray(const QString& FileName);

// Raises what FileToByteArray raises when the file cannot be opened for
// reading (missing, a folder, no permission), without reading it and
// whatever its size: the check before a file is streamed from disk.
void CheckFileReadable(const QString& FileName);

// Writes the bytes to the file, replacing any file of that name; a short
// write is an error. Raises EInOutError on any failure.
void ByteArrayToFile(const QByteArray& ByteArray, const QString& FileName);

}  // namespace ServiceFiles
