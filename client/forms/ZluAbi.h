/* The C boundary of the suite's sibling libraries ZluParams, ZluError and
 * ZluNota. Text crosses as zero-terminated UTF-16 strings. A string a library
 * returns belongs to the library and stays valid until its next call. An
 * exception crosses as its class name and its message. */
#ifndef ZLU_ABI_H
#define ZLU_ABI_H

#include <stdint.h>
#ifdef __cplusplus
extern "C" {
typedef char16_t ZluChar;
#else
#include <uchar.h>
typedef char16_t ZluChar;
#endif

typedef struct ZluException {
    const ZluChar* className;
    const ZluChar* message;
} ZluException;

/* ZluParams: "GetParams", "SetParams". */
typedef const ZluChar* (*ZluGetParamsProc)(void);
typedef void (*ZluSetParamsProc)(const ZluChar* value);

/* ZluError: "PGnMostrarError"(form window, form title, kind letter, 0, exception). */
typedef void (*ZluMostrarErrorProc)(uintptr_t window, const ZluChar* title, const ZluChar* kind,
                                    int32_t reserved, const ZluException* error);

/* ZluNota: "PImprimirNota"(application window, remote server, user, form name,
 * field name, topic, alias, notes statement). */
typedef void (*ZluImprimirNotaProc)(uintptr_t appWindow, const ZluChar* remoteServer, const ZluChar* user,
                                    const ZluChar* formName, const ZluChar* fieldName, const ZluChar* topic,
                                    const ZluChar* alias, const ZluChar* statement);

#define ZLU_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
}
#endif
#endif
