#!/bin/sh
# The README's two examples against the program: a file written by write_words is the file
# lexpak --sort writes, and read_words gives back what lexpak unpacks. The README shows them as
# they are in examples/, the files built here.
#   run_examples.sh WRITE_WORDS READ_WORDS PACK_LIST LEXPAK README
set -eu
write=$1 read=$2 pack=$3 lexpak=$4 readme=$5
examples=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The README's C blocks, in order: the reading example, then the packing one.
awk -v dir="$dir" '/^```c$/ { n++; inside = 1; next } /^```$/ { inside = 0 } inside { print > (dir "/readme" n ".c") }' "$readme"
cmp "$dir/readme1.c" "$examples/read_words.c" || { echo "the README's first C example is not examples/read_words.c" >&2; exit 1; }
cmp "$dir/readme2.c" "$examples/pack_list.c" || { echo "the README's second C example is not examples/pack_list.c" >&2; exit 1; }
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
# pack_list packs as lexpak --lengths=3-15 --letters --sort does, and prints its report.
"$pack" list.txt L > report.txt
"$lexpak" list.txt C --lengths=3-15 --letters --sort --report --quiet 2> expected.txt
for n in 3 4 5 6 7 8 9 10 11 12 13 14 15; do cmp "L$n" "C$n"; done
grep -v '^C[0-9]*:' expected.txt | grep -v '^lexpak: warning: ' > classes.txt
grep -v '^warning: ' report.txt | cmp - classes.txt
echo "the examples write, read and pack what lexpak does"
