#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build, once with AddressSanitizer + UndefinedBehaviorSanitizer. The test
# fixtures start the peers they need on free loopback ports and stop them.
# The normal build's tests include the desktop suite (ctest label "desktop"):
# the demo under Xvfb and openbox, driven with xdotool; a failing step leaves a
# screenshot under build/tests/gui/desktop/runs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# A private runtime folder for Qt (mode 0700) for the build's tools, so that
# nothing warns about it. The tests run without it: each test process makes
# its own (a folder shared by all of them upsets LeakSanitizer at exit).
runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
build_env=(env XDG_RUNTIME_DIR="$runtime")
test_env=(env -u XDG_RUNTIME_DIR)

"${build_env[@]}" "$here/scripts/setup.sh" "$here/build"
(cd "$here/build" && "${test_env[@]}" ctest --output-on-failure -j"$jobs" --timeout 300)

if [[ "${VESTREL_SKIP_SANITIZE:-}" != 1 ]]; then
  "${build_env[@]}" "$here/scripts/setup.sh" "$here/build-asan" -DVESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # The sanitizer build uses the default compiler (GCC): its AddressSanitizer
  # runtime carries LeakSanitizer, so leaks fail the run too.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd "$here/build-asan" && "${test_env[@]}" ctest --output-on-failure -j"$jobs" --timeout 600)
fi

# The answer reader and the base64 decoder under libFuzzer, for a bounded time.
if [[ "${VESTREL_SKIP_FUZZ:-}" != 1 ]]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" "${build_env[@]}" "$here/scripts/fuzz.sh" > "$here/build/fuzz.log" 2>&1 \
    || { tail -50 "$here/build/fuzz.log"; echo "fuzzing found a fault"; exit 1; }
  grep -E '^(==|Done)' "$here/build/fuzz.log"
fi
