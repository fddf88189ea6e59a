#!/usr/bin/env bash
# Sources the bash completion script into a bash with no start-up files of its own and
# completes command lines through it, as bash does at a Tab: COMP_WORDS split as bash splits
# them, COMP_CWORD the word under the cursor.
#
# completion_test.sh SCRIPT
set -uo pipefail

script=$1
# shellcheck source=/dev/null # the script under test, named on the command line
source "$script" || { echo "FAIL: $script does not source" >&2; exit 1; }
[[ $(complete -p lexpak 2>/dev/null) == "complete -F _lexpak lexpak" ]] ||
  { echo "FAIL: lexpak is not completed by _lexpak: $(complete -p lexpak 2>&1)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/lists"
touch "$scratch/lists/words.txt" "$scratch/lists/WORDS5"
cd "$scratch" || exit 1

failures=0
# check WHAT EXPECTED WORD...: completes the command line of the words, the last one under
# the cursor, and compares the candidates, sorted and joined by blanks, with EXPECTED.
check() {
  local what=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _lexpak lexpak "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $what: lexpak ${*:2}: got '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

filters="/ /\\* /a /b /c /d /e /f /g /h /i /j /k /l /m /n /o /p /q /r /s /t /u /v /w /x /y /z"
check "the three options that begin --le" "--length= --lengths= --letters" lexpak --le
check "an option that wants a value" "--min-score=" lexpak --mi
check "every option" "--add= --anagram= --default-score= --exclude= --help --length= --lengths= --letters --lf --match= --min-score= --phrases --quiet --report --sort --utf8 --version -h -q" lexpak -
check "the first name is a file" "lists" lexpak lis
check "the second name is a file" "lists/WORDS5" lexpak lists/words.txt lists/W
check "a lone / after the two names: the filters" "$filters" lexpak words.txt WORDS5 /
check "nothing typed after the two names: the filters" "$filters" lexpak WORDS5 out.txt ""
check "a filter begun" "/b" lexpak WORDS5 out.txt /b
check "a word of three characters with a slash is a path" "$(compgen -f -- /tm | LC_ALL=C sort | paste -sd ' ')" \
  lexpak WORDS5 out.txt /tm
check "a path as the first name" "$(compgen -f -- /tm | LC_ALL=C sort | paste -sd ' ')" lexpak /tm
check "a value after = is a number" "" lexpak --length = ""
check "a value as its own word is a number" "" lexpak --length ""
check "options and their values are not names" "$filters" lexpak --length 5 --lf --min-score=3 a b /
check "a filter before the names is not one" "lists" lexpak / lis
check "after -- every word is a name" "$filters" lexpak -- --odd b ""
check "after -- nothing is an option" "" lexpak -- --le

if ((failures > 0)); then
  exit 1
fi
echo "bash completion: all checks passed"
