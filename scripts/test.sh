#!/usr/bin/env bash
# Every test: installs what is missing, builds, and runs CTest in the three build folders:
#   build       - the module, unit, integration and GUI tests, the VST3 validator, the real-time sanitizer run,
#                 the benchmarks
#   build-tsan  - the concurrency test and the editor's GUI tests under ThreadSanitizer
#   build-fuzz  - address and undefined-behaviour checks with the framework's assertions logged: the libFuzzer
#                 targets, each for a bounded time, and the GUI tests
# The GUI tests open real windows: every CTest run has an X display of its own from xvfb-run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

step "Dependencies"
"$REPO_ROOT/scripts/install-dependencies.sh"

run_ctest() {
    xvfb-run -a -s "-screen 0 1280x800x24" \
        ctest --test-dir "$REPO_ROOT/$1" --output-on-failure --parallel "$JOBS" --timeout 900
}

step "Main build (Release)"
configure_and_build build -DCMAKE_BUILD_TYPE=Release --
step "Main tests"
run_ctest build

step "ThreadSanitizer build"
configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIVRA_SANITIZER=thread -DPIVRA_BUILD_BENCHMARKS=OFF \
    -- pivra_sanitizer_checks
step "ThreadSanitizer tests"
run_ctest build-tsan

step "Fuzz build"
configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIVRA_SANITIZER=fuzzer -DPIVRA_BUILD_BENCHMARKS=OFF \
    -- pivra_sanitizer_checks
step "Fuzz tests"
run_ctest build-fuzz

step "All tests passed"
