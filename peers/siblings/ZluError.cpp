// Stand-in for the suite's error library: records the error it is asked to
// show and reports it on the standard error stream.
#include "StandIn.h"

extern "C" ZLU_EXPORT void PGnMostrarError(uintptr_t window, const ZluChar* title, const ZluChar* kind,
                                           int32_t reserved, const ZluException* error) {
    const std::string cls = error ? standin::Utf8(error->className) : std::string();
    const std::string msg = error ? standin::Utf8(error->message) : std::string();
    standin::Log("ZluError", "PGnMostrarError",
                 {standin::Num("window", window), standin::Str("title", title), standin::Str("kind", kind),
                  {"reserved", std::to_string(reserved)}, standin::Str8("class", cls),
                  standin::Str8("message", msg)});
    std::fprintf(stderr, "ZluError [%s] %s: %s\n", standin::Utf8(kind).c_str(), cls.c_str(), msg.c_str());
}
