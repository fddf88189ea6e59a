#!/bin/bash
# The awk packer against GRIDLEX files worked out by hand: awk_pack_test.sh AWK awk_pack.awk
set -u
awk_bin=$1
packer=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# expect NAME N INPUT(printf format) EXPECTED(hex bytes)
expect() {
  local name=$1 n=$2 input=$3 want=$4 got
  printf "$input" > "$dir/in"
  got=$(LC_ALL=C "$awk_bin" -v N="$n" -f "$packer" "$dir/in" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //;s/ $//')
  if [[ "$got" == "$want" ]]; then
    echo "ok: $name"
  else
    echo "FAILED: $name: got [$got], want [$want]"
    failures=$((failures + 1))
  fi
}

expect "worked example" 4 \
  'bark\r\nBarn  a place for animals\r\n  BEAD\r\nbead\r\nBEAM\r\ncat\r\nCOAT\r\nCOAX\r\n' \
  '0d 42 41 52 4b 0a 4e 0a 45 41 44 0a 4d 0d 43 4f 41 54 0a 58 0a'
expect "empty list" 4 '' '0a'
expect "no word of the length" 4 'cat\r\n\r\n   \r\nhorses\r\n' '0a'
expect "LF lines, lone CR and a last line without its end" 4 'bark\nbarn\rbead' \
  '0d 42 41 52 4b 0a 4e 0a 45 41 44 0a'
expect "tabs and control bytes separate" 4 '\tbark\t50\r\n\x1abarn\x1a\r\n' '0d 42 41 52 4b 0a 4e 0a'
expect "accented letters upper-cased, then equal" 4 'b\x81rk\r\nB\x9aRK\r\n\x91\x87\x82\xa4\r\n' \
  '0d 42 9a 52 4b 0d 92 80 90 a5 0a'
expect "equal words apart are each written" 1 'a\r\na\r\nb\r\na\r\n' '0d 41 0d 42 0d 41 0a'

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "awk packer: all cases passed"
