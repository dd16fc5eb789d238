// Stand-in for the suite's notes library: records each print request.
#include "peers/siblings/StandIn.h"

// Turns a print request into one log entry, with the window as a number and the seven texts as
// strings, under the library and function names; the function itself prints nothing and gives its
// caller no result.
extern "C" ZLU_EXPORT void PImprimirNota(uintptr_t appWindow, const ZluChar* remoteServer, const ZluChar* user,
                                         const ZluChar* formName, const ZluChar* fieldName, const ZluChar* topic,
                                         const ZluChar* alias, const ZluChar* statement) {
    standin::Log("ZluNota", "PImprimirNota",
                 {standin::Num("window", appWindow), standin::Str("remoteServer", remoteServer),
                  standin::Str("user", user), standin::Str("formName", formName),
                  standin::Str("fieldName", fieldName), standin::Str("topic", topic), standin::Str("alias", alias),
                  standin::Str("statement", statement)});
}
