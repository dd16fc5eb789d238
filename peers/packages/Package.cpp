// A stand-in run-time package: its only code tells that it was loaded, so a
// test can see that listing the packages never runs it.
#include <cstdio>
#include <cstdlib>

namespace {
struct TLoadMark {
    TLoadMark() {
        if (const char* path = std::getenv("VESTREL_PACKAGE_LOAD_LOG")) {
            if (FILE* f = std::fopen(path, "a")) {
                std::fprintf(f, "%s\n", VESTREL_PACKAGE_NAME);
                std::fclose(f);
            }
        }
    }
} gLoadMark;
}  // namespace

extern "C" __attribute__((visibility("default"))) const char* PackageName() { return VESTREL_PACKAGE_NAME; }
