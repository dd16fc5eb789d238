#pragma once
// The version block of the suite's binaries. Linux binaries carry no version
// resource, so ours carry a section ".vestrel.version" written at build time
// (cmake: vestrel_version_block): "Key=Value" texts, each ended by a NUL.
// It is read from the file itself; the binary is never loaded.
#include <QList>
#include <QPair>
#include <QString>

using TVersionValues = QList<QPair<QString, QString>>;

// The section's name inside the ELF file.
inline constexpr char kVersionSectionName[] = ".vestrel.version";

// True with the block's pairs in file order; false with the reason in
// `error` when the file cannot be read, is not an ELF file or has no block.
bool ReadVersionBlock(const QString& fileName, TVersionValues& values, QString& error);
