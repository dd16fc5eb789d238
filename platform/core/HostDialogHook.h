#pragma once
// The host program's say over the dialogs of the libraries it loads. A
// library's dialog service that has no responder of its own first offers
// each request to the function the host program exports under the name
// kVestrelHostDialogHook (looked up in the process's global scope); a host
// that answers returns 1 and sets *result: a modal result, or for the
// opening of a file or program non-zero when it was opened. Returning 0
// leaves the request to the library. Texts are zero-terminated UTF-16.
#include <cstdint>

extern "C" {
struct TVestrelHostDialog {
    int32_t kind;  // TDialogRequest::Kind: 0 message, 1 modal form, 2 open file, 3 save file, 4 open, 5 start
    int32_t type;  // TMsgDlgType of a message
    const char16_t* caption;
    const char16_t* text;
    const char16_t* formClass;
    const char16_t* target;
    uintptr_t window;  // the window the request is shown over; 0 when none
};
typedef int32_t (*TVestrelHostDialogHook)(const TVestrelHostDialog* request, int32_t* result);
}

inline constexpr const char* kVestrelHostDialogHook = "VestrelHostDialog";
