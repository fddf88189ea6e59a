#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree, unpacks it into a scratch root
# and runs the packaged lexpak there on the sample list, then installs the tree into a
# scratch prefix and checks the binary and the manual page it gets.
# No terminal is needed: when standard output is not one, lexpak writes its final screen
# there as text.
#
# test_package.sh BINARY_DIR SOURCE_DIR CMAKE CPACK VERSION
set -euo pipefail

binary_dir=$1 source_dir=$2 cmake=$3 cpack=$4 version=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# run STATUS SCREEN ARG...: runs the program under test, keeps its screen in SCREEN and
# insists on its exit status.
run() {
  local expected=$1 screen=$2 status=0
  shift 2
  "$lexpak" "$@" </dev/null >"$screen" 2>"$screen.err" || status=$?
  if [ "$status" -ne "$expected" ]; then
    cat "$screen" "$screen.err" >&2
    fail "lexpak $*: exit status $status, expected $expected"
  fi
}

# The list as the packing pass reads it, independently of the program: first token of
# each line (bytes of code 32 or less separate), upper-cased with the eight accented
# letters of code page 437, five bytes long, neighbouring duplicates dropped; written as
# unpacking writes it, each word with CR LF.
expected_words() {
  perl -e '
    binmode STDIN; binmode STDOUT;
    local $/; my $list = <STDIN>;
    $list =~ s/\x1a\z//;
    my $prev = "";
    for my $line (split /\r\n|\n|\r/, $list) {
      $line =~ s/^[\x00-\x20]+//;
      my ($token) = $line =~ /^([^\x00-\x20]*)/;
      $token =~ tr/a-z\x91\x87\x82\x86\x84\x94\x81\xa4/A-Z\x92\x80\x90\x8f\x8e\x99\x9a\xa5/;
      next if length($token) != 5 or $token eq $prev;
      print "$token\r\n";
      $prev = $token;
    }'
}

# --- The package: its control fields and its files.
"$cpack" -G DEB --config "$binary_dir/CPackConfig.cmake" -B "$scratch/package" \
  >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  # cpack builds the tree before it installs it; that build's own log says why it failed.
  tail -n 40 "$scratch"/package/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null >&2 || true
  fail "cpack -G DEB"
}
debs=("$scratch"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lexpak ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Maintainer)" = "LEXPAK developers" ] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
case "$(field Depends)" in
  *libc6*) ;;
  *) fail "Depends '$(field Depends)' does not name the C library" ;;
esac

root=$scratch/root
dpkg-deb -x "$deb" "$root"
lexpak=$root/usr/bin/lexpak
[ -x "$lexpak" ] || fail "the package holds no usr/bin/lexpak"
cmp -s "$root/usr/share/man/man1/lexpak.1" "$source_dir/packaging/lexpak.1" ||
  fail "the package holds no usr/share/man/man1/lexpak.1 equal to the source"

# --- The packaged program on the sample list, there and back.
work=$scratch/work
mkdir "$work"
if [ -f "$source_dir/samples/words.txt" ]; then
  cp "$source_dir/samples/words.txt" "$work/words.txt"
else
  # Mixed case, blanks before and text after the word, a tab, all three line ends, a
  # neighbouring duplicate, a code page 437 accented letter and no last line end.
  printf 'apple\r\nApple\n  bread crumbs\r\ncrane\t50\rdog\r\n\x84rger\nEagle' >"$work/words.txt"
fi
cd "$work"
cp words.txt words.orig

run 0 pack.screen words.txt WORDS5
grep -qF 'ASCII to GRIDLEX conversion complete...' pack.screen || fail "no completion line when packing"
cmp -s words.txt words.orig || fail "packing changed its input"
[ "$(tail -c 1 WORDS5 | od -An -tu1 | tr -d ' ')" = 10 ] || fail "WORDS5 does not end in the end byte"

run 0 unpack.screen WORDS5 out.txt /
grep -qF 'GRIDLEX to ASCII conversion complete...' unpack.screen || fail "no completion line when unpacking"
[ -s out.txt ] || fail "the unpacked list is empty"
perl -ne 'BEGIN { binmode STDIN } exit 1 unless /\A[^\x00-\x20a-z\x91\x87\x82\x86\x84\x94\x81\xa4]{5}\r\n\z/' \
  <out.txt || fail "the unpacked list holds a line that is not a five-letter upper-case word"
expected_words <words.txt >expected.txt
cmp expected.txt out.txt || fail "the unpacked list differs from the words of the sample"

run 0 filter.screen WORDS5 b.txt /b
grep -a '^B' expected.txt >expected_b.txt || true
cmp expected_b.txt b.txt || fail "unpacking with /b gave other words than those beginning with B"

# A failure ends on the result screen, exits with its number and creates nothing.
run 53 missing.screen absent.txt NEW5
grep -qF '???  53  ???' missing.screen || fail "no '???  53  ???' on the result screen"
[ ! -e NEW5 ] && [ ! -e new5 ] || fail "a failed run created its output"

run 0 usage.screen /?
grep -qF 'LEXPAK.EXE filename1 filename2 [/[*|{a...z}]]' usage.screen || fail "no usage line"
run 0 help.txt --help
grep -qF -- '--min-score=N' help.txt || fail "the help text names no --min-score"

# --- cmake --install into a prefix.
prefix=$scratch/prefix
"$cmake" --install "$binary_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
[ -x "$prefix/bin/lexpak" ] || fail "cmake --install gave no bin/lexpak"
[ -f "$prefix/share/man/man1/lexpak.1" ] || fail "cmake --install gave no share/man/man1/lexpak.1"
lexpak=$prefix/bin/lexpak
run 0 installed_usage.screen /?

if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$prefix/share/man/man1/lexpak.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings: $warnings"
else
  echo "man is not installed: the manual page was not formatted"
fi
echo "package, scratch root and install prefix: all checks passed"
