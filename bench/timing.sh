# Shared by the benchmark scripts: source it, then call best_seconds.
#
# best_seconds RUNS OUTPUT COMMAND...: runs COMMAND RUNS times with its
# standard output in OUTPUT and prints the best wall time in seconds.
# A failing run ends it with a message naming the command and with exit
# code 1. It runs inside $(...), where set -e does not reach, so it checks
# each run itself; the failure of the assignment t=$(best_seconds ...)
# then stops a script under set -e, and no broken program is ever timed.
best_seconds() {
  local runs="$1" output="$2" best="" status
  shift 2
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    status=0
    "$@" > "$output" || status=$?
    end=$(date +%s.%N)
    if [ "$status" -ne 0 ]; then
      echo "benchmark run failed with exit code $status: $*" >&2
      return 1
    fi
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}
