# A plain awk packer that writes the same GRIDLEX bytes as lexpak, to time lexpak against:
#   LC_ALL=C awk -v N=8 -f bench/awk_pack.awk words.txt > WORDS8
#
# Lines end at CR LF, LF or CR. The word of a line is its first run of bytes above 32
# (bytes of 32 or less at the start are skipped), upper-cased (ASCII and the eight accented
# code page 437 letters), and kept only with exactly N bytes. A kept word equal to the one
# before it is dropped; otherwise it is written as marker 13 + the whole word when it shares
# nothing with the word before it, else marker 10 + the bytes that differ. The file ends in
# one byte 10. What lexpak refuses (a line of 2,048 bytes or more, NUL bytes) is not copied.
BEGIN {
  # An empty record between CR and LF carries no word, so either byte may end a record.
  RS = "[\r\n]"
  FS = "[\001- ]+"
  ORS = ""
  if (N + 0 < 1) {
    print "awk_pack.awk: give the word length, -v N=8\n" > "/dev/stderr"
    failed = 1
    exit 2
  }
  N = N + 0
  prev = sprintf("%" N "s", "")
  split("\221 \222 \207 \200 \202 \220 \206 \217 \204 \216 \224 \231 \201 \232 \244 \245", pair, " ")
}
{
  word = $1 != "" ? $1 : $2
  if (length(word) != N) {
    next
  }
  word = toupper(word)
  if (word ~ /[\201\202\204\206\207\221\224\244]/) {
    for (i = 1; i < 16; i += 2) {
      gsub(pair[i], pair[i + 1], word)
    }
  }
  if (word == prev) {
    next
  }
  shared = 0
  while (shared < N && substr(word, shared + 1, 1) == substr(prev, shared + 1, 1)) {
    shared++
  }
  print (shared == 0 ? "\r" : "\n") substr(word, shared + 1)
  prev = word
}
END {
  if (failed) {
    exit 2
  }
  print "\n"
}
