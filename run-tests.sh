#!/usr/bin/env bash
# Installs what is missing, builds, runs every test; then builds and runs the
# suite again with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# engine's tests with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

./scripts/install-deps.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== build with sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOULD_SANITIZE=ON
cmake --build build-asan -j"$jobs"
echo "== tests with sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan -j"$jobs" --output-on-failure

# The tests that run threads of the program: the engine's (capture, machine
# I/O poll, evaluation, archiver, alarm sound) and the detection cycle through
# the board simulator and the simulated cameras. Only their programs and the
# simulators they start are built. tsan_later leaves out the tests with a
# whole window and the cycle's thread, whose first reports are hand-overs the
# sanitizer cannot see yet: the call Qt queues to the cycle's thread when it
# stops (its event is made inside Qt), and the archive queue's lock, which it
# misses on the GUI thread.
echo "== build with ThreadSanitizer"
tsan_tests='^engine_|^network_test_cycle_reports$'
tsan_later='^engine_test_cycle|^engine_test_cameras$|^engine_test_cameraview$|^network_test_cycle_reports$'
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOULD_SANITIZE_THREAD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g"
mapfile -t tsan_targets < <(ctest --test-dir build-tsan -N -R "$tsan_tests" -E "$tsan_later" |
  sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build build-tsan -j"$jobs" --target stage iosim fakegige mouldmonitor "${tsan_targets[@]}"
echo "== tests with ThreadSanitizer"
# The window's memory figure counts the sanitizer's shadow memory too.
GTEST_FILTER=-CameraViewTest.OnlyTemplatesThatExistTakeMemory \
  ctest --test-dir build-tsan -j"$jobs" -R "$tsan_tests" -E "$tsan_later" --output-on-failure
