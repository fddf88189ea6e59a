#!/bin/sh
# The examples built against an installed libgridlex, as its users build them: with the flags
# pkg-config gives (the shared library, then the archive alone) and with CMake's
# find_package(gridlex) (gridlex::gridlex and gridlex::gridlex_static); each program then
# writes and reads a file, the one linked to the archive needing no libgridlex.so at all.
#   check_installed.sh PREFIX LIBDIR EXAMPLES_DIR CMAKE
# LIBDIR is below PREFIX (lib, or lib/x86_64-linux-gnu for a package's /usr).
set -eu
prefix=$1 libdir=$2 examples=$3 cmake=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cc=${CC:-cc}
# Only the installed gridlex.pc, not the host's own.
export PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig" PKG_CONFIG_PATH=
pkg-config --exists gridlex || fail "pkg-config finds no gridlex.pc in $prefix/$libdir/pkgconfig"
cflags=$(pkg-config --cflags gridlex)
libs=$(pkg-config --libs gridlex)
# The archive in place of the shared library, with what it needs beside it.
static_libs=$(pkg-config --static --libs gridlex | sed 's/-lgridlex\( \|$\)/-l:libgridlex.a\1/')

# roundtrip WRITE READ: a file written by one and read by the other holds the words given,
# upper-cased, sorted and each once; a pattern finds those it fits.
roundtrip() {
  printf 'crane\nzebra\ncrate\ncrane\n\303\251clat\n' | "$1" "$work/W5" || fail "$1 wrote no W5"
  printf 'CRANE\nCRATE\nZEBRA\n\303\211CLAT\n' > "$work/expected"
  "$2" "$work/W5" > "$work/read.txt" || fail "$2 did not read W5"
  cmp -s "$work/expected" "$work/read.txt" || fail "$2 read other words than $1 wrote: $(cat "$work/read.txt")"
  "$2" "$work/W5" 'CRA?E' | cmp -s - "$work/expected.cra" || fail "$2 with a pattern"
}
printf 'CRANE\nCRATE\n' > "$work/expected.cra"

# build OUTPUT SOURCE LIBS...: the compiler's complaints, if any, cut to their beginning.
build() {
  out=$1 source=$2
  shift 2
  # shellcheck disable=SC2086 # the flags are words
  $cc -std=c99 -Wall -Wextra -Werror $cflags -o "$out" "$source" "$@" > "$work/cc.log" 2>&1 || {
    head -n 30 "$work/cc.log" >&2
    return 1
  }
}
for example in read_words write_words pack_list; do
  # shellcheck disable=SC2086
  build "$work/$example" "$examples/$example.c" $libs ||
    fail "$example.c does not build with pkg-config --cflags --libs gridlex"
done
# shellcheck disable=SC2086
build "$work/read_static" "$examples/read_words.c" $static_libs ||
  fail "read_words.c does not build against libgridlex.a with pkg-config --static --libs gridlex"
readelf -d "$work/read_static" | grep -q 'NEEDED.*libgridlex' && fail "read_words linked static still needs libgridlex.so"

LD_LIBRARY_PATH="$prefix/$libdir" roundtrip "$work/write_words" "$work/read_words"
LD_LIBRARY_PATH="$prefix/$libdir" roundtrip "$work/write_words" "$work/read_static"
printf 'crane\nbrave\nice\n' > "$work/list.txt"
(cd "$work" && LD_LIBRARY_PATH="$prefix/$libdir" ./pack_list list.txt L > report.txt) || fail "pack_list"
grep -qx 'kept: 3' "$work/report.txt" || fail "pack_list's report: $(cat "$work/report.txt")"
[ -s "$work/L5" ] && [ -s "$work/L3" ] || fail "pack_list wrote no L5 and L3"

# A CMake project of a user's, the shared library for one program and the archive for the other.
mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(gridlex_user C CXX)
find_package(gridlex 5 REQUIRED)
add_executable(read_words $examples/read_words.c)
target_link_libraries(read_words PRIVATE gridlex::gridlex)
add_executable(write_words $examples/write_words.c)
target_link_libraries(write_words PRIVATE gridlex::gridlex_static)
CMAKE
"$cmake" -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  > "$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "find_package(gridlex) in a user's project"; }
"$cmake" --build "$work/project/build" > "$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building against gridlex::gridlex and gridlex::gridlex_static"; }
readelf -d "$work/project/build/write_words" | grep -q 'NEEDED.*libgridlex' &&
  fail "write_words linked to gridlex::gridlex_static still needs libgridlex.so"
readelf -d "$work/project/build/read_words" | grep -q 'NEEDED.*libgridlex.so.0' ||
  fail "read_words linked to gridlex::gridlex does not need libgridlex.so.0"
LD_LIBRARY_PATH="$prefix/$libdir" roundtrip "$work/project/build/write_words" "$work/project/build/read_words"
echo "the examples build and run against the library installed in $prefix"
