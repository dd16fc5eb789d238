#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build, once with AddressSanitizer + UndefinedBehaviorSanitizer. The test
# fixtures start the peers they need on free loopback ports and stop them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

"$here/scripts/setup.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j"$jobs" --timeout 300)

if [[ "${VESTREL_SKIP_SANITIZE:-}" != 1 ]]; then
  "$here/scripts/setup.sh" "$here/build-asan" -DVESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 600)
fi
