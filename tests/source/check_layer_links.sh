#!/usr/bin/env bash
# The layer libraries of cmake/layers.cmake on a small project of their own: a
# lower folder's file that calls a function of a higher one fails the build,
# and builds once the README lists it as built with that folder.
# Usage: check_layer_links.sh <source root> <cmake> <generator>
set -u
root=${1:?source root}
cmake=${2:?cmake}
generator=${3:?generator}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; echo "--- output:"; echo "$out" | tail -40; exit 1; }

mkdir -p "$tree/src/cmake"
cp "$root/cmake/layers.cmake" "$tree/src/cmake/"
cat >"$tree/src/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(layerlinks LANGUAGES CXX)
add_library(mm_base INTERFACE)
target_include_directories(mm_base INTERFACE ${CMAKE_SOURCE_DIR})
include(cmake/layers.cmake)
mm_read_layer_exceptions(${CMAKE_SOURCE_DIR}/README.md)
foreach(dir ${MM_LAYERS})
  add_subdirectory(${dir})
endforeach()
mm_add_layer_link_checks()
CM
n=0
for d in platform core engine kit screens network settings; do
    mkdir -p "$tree/src/$d"
    echo 'mm_add_layer()' >"$tree/src/$d/CMakeLists.txt"
    n=$((n + 1))
    echo "int ${d}_value() { return $n; }" >"$tree/src/$d/$d.cpp"
done
# engine/ calls down (core) and, in its second file, up (screens).
echo 'int core_value(); int engine_sum() { return core_value() + 1; }' >"$tree/src/engine/sum.cpp"
echo 'int screens_value(); int engine_view() { return screens_value(); }' >"$tree/src/engine/view.cpp"
printf 'Layers.\n\n<!-- layer exceptions -->\n<!-- end of layer exceptions -->\n' >"$tree/src/README.md"

out=$("$cmake" -S "$tree/src" -B "$tree/build" -G "$generator" 2>&1) || fail "the project does not configure"
out=$("$cmake" --build "$tree/build" 2>&1) && fail "engine/ calling up into screens/ linked"
grep -q 'screens_value' <<<"$out" || fail "the failed link does not name the symbol reached up"

# Listed as built with screens/, the file links there; every layer still checks.
printf 'Layers.\n\n<!-- layer exceptions -->\n- `engine/view.cpp`, built with `screens/`: reaches the views\n<!-- end of layer exceptions -->\n' \
    >"$tree/src/README.md"
out=$("$cmake" -S "$tree/src" -B "$tree/build" 2>&1) || fail "the project does not configure again"
out=$("$cmake" --build "$tree/build" 2>&1) || fail "the listed file does not build with screens/"
for d in platform core engine kit screens network settings; do
    [ -x "$tree/build/mm_layer_link_$d" ] || fail "no link check for $d/"
done
echo "a symbol reached up a layer fails to link; a listed file builds with the layer it reaches"
