#!/bin/sh
# The shared library: its soname, the API's symbols as the only ones it defines for others, and
# a program linked against it that reads a file.
#   check_exports.sh LIBRARY SONAME READ_WORDS WRITE_WORDS
set -eu
library=$1 soname=$2 read=$3 write=$4
[ "$soname" = libgridlex.so.0 ] || { echo "soname $soname, not libgridlex.so.0" >&2; exit 1; }
others=$(nm -D --defined-only "$library" | awk '{ print $NF }' | grep -v '^gridlex_' || true)
[ -z "$others" ] || { echo "exported besides the API:" >&2; echo "$others" | head >&2; exit 1; }
for symbol in gridlex_open_file gridlex_next gridlex_create_file gridlex_commit gridlex_error_text; do
  nm -D --defined-only "$library" | grep -q " $symbol\$" || { echo "$symbol not exported" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'crane\ncrate\nzebra\n' | "$write" "$dir/W5"
printf 'CRANE\nCRATE\n' > "$dir/expected"
LD_LIBRARY_PATH=$(dirname "$library") "$read" "$dir/W5" 'CRA*' | cmp - "$dir/expected"
echo "libgridlex.so.0 exports the API alone"
