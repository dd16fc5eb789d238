// Shared helpers of the stand-in sibling libraries: UTF-16 to UTF-8, the
// JSON call log named by VESTREL_SIBLING_LOG, and the configuration root.
#pragma once
#include "forms/ZluAbi.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace standin {

inline std::string Utf8(const ZluChar* s) {
    std::string out;
    if (!s) return out;
    for (; *s; ++s) {
        uint32_t c = *s;
        // Reading s[1] stays within the string: after a high surrogate in last place it is the
        // terminator, which fails the test. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[1]) - 0xDC00);
            ++s;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form and becomes the replacement
            // character.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte takes the high bits, each following byte six more: 0xE9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // A byte that starts no sequence, or one cut off by the end of the string, keeps these
        // defaults: one replacement character, one byte consumed, so the loop always advances.
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) { c = b; }
        else if ((b >> 5) == 6 && i + 1 < s.size()) { c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F); n = 2; }
        else if ((b >> 4) == 14 && i + 2 < s.size()) { c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); n = 3; }
        else if ((b >> 3) == 30 && i + 3 < s.size()) {
            c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            // 0x1F600 less 0x10000 is 0xF600; its upper ten bits give D83D, its lower ten DE00.
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

inline std::string JsonString(const std::string& s) {
    std::string out = "\"";
    // Taken as unsigned so that UTF-8 bytes from 0x80 up are not negative, which would put them
    // among the control characters; they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// One field of a log line: a name and its already-encoded JSON value.
using Field = std::pair<const char*, std::string>;

// A null pointer is logged as "", the same as an empty string.
inline Field Str(const char* name, const ZluChar* v) { return {name, JsonString(Utf8(v))}; }
inline Field Str8(const char* name, const std::string& v) { return {name, JsonString(v)}; }
// Written without quotes, as a JSON number; a negative argument would appear as its wrapped
// unsigned value.
inline Field Num(const char* name, unsigned long long v) { return {name, std::to_string(v)}; }

// Appends {"lib":..,"call":..,fields...} as one line to VESTREL_SIBLING_LOG.
inline void Log(const char* lib, const char* call, const std::vector<Field>& fields) {
    // Looked up on each call, so a change of the variable takes effect at the next line; unset or
    // empty turns logging off.
    const char* path = std::getenv("VESTREL_SIBLING_LOG");
    if (!path || !*path) return;
    std::string line = "{\"lib\":" + JsonString(lib) + ",\"call\":" + JsonString(call);
    // Names go in unescaped and values as they are, so values must already be JSON, as Str, Str8
    // and Num make them.
    for (const auto& f : fields) line += ",\"" + std::string(f.first) + "\":" + f.second;
    line += "}\n";
    // The finished line is appended in one write and the file closed again, so it can be read
    // between calls. If it cannot be opened, the line is dropped and the caller goes on.
    if (FILE* f = std::fopen(path, "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

// The configuration root: VESTREL_ROOT, else $HOME/.corvane.
inline std::string Root() {
    // An empty variable counts as unset. Without HOME the result is "./.corvane", relative to the
    // working directory.
    if (const char* r = std::getenv("VESTREL_ROOT"); r && *r) return r;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.corvane";
}

}  // namespace standin
