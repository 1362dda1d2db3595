#!/usr/bin/env bash
# Builds the frame scanner's libFuzzer target with clang (apart from the main
# build) and runs it for a minute. Corpus and findings stay in the build folder;
# earlier findings are replayed first. Fails when the fuzzer finds a crash.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${MM_TOOLS:?MM_TOOLS not set}/.." && pwd)
work="$build/fuzz-corpus/framescanner"
corpus="$work/corpus"
findings="$work/findings"
mkdir -p "$corpus" "$findings"

target="$work/fuzz_framescanner"
clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$here/fuzz_framescanner.cpp" "$root/engine/framescanner.cpp" -o "$target"

# Seeds: wanted outputs, read seed, then a stream.
seed() { printf "$2" > "$corpus/seed-$1"; }
seed frame      '\x05\x01\x87\x5f\x00\x23\x01\x05\x01\x89\xf5'
seed two        '\x00\x00\x01\x5f\x00\x01\x00\x00\x00\x60\xf5\x5f\x00\x02\x00\x00\x00\x61\xf5'
seed garbage    '\x00\x00\x02\x5f\x5f\x00\x01\x00\x00\x00\x60\xf5\xf5\x5f'
seed wrongsum   '\x00\x00\x03\x5f\x00\x01\x00\x00\x00\x61\xf5\x5f\x00\x01\x00\x00\x00\x60\xf5'

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

shopt -s nullglob
old=("$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*)
if [ ${#old[@]} -gt 0 ]; then
  echo "replaying ${#old[@]} earlier finding(s)"
  "$target" "${old[@]}" 2>&1 | tail -n 20
fi

cd "$work"
"$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus"
