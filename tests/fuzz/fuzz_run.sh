# Shared by the fuzz tests: builds one libFuzzer target with clang (apart from
# the main build) and runs it for a minute. Corpus and findings stay in the
# build folder; earlier findings are replayed first. Fails when the fuzzer
# finds a crash.
#   fuzz_build <name> <clang++ arguments...>   then seeds into "$corpus", then fuzz_run
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${MM_TOOLS:?MM_TOOLS not set}/.." && pwd)

fuzz_build() {
  local name=$1
  shift
  work="$build/fuzz-corpus/$name"
  corpus="$work/corpus"
  findings="$work/findings"
  target="$work/fuzz_$name"
  mkdir -p "$corpus" "$findings"
  clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$@" -o "$target"
}

# seed <file name> <printf format of the bytes>
seed() { printf "$2" > "$corpus/seed-$1"; }

fuzz_run() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
  shopt -s nullglob
  local old=("$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*)
  if [ ${#old[@]} -gt 0 ]; then
    echo "replaying ${#old[@]} earlier finding(s)"
    "$target" "${old[@]}" 2>&1 | tail -n 20
  fi
  cd "$work"
  "$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$@" "$corpus"
}
