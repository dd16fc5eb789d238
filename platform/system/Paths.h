#pragma once
// The configuration root and the mapping of the suite's Windows paths
// ("c:\Corvane\Version\help.ini") onto it.
#include <QString>

// The configuration root: $VESTREL_ROOT, or $HOME/.corvane when unset or empty.
// Read on every call, so a test may point it elsewhere at run time.
QString ConfigRoot();

// Maps a Windows path onto the local file system:
//  - "c:\Corvane\Version\help.ini" and "\Corvane\x" -> <root>/Corvane/Version/help.ini
//    (drive letter dropped, backslashes become '/');
//  - a relative path keeps being relative, with '/' separators;
//  - a path already in local form ("/tmp/x") is kept.
// Each component that exists on disk under another letter case is replaced by
// the existing spelling; the first missing component and the rest are kept
// as written.
QString MapWindowsPath(const QString& windowsPath);

// Resolves each existing component of a local path case-insensitively, as above.
QString ResolvePathCaseInsensitive(const QString& localPath);
