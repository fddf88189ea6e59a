#!/usr/bin/env bash
# Builds the Debian packages as they are shipped (lexpak, libgridlex0, libgridlex-dev and
# python3-gridlex), from a release build of its own in RELEASE_DIR, has lintian judge them,
# installs them together into a scratch root through dpkg, opens the manual page there, finds
# the bash completion script, runs the packaged lexpak on the sample list, builds the C examples
# against the packaged library and runs the packaged Python module; then installs the tree
# under test into a scratch prefix and checks what it gets.
# No terminal is needed: when standard output is not one, lexpak writes its final screen
# there as text.
#
# test_package.sh BINARY_DIR SOURCE_DIR CMAKE CPACK VERSION CXX_COMPILER RELEASE_DIR
set -euo pipefail

binary_dir=$1 source_dir=$2 cmake=$3 cpack=$4 version=$5 cxx=$6 release_dir=$7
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

# --- The release build the package is made from.
# Its prefix is the packages' own, so that the libraries go to /usr/lib/<multiarch>.
"$cmake" -S "$source_dir" --preset release -B "$release_dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_INSTALL_PREFIX=/usr \
  >"$scratch/release.log" 2>&1 || { cat "$scratch/release.log" >&2; fail "configuring the release build"; }
"$cmake" --build "$release_dir" -j4 >>"$scratch/release.log" 2>&1 ||
  { tail -n 60 "$scratch/release.log" >&2; fail "building the release build"; }
# The package's lintian overrides hide a fortify note that cannot tell a missing flag from a
# program with nothing to fortify: the flag is checked here instead, on every compile.
perl -MJSON::PP -e '
  local $/; my $commands = decode_json(<STDIN>);
  @$commands or die "no compile commands\n";
  for (@$commands) {
    my $line = $_->{command} // join(" ", @{$_->{arguments}});
    $line =~ /(^|\s)-D_FORTIFY_SOURCE=[1-9]/ or die "$_->{file} is compiled without -D_FORTIFY_SOURCE\n";
    $line =~ /(^|\s)-fstack-protector/ or die "$_->{file} is compiled without a stack protector\n";
  }' <"$release_dir/compile_commands.json" || fail "the release build is not hardened"

# --- The package: its control fields, lintian's judgement and its files.
"$cpack" -G DEB --config "$release_dir/CPackConfig.cmake" -B "$scratch/package" \
  >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  # cpack builds the tree before it installs it; that build's own log says why it failed.
  tail -n 40 "$scratch"/package/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null >&2 || true
  fail "cpack -G DEB"
}
packages=(lexpak libgridlex0 libgridlex-dev python3-gridlex)
architecture=$(dpkg --print-architecture)
package_file() { echo "$scratch/package/${1}_${version}_$architecture.deb"; }
debs=("$scratch"/package/*.deb)
[ "${#debs[@]}" -eq "${#packages[@]}" ] || fail "cpack made ${#debs[@]} packages, not ${#packages[@]}: ${debs[*]##*/}"
for package in "${packages[@]}"; do
  [ -f "$(package_file "$package")" ] || fail "cpack made no $package package"
done
deb=$(package_file lexpak)

# The newest changelog entry names the version and who signed it.
changelog=$source_dir/packaging/changelog
changelog_version=$(sed -n '1s/^lexpak (\([^)]*\)) .*/\1/p' "$changelog")
changelog_signer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$changelog" | head -n 1)
[ "$changelog_version" = "$version" ] ||
  fail "the newest changelog entry is for '$changelog_version', the program is $version"

field() { dpkg-deb -f "${2:-$deb}" "$1"; }
[ "$(field Package)" = lexpak ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<\>]+\ \<[^\<\>\ ]+@[^\<\>\ ]+\>$ ]] ||
  fail "Maintainer '$(field Maintainer)' is not of the form 'Name <address>'"
[ "$(field Maintainer)" = "$changelog_signer" ] ||
  fail "Maintainer is '$(field Maintainer)', the changelog is signed by '$changelog_signer'"
[ -n "$(field Description)" ] || fail "no Description"
case "$(field Depends)" in
  *libc6*) ;;
  *) fail "Depends '$(field Depends)' does not name the C library" ;;
esac

# The library's packages: where they belong, what they depend on, and that one architecture's
# may be installed beside another's.
libdeb=$(package_file libgridlex0) devdeb=$(package_file libgridlex-dev) pydeb=$(package_file python3-gridlex)
for check in "$libdeb Section libs" "$devdeb Section libdevel" "$pydeb Section python" \
  "$libdeb Multi-Arch same" "$devdeb Multi-Arch same" "$devdeb Depends libgridlex0 (= $version)"; do
  read -r file name value <<<"$check"
  [ "$(field "$name" "$file")" = "$value" ] || fail "${file##*/}: $name is '$(field "$name" "$file")', expected '$value'"
done
for file in "$libdeb" "$pydeb"; do
  case "$(field Depends "$file")" in
    *libc6*libstdc++6* | *libstdc++6*libc6*) ;;
    *) fail "${file##*/}: Depends '$(field Depends "$file")' does not name the C and C++ libraries" ;;
  esac
done
python_version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
case "$(field Depends "$pydeb")" in
  *"python3 (>= $python_version~)"*"python3 (<< "*) ;;
  *) fail "python3-gridlex: Depends '$(field Depends "$pydeb")' does not hold it to Python $python_version" ;;
esac
# The shared library's control files: shlibs and symbols for the packages built against it, the
# ldconfig trigger in place of maintainer scripts.
dpkg-deb -I "$libdeb" shlibs | grep -qx "libgridlex 0 libgridlex0 (>= $version)" ||
  fail "libgridlex0's shlibs: $(dpkg-deb -I "$libdeb" shlibs)"
dpkg-deb -I "$libdeb" triggers | grep -qx 'activate-noawait ldconfig' || fail "libgridlex0 activates no ldconfig trigger"
for script in postinst postrm; do
  ! dpkg-deb -I "$libdeb" "$script" >/dev/null 2>&1 || fail "libgridlex0 has a $script"
done

# Every error and warning fails, and so does any hardening note, although lintian only
# counts those as information; a note the package's overrides explain is not printed.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/check installs it)"
lintian --fail-on none --display-info "${debs[@]}" >"$scratch/lintian.log" 2>"$scratch/lintian.err" ||
  { cat "$scratch/lintian.log" "$scratch/lintian.err" >&2; fail "lintian did not run"; }
if grep -E '^[EW]: | hardening-' "$scratch/lintian.log" >/dev/null; then
  cat "$scratch/lintian.log" >&2
  fail "lintian finds fault with the packages"
fi

# dpkg installs them together into a scratch root, against the host's own records of the
# packages they depend on, so that a dependency this host cannot satisfy fails here as it
# would there.
root=$scratch/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
depends=$(for file in "${debs[@]}"; do field Depends "$file"; echo; done |
  sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/[,|]/ /g' | tr ' ' '\n' | grep -v -x -e '' -e libgridlex0 | sort -u | tr '\n' ' ')
# shellcheck disable=SC2086 # one package name per word
dpkg-query -s $depends >"$admin/status" 2>"$scratch/depends.err" ||
  { cat "$scratch/depends.err" >&2; fail "this host lacks a package the packages depend on: $depends"; }
dpkg --root="$root" --force-not-root --force-script-chrootless --log=/dev/null -i "${debs[@]}" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; fail "dpkg -i"; }
for package in "${packages[@]}"; do
  [ "$(dpkg-query --admindir="$admin" -W -f '${Status} ${Version}' "$package")" = "install ok installed $version" ] ||
    fail "dpkg does not record $package $version as installed"
  for document in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/$package/$document" ] || fail "$package holds no usr/share/doc/$package/$document"
  done
done

lexpak=$root/usr/bin/lexpak
[ -x "$lexpak" ] || fail "the package holds no usr/bin/lexpak"
doc=$root/usr/share/doc/lexpak
gzip -dc "$root/usr/share/man/man1/lexpak.1.gz" | cmp -s - "$source_dir/packaging/lexpak.1" ||
  fail "the package holds no usr/share/man/man1/lexpak.1.gz that unpacks to the source"
gzip -dc "$doc/changelog.gz" | cmp -s - "$changelog" ||
  fail "the package holds no usr/share/doc/lexpak/changelog.gz that unpacks to the source"
cmp -s "$root/usr/share/bash-completion/completions/lexpak" "$source_dir/packaging/lexpak.bash-completion" ||
  fail "the package holds no usr/share/bash-completion/completions/lexpak that is the source's script"

# The copyright file: Debian's machine-readable form, the holder of LICENSE for every file,
# and LICENSE's own text under Debian's name for it.
perl -e '
  local $/;
  open my $file, "<", $ARGV[0] or die "no usr/share/doc/lexpak/copyright\n";
  my @paragraphs = split /\n\n/, <$file>;
  open $file, "<", $ARGV[1] or die "no LICENSE\n";
  my ($holder, $text) = <$file> =~ /^Copyright \(c\) (.+?)\n\n(.*)\z/ms or die "LICENSE has no copyright line\n";
  $paragraphs[0] =~ m{\AFormat: https://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/\n}
    or die "the copyright file does not begin with the Format line\n";
  grep { /\AFiles: \*$/m && /^Copyright: \Q$holder\E$/m && /^License: Expat$/m } @paragraphs
    or die "no paragraph gives every file to $holder under Expat\n";
  my ($licence) = grep { /\ALicense: Expat\n/ } @paragraphs or die "no licence text for Expat\n";
  $licence =~ s/\ALicense: Expat\n//;
  # An empty line must be " .": a line of blanks alone ends the paragraph for some readers.
  $licence =~ /^(?! \.$| \S)/m and die "a line of the licence text is neither \" .\" nor indented text\n";
  $licence =~ s/^ \.$//mg;
  $licence =~ s/^ //mg;
  $licence eq $text or die "the licence text differs from LICENSE\n";
' "$doc/copyright" "$source_dir/LICENSE" || fail "the copyright file"

# man finds the page where dpkg put it.
if command -v man >/dev/null; then
  MANWIDTH=80 MANPAGER=cat PAGER=cat man -M "$root/usr/share/man" lexpak >"$scratch/man.txt" 2>"$scratch/man.err" ||
    { cat "$scratch/man.err" >&2; fail "man lexpak"; }
  grep -q '^LEXPAK(1)' "$scratch/man.txt" && grep -q 'GRIDLEX' "$scratch/man.txt" ||
    fail "man lexpak shows no LEXPAK(1) page: $(head -n 5 "$scratch/man.txt")"
else
  echo "man is not installed: man lexpak was not opened"
fi

# --- The packaged library: its symbols file names every symbol it exports, and nothing else;
# the C examples build against it as its users build them; the Python module runs on it.
multiarch=$("$cxx" -print-multiarch)
library=$root/usr/lib/$multiarch/libgridlex.so.0
[ -f "$library" ] || fail "libgridlex0 holds no usr/lib/$multiarch/libgridlex.so.0"
diff <(nm -D --defined-only "$library" | awk '{ print $NF }' | sort) \
  <(sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$admin/info/libgridlex0:$architecture.symbols" \
    "$admin/info/libgridlex0.symbols" 2>/dev/null | sort) >"$scratch/symbols.diff" ||
  { cat "$scratch/symbols.diff" >&2; fail "libgridlex0's symbols file and the library's exports differ (< exported, > listed)"; }
sh "$source_dir/gridlex/examples/check_installed.sh" "$root/usr" "lib/$multiarch" "$source_dir/gridlex/examples" \
  "$cmake" || fail "the examples against the packaged library"
PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - "$scratch" <<'PYTHON' ||
import os, sys
import gridlex
words = os.path.join(sys.argv[1], "W5")
gridlex.write(words, ["zebra", "crane", "crate"], sort=True)
assert list(gridlex.read(words)) == ["CRANE", "CRATE", "ZEBRA"], list(gridlex.read(words))
assert list(gridlex.read(words, match="CRA?E")) == ["CRANE", "CRATE"]
PYTHON
  fail "the packaged Python module"
grep -q "^$root/usr/lib/python3/dist-packages/gridlex/" <(PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c 'import gridlex; print(gridlex.__file__)') ||
  fail "python3 took another gridlex than the packaged one"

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

# --- cmake --install of the tree under test into a prefix.
prefix=$scratch/prefix
"$cmake" --install "$binary_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
[ -x "$prefix/bin/lexpak" ] || fail "cmake --install gave no bin/lexpak"
[ -f "$prefix/include/gridlex/gridlex.h" ] && [ -f "$prefix/lib/libgridlex.a" ] && [ -f "$prefix/lib/pkgconfig/gridlex.pc" ] ||
  fail "cmake --install gave no include/gridlex/gridlex.h, lib/libgridlex.a and lib/pkgconfig/gridlex.pc"
# A sanitizer's build has no shared library, and its archive needs the sanitizer's runtime.
if [ -f "$prefix/lib/libgridlex.so.0" ]; then
  sh "$source_dir/gridlex/examples/check_installed.sh" "$prefix" lib "$source_dir/gridlex/examples" "$cmake" ||
    fail "the examples against the library of the tree under test"
fi
[ -f "$prefix/share/man/man1/lexpak.1.gz" ] || fail "cmake --install gave no share/man/man1/lexpak.1.gz"
cmp -s "$prefix/share/bash-completion/completions/lexpak" "$source_dir/packaging/lexpak.bash-completion" ||
  fail "cmake --install gave no share/bash-completion/completions/lexpak that is the source's script"
for document in copyright changelog.gz; do
  [ -f "$prefix/share/doc/lexpak/$document" ] || fail "cmake --install gave no share/doc/lexpak/$document"
done
lexpak=$prefix/bin/lexpak
run 0 installed_usage.screen /?

if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$prefix/share/man/man1/lexpak.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings: $warnings"
else
  echo "man is not installed: the manual page was not formatted"
fi
echo "package, scratch root and install prefix: all checks passed"
