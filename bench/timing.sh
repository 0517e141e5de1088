# Shared by the benchmark scripts: source it, then call best_seconds.
#
# best_seconds RUNS OUTPUT COMMAND...: runs COMMAND RUNS times with its
# standard output in OUTPUT and prints the best wall time in seconds.
# A failing run stops the script (under set -e), so no broken program is
# ever timed.
best_seconds() {
  local runs="$1" output="$2" best=""
  shift 2
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" > "$output"
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}
