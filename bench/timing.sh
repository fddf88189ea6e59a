# The timing helpers bench/run and bench/run_sets share; sourced, in the folder of the inputs,
# after a die function is defined.

# timing NAME ROUNDS RUNS WARMUP (-n name command)...: the commands in turn, ROUNDS times over
# (each round RUNS runs of each after WARMUP warm-ups), so that a spell in which the host takes
# the processors for other work falls on every command alike rather than on the one being timed
# just then. The commands run without a shell (hyperfine -N); one that needs one says sh -c.
# The rounds' times are pooled: medians land in NAME.csv (hyperfine's columns), every time in NAME.json.
timing() {
  local name=$1 rounds=$2 runs=$3 warmup=$4 round
  shift 4
  for ((round = 1; round <= rounds; ++round)); do
    hyperfine -N --style basic --runs "$runs" --warmup "$warmup" --export-json "$name.r$round.json" "$@" >&2
  done
  jq -s '{results: ([.[].results[]] | group_by(.command) | map({
      command: .[0].command,
      times: (map(.times) | add | sort),
      user: (map(.user) | add / length),
      system: (map(.system) | add / length)
    } | .mean = (.times | add / length)
      | .stddev = ((.times | map(. * .) | add / length) - .mean * .mean | if . > 0 then sqrt else 0 end)
      | .min = .times[0] | .max = .times[-1]
      | .median = (.times | length as $n | if $n % 2 == 1 then .[($n - 1) / 2] else (.[$n / 2 - 1] + .[$n / 2]) / 2 end)))}' \
    "$name".r*.json > "$name.json"
  jq -r '"command,mean,stddev,median,user,system,min,max",
         (.results[] | [.command, .mean, .stddev, .median, .user, .system, .min, .max] | @csv)' "$name.json" |
    tr -d '"' > "$name.csv"
}
# median NAME COMMAND-NAME: the median in seconds.
median() {
  awk -F, -v want="$2" 'NR > 1 && $1 == want { print $4; found = 1 } END { exit !found }' "$1.csv" ||
    die "no median for $2 in $1.csv"
}

# peak ARGS...: the peak resident set in KiB, the median of five runs (it moves by a few pages
# from run to run with where the program and its libraries land in memory).
peak() {
  local run
  for run in 1 2 3 4 5; do
    /usr/bin/time -f %M -o "peak.txt" "$@" > /dev/null
    cat peak.txt
  done | sort -n | sed -n 3p
}
