#pragma once
// Wide strings across the module's C boundary.
//
// Two kinds of string cross the exported functions:
//
// - TBStr: the length-carrying UTF-16 string of the register-convention
//   exports (the OLE BSTR of the original platform). It travels BY VALUE as a
//   pointer and a length counted in UTF-16 code units; the text need not be
//   zero-terminated and may contain U+0000. A null `data` with length 0 is
//   the empty string; a null `data` with a non-zero length, or a negative
//   length, also reads as empty. An argument is borrowed for the call only:
//   the callee copies what it keeps, the caller keeps ownership.
//
//   A TBStr result travels through a hidden pointer to the result variable,
//   as on the original platform: `void f(TBStr* result)`. The text a result
//   points at belongs to the library that produced it, stays valid while that
//   library is loaded, and is never freed or changed by the caller (so no
//   SysFreeString is needed). The module's results are static constants.
//
// - TUnicodeStr: the reference-counted string layout of the platform's
//   stdcall wide-string arguments. Here it has the same shape as TBStr (a
//   borrowed pointer and a length), passed by value.
//
// The stdcall "W" exports take plain zero-terminated UTF-16 pointers
// (`const char16_t*`); a null pointer reads as the empty string.
//
// On this platform the register, stdcall and default C conventions are all
// the one C calling convention of the system ABI: the exports are plain
// `extern "C"` functions.
#include <QString>
#include <cstdint>

extern "C" {
struct TBStr {
    const char16_t* data;
    int32_t length;  // UTF-16 code units
};
}

using TUnicodeStr = TBStr;

// A copy of the text of a borrowed TBStr.
inline QString FromBStr(TBStr s) {
    if (!s.data || s.length <= 0) return QString();
    return QString(reinterpret_cast<const QChar*>(s.data), s.length);
}

// A borrowed view of `s`, valid while `s` lives and is not modified.
inline TBStr ToBStr(const QString& s) {
    return TBStr{reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size())};
}

// A copy of a zero-terminated UTF-16 text; null reads as empty.
inline QString FromPWideChar(const char16_t* p) {
    if (!p) return QString();
    return QString::fromUtf16(p);
}
