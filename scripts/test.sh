#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build, once with AddressSanitizer + UndefinedBehaviorSanitizer. The test
# fixtures start the peers they need on free loopback ports and stop them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# A private runtime folder for Qt (mode 0700), so that nothing warns about it.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

"$here/scripts/setup.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j"$jobs" --timeout 300)

if [[ "${VESTREL_SKIP_SANITIZE:-}" != 1 ]]; then
  "$here/scripts/setup.sh" "$here/build-asan" -DVESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # The sanitizer build uses the default compiler (GCC): its AddressSanitizer
  # runtime carries LeakSanitizer, so leaks fail the run too.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 600)
fi

# The answer reader and the base64 decoder under libFuzzer, for a bounded time.
if [[ "${VESTREL_SKIP_FUZZ:-}" != 1 ]]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" "$here/scripts/fuzz.sh" > "$here/build/fuzz.log" 2>&1 \
    || { tail -50 "$here/build/fuzz.log"; echo "fuzzing found a fault"; exit 1; }
  grep -E '^(==|Done)' "$here/build/fuzz.log"
fi
