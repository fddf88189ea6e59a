#!/bin/sh
# The README's two examples against the program: a file written by write_words is the file
# lexpak --sort writes, and read_words gives back what lexpak unpacks.
#   run_examples.sh WRITE_WORDS READ_WORDS LEXPAK
set -eu
write=$1 read=$2 lexpak=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'crane\ncrate\n\xc3\xa9clat\nzebra\ncrane\nbrave\nab\nice cream\n' > list.txt
"$write" W5 < list.txt
"$lexpak" list.txt S5 --sort --quiet
cmp W5 S5
"$read" W5 > read.txt
"$lexpak" W5 back.txt / --lf --utf8 --quiet
cmp read.txt back.txt
"$read" W5 'C?A?E' > found.txt
printf 'CRANE\nCRATE\n' | cmp - found.txt
echo "the examples write and read what lexpak does"
