// Stand-in for the suite's parameter library: the value the menu leaves for
// a program, kept in <root>/ZluParams.value so a test or the menu stand-in
// can preset it.
#include "peers/siblings/StandIn.h"

#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::u16string gReturned;  // the buffer GetParams hands out

std::string ValueFile() { return standin::Root() + "/ZluParams.value"; }
}

extern "C" ZLU_EXPORT const ZluChar* GetParams(void) {
    std::ifstream in(ValueFile(), std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    const std::string value = ss.str();
    gReturned = standin::Utf16(value);
    standin::Log("ZluParams", "GetParams", {standin::Str8("result", value)});
    return gReturned.c_str();
}

extern "C" ZLU_EXPORT void SetParams(const ZluChar* value) {
    const std::string v = standin::Utf8(value);
    standin::Log("ZluParams", "SetParams", {standin::Str8("value", v)});
    ::mkdir(standin::Root().c_str(), 0700);
    // The hand-off value is for this user only.
    const int fd = ::open(ValueFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t done = 0; done < v.size();) {
        const ssize_t n = ::write(fd, v.data() + done, v.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}
