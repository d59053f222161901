#!/usr/bin/env bash
# Measures every row of the README's performance tables again, in one go, in any build folder:
#   installs what is missing, builds the benchmark programs and what they need (the template
#   folder the migration copies from), makes the large warehouse once (100,000 articles, 1,000,000 +
#   1,000,000 lines; kept in $PALMORIN_BENCH_DIR, by default build/bench-warehouse, and made again
#   only when missing or out of date), runs every benchmark, and prints each row with its program
#   side, its least work (or its target) and its ratio: one line "ratio <row-id> <value>" per row
#   (elapsed time; the CPU time's ratio on the readable line above it), the row-id being the one
#   in the README's tables. Rows above 1.5x are printed with their measured reason: the parts
#   timed apart, or a profile (valgrind's callgrind, instruction counts, which do not move with
#   load) of where the program side's instructions go.
#
# Options:
#   --repetitions N   separate runs of each benchmark program, the median of each figure kept (3)
#   --under-load N    runs everything beside N processes of "sha256sum /dev/zero"
#   --load-test N     runs everything twice, as the machine is and beside N such processes, and
#                     prints how much each row moved ("load <row-id> ..."): which rows move with load
#   --no-profile      leaves out the profiles
#   --only A,B        only these programs (engine,window,stock,summary,writecost,writers,stocking,dorvalin,startup,memory);
#                     memory runs twice: offscreen, and under a window manager (openbox) on a virtual
#                     screen, as a person sees the windows
# The figures and the printout go to build/bench-results/<time>/ as well.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
export PALMORIN_BENCH_DIR="${PALMORIN_BENCH_DIR:-$build/bench-warehouse}"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

repetitions=3
under_load=0
load_test=0
profile=1
only="engine,window,stock,summary,writecost,writers,stocking,dorvalin,startup,memory"
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions="$2"; shift 2 ;;
    --under-load) under_load="$2"; shift 2 ;;
    --load-test) load_test="$2"; shift 2 ;;
    --no-profile) profile=0; shift ;;
    --only) only="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
if [ "$profile" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: the rows' profiles are left out (apt-get install valgrind)." >&2
  profile=0
fi

# --- build ----------------------------------------------------------------------------------------
"$here/tools/install-packages.sh" >&2
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >&2
fi
# The templates: the migration benchmark copies the empty files from the folder beside the programs.
targets=(make_warehouse palmorin_data_templates)
for p in ${only//,/ }; do targets+=("${p}_bench"); done
cmake --build "$build" -j4 --target "${targets[@]}" >&2
bin="$build/bin"

results="$build/bench-results/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$results"
echo "Warehouse: $("$bin/make_warehouse")" >&2

# --- the machine ----------------------------------------------------------------------------------
machine="$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2/1048576}' /proc/meminfo)"

# --- load beside the run (processes this script starts and ends by their ids) ---------------------
burners=()
start_load() {
  local n="$1"
  for _ in $(seq 1 "$n"); do sha256sum /dev/zero >/dev/null & burners+=($!); done
  [ "$n" -gt 0 ] && sleep 5
  return 0
}
stop_load() {
  for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${burners[@]}"; do wait "$pid" 2>/dev/null || true; done
  burners=()
}
trap stop_load EXIT

# --- one measuring pass: every program, its figures in <folder>/<program>.run<N>.json ---------------
# run_program <folder> <name> <runs> <command...>: the program started <runs> times, each run's figures
# in <folder>/<name>.run<N>.json. Separate processes, not repetitions within one: a process can run
# slower or faster as a whole (where its memory lies, which cores it gets), and the median of separate
# runs is the figure another run of this command finds again.
run_program() {
  local out="$1" name="$2" runs="$3"
  shift 3
  echo "Running $name..." >&2
  local i rc
  for i in $(seq 1 "$runs"); do
    rc=0
    "$@" --benchmark_repetitions=1 \
      --benchmark_out="$out/$name.run$i.json" --benchmark_out_format=json >>"$out/$name.txt" 2>>"$out/$name.err" || rc=$?
    if [ "$rc" = 77 ]; then
      echo "$name: not measured, $(head -1 "$out/$name.txt")" >&2
      return 0
    elif [ "$rc" != 0 ]; then
      echo "$name failed; see $out/$name.err" >&2
      exit 1
    fi
  done
}

measure() {
  local out="$1"
  mkdir -p "$out"
  cut -d' ' -f1-3 /proc/loadavg >"$out/load-before"
  for p in ${only//,/ }; do
    case "$p" in
      # A run of the tool takes minutes.
      dorvalin) run_program "$out" "$p" 1 "$bin/${p}_bench" ;;
      # The peak memory of a run is one figure: one run, offscreen and on a desktop.
      memory)
        run_program "$out" memory 1 "$bin/memory_bench"
        run_program "$out" memory-wm 1 "$here/tests/platform/ui/wm/run-under-wm.sh" openbox "$bin/memory_bench" ;;
      *) run_program "$out" "$p" "$repetitions" "$bin/${p}_bench" ;;
    esac
  done
  cut -d' ' -f1-3 /proc/loadavg >"$out/load-after"
}

# The rows, their benchmarks and their reasons are listed once, in the Python below.
rows() {
  /usr/bin/python3 - "$@" <<'PYTHON'
import json, os, re, subprocess, sys, collections

mode, folder = sys.argv[1], sys.argv[2]

# kind: "ratio" program ÷ least work (the fastest of the candidates in the run); "cpu-ratio" the same
# in CPU time (its ratio line is the CPU time's, the elapsed one on the readable line); "target" time ÷
# target in ms; "window" a window ÷ its statements; "time" a time alone; "memory" a peak memory.
# reason: ("parts", [benchmarks timed apart]) or ("profile", program) for rows above 1.5x.
ROWS = [
  # The engine
  ("open-last", "ratio", "open the article table and move to its last row", ("engine", "Engine_OpenAndMoveLast"),
   ("engine", ["LeastWork_OpenAndMoveLast"]), ("parts", [("engine", "Engine_Open"), ("engine", "LastIds_Articles")])),
  ("find-first", "ratio", "first article whose description begins with a text", ("engine", "Engine_FirstMatch"),
   ("engine", ["LeastWork_FirstMatch"]), None),
  ("find-next", "ratio", "next match (*77*) from the current row, in description order", ("engine", "Engine_FindNext"),
   ("engine", ["LeastWork_FindNext"]), None),
  ("resort", "ratio", "re-sort the articles by description, first screenful", ("engine", "Engine_SortedReopen"),
   ("engine", ["LeastWork_SortedReopen"]), ("profile", "engine")),
  ("grouped-sum", "ratio", "grouped sum of the receipt lines by description", ("engine", "Engine_GroupedSum"),
   ("engine", ["Plan_GroupedSumByCoveringIndex", "Plan_GroupedSumByTableScan", "Plan_GroupedSumByDescriptionIndex"]), None),
  ("hu-compare", "ratio", "the grouped sum by table scan and sort: Hungarian ÷ byte order", ("engine", "Plan_GroupedSumByTableScan"),
   ("engine", ["Binary_GroupedSumByTableScan"]), ("profile", "engine")),
  ("append", "ratio", "append 10,000 receipt lines in one transaction", ("engine", "Engine_Append10000"),
   ("engine", ["LeastWork_Append10000"]), None),
  ("bookmark", "ratio", "back to a bookmarked row of a sorted set", ("engine", "Engine_Bookmark"),
   ("engine", ["LeastWork_Bookmark"]), None),
  # The covering indexes: with ÷ without
  ("cover-append", "ratio", "covering indexes: append 10,000 receipt lines (with ÷ without)", ("writecost", "WithCovering_Append10000"),
   ("writecost", ["WithoutCovering_Append10000"]), None),
  ("cover-stock", "ratio", "covering indexes: stock one receipt line (with ÷ without)", ("writecost", "WithCovering_StockOneLine"),
   ("writecost", ["WithoutCovering_StockOneLine"]), None),
  ("cover-partner-sums", "ratio", "covering indexes: first screen of the receipts per partner and description", ("writecost", "WithCovering_PartnerSums"),
   ("writecost", ["WithoutCovering_PartnerSums"]), None),
  ("cover-grouped-sum", "ratio", "covering indexes: grouped sum of the receipt lines by description", ("writecost", "WithCovering_GroupedSum"),
   ("writecost", ["WithoutCovering_GroupedSum"]), None),
  ("cover-zero-stock", "ratio", "covering indexes: count of the articles without stock", ("writecost", "WithCovering_ZeroStockCount"),
   ("writecost", ["WithoutCovering_ZeroStockCount"]), None),
  ("flag-stock", "ratio", "invoiced flag's index: stock one issue line (with ÷ without)", ("writecost", "WithFlagIndex_StockOneIssueLine"),
   ("writecost", ["WithoutFlagIndex_StockOneIssueLine"]), None),
  # Workstations writing at once, warmed up before a common start: each turn's wait (median, 99th percentile,
  # longest) ÷ the mean transaction × N, and the median hand-off from one turn to the next; quiet and beside 24
  # busy processes.
  ("writers-4", "ratio", "4 workstations stocking 100 lines each at once: longest wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4_LongestWait"), ("writers", ["Writers4_InTurn"]), None),
  ("writers-4-p99", "ratio", "4 workstations stocking 100 lines each at once: 99th percentile of the turns' waits ÷ (mean transaction × 4)",
   ("writers", "Writers4_P99Wait"), ("writers", ["Writers4_InTurn"]), None),
  ("writers-4-p50", "ratio", "4 workstations stocking 100 lines each at once: median wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4_P50Wait"), ("writers", ["Writers4_InTurn"]), None),
  ("writers-4-handoff", "target", "4 workstations stocking at once: median hand-off from one turn's release to the next grant",
   ("writers", "Writers4_HandOff"), 0.2, None),
  ("writers-16", "ratio", "16 workstations stocking 100 lines each at once: longest wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16_LongestWait"), ("writers", ["Writers16_InTurn"]), None),
  ("writers-16-p99", "ratio", "16 workstations stocking 100 lines each at once: 99th percentile of the turns' waits ÷ (mean transaction × 16)",
   ("writers", "Writers16_P99Wait"), ("writers", ["Writers16_InTurn"]), None),
  ("writers-16-p50", "ratio", "16 workstations stocking 100 lines each at once: median wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16_P50Wait"), ("writers", ["Writers16_InTurn"]), None),
  ("writers-16-handoff", "target", "16 workstations stocking at once: median hand-off from one turn's release to the next grant",
   ("writers", "Writers16_HandOff"), 0.2, None),
  ("writers-32", "ratio", "32 workstations stocking 100 lines each at once: longest wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32_LongestWait"), ("writers", ["Writers32_InTurn"]), None),
  ("writers-64", "ratio", "64 workstations stocking 100 lines each at once: longest wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64_LongestWait"), ("writers", ["Writers64_InTurn"]), None),
  ("writers-32-p99", "ratio", "32 workstations stocking 100 lines each at once: 99th percentile of the turns' waits ÷ (mean transaction × 32)",
   ("writers", "Writers32_P99Wait"), ("writers", ["Writers32_InTurn"]), None),
  ("writers-64-p99", "ratio", "64 workstations stocking 100 lines each at once: 99th percentile of the turns' waits ÷ (mean transaction × 64)",
   ("writers", "Writers64_P99Wait"), ("writers", ["Writers64_InTurn"]), None),
  ("writers-32-p50", "ratio", "32 workstations stocking 100 lines each at once: median wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32_P50Wait"), ("writers", ["Writers32_InTurn"]), None),
  ("writers-64-p50", "ratio", "64 workstations stocking 100 lines each at once: median wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64_P50Wait"), ("writers", ["Writers64_InTurn"]), None),
  ("writers-32-handoff", "target", "32 workstations stocking at once: median hand-off from one turn's release to the next grant",
   ("writers", "Writers32_HandOff"), 0.2, None),
  ("writers-64-handoff", "target", "64 workstations stocking at once: median hand-off from one turn's release to the next grant",
   ("writers", "Writers64_HandOff"), 0.2, None),
  ("writers-4-busy", "ratio", "4 workstations stocking 100 lines each at once beside 24 busy processes: longest wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4Busy_LongestWait"), ("writers", ["Writers4Busy_InTurn"]), None),
  ("writers-4-busy-p99", "ratio", "4 workstations stocking 100 lines each at once beside 24 busy processes: 99th percentile of the turns' waits ÷ (mean transaction × 4)",
   ("writers", "Writers4Busy_P99Wait"), ("writers", ["Writers4Busy_InTurn"]), None),
  ("writers-4-busy-p50", "ratio", "4 workstations stocking 100 lines each at once beside 24 busy processes: median wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4Busy_P50Wait"), ("writers", ["Writers4Busy_InTurn"]), None),
  ("writers-4-busy-handoff", "target", "4 workstations stocking at once beside 24 busy processes: median hand-off from one turn's release to the next grant",
   ("writers", "Writers4Busy_HandOff"), 0.2, None),
  ("writers-16-busy", "ratio", "16 workstations stocking 100 lines each at once beside 24 busy processes: longest wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16Busy_LongestWait"), ("writers", ["Writers16Busy_InTurn"]), None),
  ("writers-16-busy-p99", "ratio", "16 workstations stocking 100 lines each at once beside 24 busy processes: 99th percentile of the turns' waits ÷ (mean transaction × 16)",
   ("writers", "Writers16Busy_P99Wait"), ("writers", ["Writers16Busy_InTurn"]), None),
  ("writers-16-busy-p50", "ratio", "16 workstations stocking 100 lines each at once beside 24 busy processes: median wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16Busy_P50Wait"), ("writers", ["Writers16Busy_InTurn"]), None),
  ("writers-16-busy-handoff", "target", "16 workstations stocking at once beside 24 busy processes: median hand-off from one turn's release to the next grant",
   ("writers", "Writers16Busy_HandOff"), 0.2, None),
  ("writers-32-busy", "ratio", "32 workstations stocking 100 lines each at once beside 24 busy processes: longest wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32Busy_LongestWait"), ("writers", ["Writers32Busy_InTurn"]), None),
  ("writers-64-busy", "ratio", "64 workstations stocking 100 lines each at once beside 24 busy processes: longest wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64Busy_LongestWait"), ("writers", ["Writers64Busy_InTurn"]), None),
  ("writers-32-busy-p99", "ratio", "32 workstations stocking 100 lines each at once beside 24 busy processes: 99th percentile of the turns' waits ÷ (mean transaction × 32)",
   ("writers", "Writers32Busy_P99Wait"), ("writers", ["Writers32Busy_InTurn"]), None),
  ("writers-64-busy-p99", "ratio", "64 workstations stocking 100 lines each at once beside 24 busy processes: 99th percentile of the turns' waits ÷ (mean transaction × 64)",
   ("writers", "Writers64Busy_P99Wait"), ("writers", ["Writers64Busy_InTurn"]), None),
  ("writers-32-busy-p50", "ratio", "32 workstations stocking 100 lines each at once beside 24 busy processes: median wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32Busy_P50Wait"), ("writers", ["Writers32Busy_InTurn"]), None),
  ("writers-64-busy-p50", "ratio", "64 workstations stocking 100 lines each at once beside 24 busy processes: median wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64Busy_P50Wait"), ("writers", ["Writers64Busy_InTurn"]), None),
  ("writers-32-busy-handoff", "target", "32 workstations stocking at once beside 24 busy processes: median hand-off from one turn's release to the next grant",
   ("writers", "Writers32Busy_HandOff"), 0.2, None),
  ("writers-64-busy-handoff", "target", "64 workstations stocking at once beside 24 busy processes: median hand-off from one turn's release to the next grant",
   ("writers", "Writers64Busy_HandOff"), 0.2, None),
  ("writers-4-disk", "ratio", "4 workstations stocking 100 lines each at once on a disk: longest wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4Disk_LongestWait"), ("writers", ["Writers4Disk_InTurn"]), None),
  ("writers-4-disk-p99", "ratio", "4 workstations stocking 100 lines each at once on a disk: 99th percentile of the turns' waits ÷ (mean transaction × 4)",
   ("writers", "Writers4Disk_P99Wait"), ("writers", ["Writers4Disk_InTurn"]), None),
  ("writers-4-disk-p50", "ratio", "4 workstations stocking 100 lines each at once on a disk: median wait of a turn ÷ (mean transaction × 4)",
   ("writers", "Writers4Disk_P50Wait"), ("writers", ["Writers4Disk_InTurn"]), None),
  ("writers-4-disk-handoff", "target", "4 workstations stocking at once on a disk: median hand-off from one turn's release to the next grant",
   ("writers", "Writers4Disk_HandOff"), 0.2, None),
  ("writers-16-disk", "ratio", "16 workstations stocking 100 lines each at once on a disk: longest wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16Disk_LongestWait"), ("writers", ["Writers16Disk_InTurn"]), None),
  ("writers-16-disk-p99", "ratio", "16 workstations stocking 100 lines each at once on a disk: 99th percentile of the turns' waits ÷ (mean transaction × 16)",
   ("writers", "Writers16Disk_P99Wait"), ("writers", ["Writers16Disk_InTurn"]), None),
  ("writers-16-disk-p50", "ratio", "16 workstations stocking 100 lines each at once on a disk: median wait of a turn ÷ (mean transaction × 16)",
   ("writers", "Writers16Disk_P50Wait"), ("writers", ["Writers16Disk_InTurn"]), None),
  ("writers-16-disk-handoff", "target", "16 workstations stocking at once on a disk: median hand-off from one turn's release to the next grant",
   ("writers", "Writers16Disk_HandOff"), 0.2, None),
  ("writers-32-disk", "ratio", "32 workstations stocking 100 lines each at once on a disk: longest wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32Disk_LongestWait"), ("writers", ["Writers32Disk_InTurn"]), None),
  ("writers-64-disk", "ratio", "64 workstations stocking 100 lines each at once on a disk: longest wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64Disk_LongestWait"), ("writers", ["Writers64Disk_InTurn"]), None),
  ("writers-32-disk-p99", "ratio", "32 workstations stocking 100 lines each at once on a disk: 99th percentile of the turns' waits ÷ (mean transaction × 32)",
   ("writers", "Writers32Disk_P99Wait"), ("writers", ["Writers32Disk_InTurn"]), None),
  ("writers-64-disk-p99", "ratio", "64 workstations stocking 100 lines each at once on a disk: 99th percentile of the turns' waits ÷ (mean transaction × 64)",
   ("writers", "Writers64Disk_P99Wait"), ("writers", ["Writers64Disk_InTurn"]), None),
  ("writers-32-disk-p50", "ratio", "32 workstations stocking 100 lines each at once on a disk: median wait of a turn ÷ (mean transaction × 32)",
   ("writers", "Writers32Disk_P50Wait"), ("writers", ["Writers32Disk_InTurn"]), None),
  ("writers-64-disk-p50", "ratio", "64 workstations stocking 100 lines each at once on a disk: median wait of a turn ÷ (mean transaction × 64)",
   ("writers", "Writers64Disk_P50Wait"), ("writers", ["Writers64Disk_InTurn"]), None),
  ("writers-32-disk-handoff", "target", "32 workstations stocking at once on a disk: median hand-off from one turn's release to the next grant",
   ("writers", "Writers32Disk_HandOff"), 0.2, None),
  ("writers-64-disk-handoff", "target", "64 workstations stocking at once on a disk: median hand-off from one turn's release to the next grant",
   ("writers", "Writers64Disk_HandOff"), 0.2, None),
  ("writers-4-ring", "ratio", "4 workstations stocking at once on a RAM disk: longest wait of a turn ÷ the longest of a bare ring of 4 processes passing a token, each working a transaction's time",
   ("writers", "Writers4_LongestWait"), ("writers", ["Writers4_RingLongestWait"]), None),
  ("writers-16-ring", "ratio", "16 workstations stocking at once on a RAM disk: longest wait of a turn ÷ the longest of a bare ring of 16 processes passing a token, each working a transaction's time",
   ("writers", "Writers16_LongestWait"), ("writers", ["Writers16_RingLongestWait"]), None),
  ("writers-32-ring", "ratio", "32 workstations stocking at once on a RAM disk: longest wait of a turn ÷ the longest of a bare ring of 32 processes passing a token, each working a transaction's time",
   ("writers", "Writers32_LongestWait"), ("writers", ["Writers32_RingLongestWait"]), None),
  ("writers-64-ring", "ratio", "64 workstations stocking at once on a RAM disk: longest wait of a turn ÷ the longest of a bare ring of 64 processes passing a token, each working a transaction's time",
   ("writers", "Writers64_LongestWait"), ("writers", ["Writers64_RingLongestWait"]), None),
  ("writers-4-busy-ring", "ratio", "4 workstations stocking at once beside 24 busy processes: longest wait of a turn ÷ the longest of a bare ring of 4 processes passing a token, each working a transaction's time",
   ("writers", "Writers4Busy_LongestWait"), ("writers", ["Writers4Busy_RingLongestWait"]), None),
  ("writers-16-busy-ring", "ratio", "16 workstations stocking at once beside 24 busy processes: longest wait of a turn ÷ the longest of a bare ring of 16 processes passing a token, each working a transaction's time",
   ("writers", "Writers16Busy_LongestWait"), ("writers", ["Writers16Busy_RingLongestWait"]), None),
  ("writers-32-busy-ring", "ratio", "32 workstations stocking at once beside 24 busy processes: longest wait of a turn ÷ the longest of a bare ring of 32 processes passing a token, each working a transaction's time",
   ("writers", "Writers32Busy_LongestWait"), ("writers", ["Writers32Busy_RingLongestWait"]), None),
  ("writers-64-busy-ring", "ratio", "64 workstations stocking at once beside 24 busy processes: longest wait of a turn ÷ the longest of a bare ring of 64 processes passing a token, each working a transaction's time",
   ("writers", "Writers64Busy_LongestWait"), ("writers", ["Writers64Busy_RingLongestWait"]), None),
  ("writers-4-cpu", "time", "4 workstations stocking at once on a RAM disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers4_Cpu"), None, None),
  ("writers-16-cpu", "time", "16 workstations stocking at once on a RAM disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers16_Cpu"), None, None),
  ("writers-32-cpu", "time", "32 workstations stocking at once on a RAM disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers32_Cpu"), None, None),
  ("writers-64-cpu", "time", "64 workstations stocking at once on a RAM disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers64_Cpu"), None, None),
  ("writers-4-busy-cpu", "time", "4 workstations stocking at once beside 24 busy processes: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers4Busy_Cpu"), None, None),
  ("writers-16-busy-cpu", "time", "16 workstations stocking at once beside 24 busy processes: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers16Busy_Cpu"), None, None),
  ("writers-32-busy-cpu", "time", "32 workstations stocking at once beside 24 busy processes: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers32Busy_Cpu"), None, None),
  ("writers-64-busy-cpu", "time", "64 workstations stocking at once beside 24 busy processes: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers64Busy_Cpu"), None, None),
  ("writers-4-disk-cpu", "time", "4 workstations stocking at once on a disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers4Disk_Cpu"), None, None),
  ("writers-16-disk-cpu", "time", "16 workstations stocking at once on a disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers16Disk_Cpu"), None, None),
  ("writers-32-disk-cpu", "time", "32 workstations stocking at once on a disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers32Disk_Cpu"), None, None),
  ("writers-64-disk-cpu", "time", "64 workstations stocking at once on a disk: a workstation's processor time for one stocking, its wait included",
   ("writers", "Writers64Disk_Cpu"), None, None),
  # A stocking's work inside its transaction, on a RAM disk: what everyone behind it in the queue waits for
  ("stocking-cpu", "cpu-ratio", "stock one receipt line on a RAM disk: the receipt book ÷ plain SQLite's same statements, CPU time",
   ("stocking", "Program_StockOneLine"), ("stocking", ["Plain_StockOneLine"]), ("profile", "stocking")),
  # The windows a user waits for
  ("article-open", "target", "open the article window", ("window", "Window_ArticleOpen"), 150, None),
  ("receipt-open", "target", "open the receipt window (Bevétek)", ("window", "Window_ReceiptOpen"), 150, None),
  ("receipt-new-open", "target", "open the receipt window on a new line (Bevétel)", ("window", "Window_NewReceiptOpen"), 150,
   ("profile", "window")),
  ("receipt-doclist-open", "target", "open the receipt document list", ("window", "Window_ReceiptDocumentListOpen"), 150, None),
  ("type-ahead", "target", "one type-ahead key", ("window", "Window_TypeAheadKey"), 30, None),
  ("window-find-next", "target", "one find next", ("window", "Window_FindNext"), 30, None),
  ("rename", "target", "the description rename, under the write lock", ("window", "Window_RenameUnderLock"), 1000, None),
  # The same windows as the first window after the start: no connection open, nothing read before.
  ("article-first-open", "target", "open the article window as the first window after the start", ("window", "Window_ArticleFirstOpen"),
   150, None),
  ("receipt-first-open", "target", "open the receipt window (Bevétek) as the first window after the start",
   ("window", "Window_ReceiptFirstOpen"), (100, ("window", ["LeastWork_LastLinesOnNewConnection"])),
   ("parts", [("window", "Count_LinesAfterThePaint")])),
  ("receipt-new-first-open", "target", "open the receipt window on a new line (Bevétel) as the first window after the start",
   ("window", "Window_NewReceiptFirstOpen"), (100, ("window", ["LeastWork_LastLinesOnNewConnection"])),
   ("parts", [("window", "Count_LinesAfterThePaint")])),
  ("receipt-doclist-first-open", "target", "open the receipt document list as the first window after the start",
   ("window", "Window_ReceiptDocumentListFirstOpen"), 150, None),
  ("invoicing-first-open-none", "target", "open the invoicing-state window as the first window after the start, no issue line invoiced",
   ("window", "Window_InvoicingStateFirstOpen_NoneInvoiced"),
   (100, ("window", ["LeastWork_InvoicingStateFirstScreen_NoneInvoiced", "LeastWork_InvoicingStateFirstScreenUpperByTableScan_NoneInvoiced"])), None),
  ("invoicing-first-open-95", "target", "open the invoicing-state window as the first window after the start, 95 % of the issue lines invoiced",
   ("window", "Window_InvoicingStateFirstOpen_MostInvoiced"), (100, ("window", ["LeastWork_InvoicingStateFirstScreen_MostInvoiced"])), None),
  ("invoicing-open-none", "target", "open the invoicing-state window, no issue line invoiced", ("window", "Window_InvoicingStateOpen_NoneInvoiced"), 100, None),
  ("invoicing-open-95", "target", "open the invoicing-state window, 95 % of the issue lines invoiced", ("window", "Window_InvoicingStateOpen_MostInvoiced"), 100, None),
  # The stock window
  ("stock-window", "ratio", "stock window: open with the day's figures, then one description's history", ("stock", "Window_OpenFiguresAndHistory"),
   ("stock", ["Direct_FiguresAndGrids"]), ("profile", "stock")),
  # Summaries and reports: statements ÷ fastest, and the window ÷ its statements
  ("goods-owner", "ratio", "goods-owner summary: its statements", ("summary", "Statements_GoodsOwnerSummary"),
   ("summary", ["Direct_GoodsOwnerSummary"]), ("parts", [("summary", "Engine_GoodsOwnerStatements")])),
  ("goods-owner-engine", "ratio", "goods-owner summary: its statements through the engine alone", ("summary", "Engine_GoodsOwnerStatements"),
   ("summary", ["Direct_GoodsOwnerSummary"]), ("profile", "summary")),
  ("customer", "ratio", "customer summary: its statements", ("summary", "Statements_CustomerSummary"),
   ("summary", ["Direct_CustomerSummary"]), ("parts", [("summary", "Engine_CustomerStatements")])),
  ("customer-engine", "ratio", "customer summary: its statements through the engine alone", ("summary", "Engine_CustomerStatements"),
   ("summary", ["Direct_CustomerSummary"]), ("profile", "summary")),
  ("inventory-report", "ratio", "inventory report: the day's count and the first page's lines", ("summary", "Statements_InventoryReport"),
   ("summary", ["Direct_InventoryReportWithPageCount"]), None),
  ("stock-figures", "ratio", "stock window: the day's figures and the three lists' first screens", ("summary", "Statements_StockFigures"),
   ("summary", ["Direct_StockFigures"]), ("parts", [("summary", "Engine_StockFiguresStatements")])),
  ("stock-figures-engine", "ratio", "stock window: the same through the engine alone", ("summary", "Engine_StockFiguresStatements"),
   ("summary", ["Direct_StockFigures"]), ("profile", "summary")),
  ("snapshot", "ratio", "inventory snapshot", ("summary", "Program_InventorySnapshot"),
   ("summary", ["Direct_InventorySnapshot", "Direct_InventorySnapshotByLookups"]), None),
  ("goods-owner-window", "window", "goods-owner summary opens (window and first paint)", ("summary", "Window_GoodsOwnerSummary"),
   ("summary", ["Statements_GoodsOwnerSummary"]), ("profile", "summary")),
  ("customer-window", "window", "customer summary opens", ("summary", "Window_CustomerSummary"),
   ("summary", ["Statements_CustomerSummary"]), ("profile", "summary")),
  ("inventory-report-window", "window", "inventory report: query and preview with its first page", ("summary", "Program_InventoryReport"),
   ("summary", ["Statements_InventoryReport"]), ("profile", "summary")),
  ("stock-figures-window", "window", "stock window opens with the day's figures", ("summary", "Window_StockFigures"),
   ("summary", ["Statements_StockFigures"]), ("profile", "summary")),
  # The maintenance tool and the start-up check
  ("dorvalin", "ratio", "Dorvalin's migration of the whole warehouse", ("dorvalin", "BM_Dorvalin"), ("dorvalin", ["BM_DirectSqlite"]),
   ("parts", [("dorvalin", "BM_DirectSqliteWithToolsBackup")])),
  # kind "memory": the counter given (peak_MB by default) of the program side.
  ("every-window-memory", "memory", "peak memory with every window of the menu opened and closed once (offscreen)",
   ("memory", "Program_EveryWindowOpenedAndClosed"), None, None),
  ("every-window-memory-wm", "memory", "the same under a window manager (openbox), as a person runs the program",
   ("memory-wm", "Program_EveryWindowOpenedAndClosed"), None, None),
  ("every-window-closed-memory-wm", "memory", "memory with every window of the menu closed again, under a window manager",
   ("memory-wm", "Program_EveryWindowOpenedAndClosed"), "closed_MB", None),
  ("startup-quick", "time", "start-up: SQLite's quick check of every page of the five files it checks", ("startup", "StartUp_QuickCheckOfItsFiles"), None, None),
  ("startup-header", "time", "start-up: header, tables and write permission of the five files it checks", ("startup", "StartUp_HeaderAndSchemaOfItsFiles"), None, None),
]

ROWS_BY_ID = {r[0]: r for r in ROWS}

def load(folder):
    """Each benchmark's figures: the median of the program's separate runs."""
    runs = collections.defaultdict(list)
    for name in os.listdir(folder):
        m = re.match(r"(.+)\.run\d+\.json$", name)
        if not m:
            continue
        program = m.group(1)
        data = json.load(open(os.path.join(folder, name)))
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        for b in data["benchmarks"]:
            if b.get("error_occurred") or b.get("run_type") == "aggregate":
                continue
            f = scale[b["time_unit"]]
            # "Name/iterations:3/process_time": the benchmark's name is before the first slash.
            runs[(program, b["run_name"].split("/")[0])].append(
                {"real": b["real_time"] * f, "cpu": b["cpu_time"] * f, "load": b.get("load"),
                 "peak_MB": b.get("peak_MB"), "closed_MB": b.get("closed_MB")})
    def median(values):
        values = sorted(v for v in values if v is not None)
        return values[len(values) // 2] if values else None
    return {key: {k: median(r[k] for r in rs) for k in ("real", "cpu", "load", "peak_MB", "closed_MB")}
            for key, rs in runs.items()}

def ms(x):
    return "—" if x is None else (f"{x:.3g} ms" if x < 1000 else f"{x / 1000:.3g} s")

def side(figures, key):
    return figures.get(key)

def evaluate(figures):
    out = {}
    for rid, kind, text, prog, least, reason in ROWS:
        p = side(figures, prog)
        if p is None:
            continue
        row = {"id": rid, "kind": kind, "text": text, "program": prog, "p": p, "reason": reason}
        if kind in ("ratio", "window", "cpu-ratio"):
            cands = [(side(figures, (least[0], n)), n) for n in least[1]]
            cands = [c for c in cands if c[0]]
            if not cands:
                continue
            measure = "cpu" if kind == "cpu-ratio" else "real"
            best, name = min(cands, key=lambda c: c[0][measure])
            row.update(least=best, leastName=name, candidates=cands,
                       elapsedRatio=p["real"] / best["real"] if best["real"] else None,
                       cpuRatio=p["cpu"] / best["cpu"] if best["cpu"] else None)
            row["ratio"] = row["cpuRatio"] if kind == "cpu-ratio" else row["elapsedRatio"]
        elif kind == "target":
            # A target, or a target with the least work printed beside it.
            target, beside = least if isinstance(least, tuple) else (least, None)
            row.update(target=target, ratio=p["real"] / target, cpuRatio=p["cpu"] / target,
                       beside=[(side(figures, (beside[0], n)), n) for n in beside[1]] if beside else [])
        out[rid] = row
    return out

def profile_shares(program, benchmark):
    """Where the program side's instructions go, from callgrind's self cost of each function."""
    binary = os.path.join(os.environ["BENCH_BIN"], program + "_bench")
    outfile = os.path.join(folder, f"callgrind-{benchmark}.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + outfile, "--toggle-collect=bench::measured*",
                    binary, "--benchmark_filter=^" + benchmark + "(/|$)", "--benchmark_min_time=0.01", "--benchmark_repetitions=1"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    names = {"ob": {}, "fl": {}, "fn": {}}
    def name(kind, rest):
        m = re.match(r"\((\d+)\)(?: (.*))?", rest)
        if not m:
            return rest
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), "?")
    def category(ob, fl):
        o = ob.rsplit("/", 1)[-1]
        if "libsqlite3" in o:
            return "SQLite"
        if "/src/platform/engine/" in fl:
            return "engine"
        if re.search(r"libQt6|libfreetype|libharfbuzz|libpng|libfontconfig|libgraphite|libbrotli|libz\.|libglib|libpcre2|libicu|libdouble|libmd4c|libxkb", o):
            return "Qt"
        if ".so" not in o:
            return "program"
        return "other"
    cost = collections.Counter()
    ob = fl = fi = ""
    skip = False
    for line in open(outfile, errors="replace"):
        line = line.rstrip("\n")
        if not line:
            continue
        if line[0].isdigit() or line[0] in "+-*":
            if skip:
                skip = False
                continue
            parts = line.split()
            if len(parts) >= 2:
                cost[category(ob, fi or fl)] += int(parts[1])
            continue
        key, _, rest = line.partition("=")
        if key == "ob": ob = name("ob", rest)
        elif key == "fl": fl = name("fl", rest); fi = ""
        elif key in ("fi", "fe"): fi = name("fl", rest)
        elif key == "fn": name("fn", rest); fi = ""
        elif key == "cob": name("ob", rest)
        elif key in ("cfi", "cfl"): name("fl", rest)
        elif key == "cfn": name("fn", rest)
        elif key == "calls": skip = True
    total = sum(cost.values()) or 1
    return {k: 100.0 * v / total for k, v in cost.items()}

def print_rows(figures, loads, machine, profiles):
    rows = evaluate(figures)
    print(f"Machine: {machine}")
    print(f"Load average (1, 5, 15 min): {loads[0]} before, {loads[1]} after"
          + (f"; beside {os.environ['UNDER_LOAD']} sha256sum processes" if os.environ.get("UNDER_LOAD", "0") != "0" else ""))
    per = [r["p"]["load"] for r in rows.values() if r["p"].get("load")]
    if per:
        print(f"Load average at the end of each benchmark: {min(per):.1f}–{max(per):.1f}")
    print("Times: median of the runs, elapsed (CPU in brackets); ratio lines are elapsed.")
    print()
    for rid, kind, *_ in ROWS:
        r = rows.get(rid)
        if r is None:
            print(f"{rid}: not measured")
            continue
        p = r["p"]
        print(f"{rid}: {r['text']}")
        print(f"  program   {r['program'][1]}: {ms(p['real'])} ({ms(p['cpu'])} CPU)")
        if kind in ("ratio", "window", "cpu-ratio"):
            label = "its statements" if kind == "window" else "least work"
            for c, n in r["candidates"]:
                mark = "  <- least" if n == r["leastName"] and len(r["candidates"]) > 1 else ""
                print(f"  {label:9s} {n}: {ms(c['real'])} ({ms(c['cpu'])} CPU){mark}")
            print(f"  ratio {r['elapsedRatio']:.2f} elapsed, {r['cpuRatio']:.2f} CPU")
            print(f"ratio {rid} {r['ratio']:.2f}")
        elif kind == "target":
            for c, n in r["beside"]:
                if c:
                    print(f"  least work {n}: {ms(c['real'])} ({ms(c['cpu'])} CPU); the program side is "
                          f"{p['real'] / c['real']:.1f} of it")
            print(f"  target    {r['target']} ms: {r['ratio']:.2f} of it elapsed, {r['cpuRatio']:.2f} CPU")
            print(f"ratio {rid} {r['ratio']:.2f}")
        elif kind == "memory":
            counter = ROWS_BY_ID[rid][4] or "peak_MB"
            value = p.get(counter)
            print(f"  {counter}: {value:.0f} MB" if value is not None else f"  {counter}: not reported")
            print(f"memory {rid} {value:.0f}" if value is not None else f"memory {rid} —")
        else:
            print(f"time {rid} {p['real']:.4g}")
        reason = r["reason"]
        # A row above 1.5x gives its reason; a target row where it names one (the new receipt window's profile,
        # the count that follows the receipt window's first paint).
        if kind in ("ratio", "window", "cpu-ratio", "target") and reason and (kind == "target" or r["ratio"] > 1.5):
            if reason[0] == "parts":
                for program, name in reason[1]:
                    f = figures.get((program, name))
                    if f:
                        print(f"  reason    {name}: {ms(f['real'])} ({ms(f['cpu'])} CPU)")
                        print(f"reason {rid} {name} {f['real']:.4g} ms")
            elif reason[0] == "profile" and profiles:
                shares = profile_shares(reason[1], r["program"][1])
                text = ", ".join(f"{k} {v:.0f}%" for k, v in sorted(shares.items(), key=lambda kv: -kv[1]))
                print(f"  reason    instructions of the program side (callgrind): {text}")
                print(f"reason {rid} " + " ".join(f"{k.lower()} {v:.0f}%" for k, v in sorted(shares.items(), key=lambda kv: -kv[1])))
        print()
    return rows

def read_loads(folder):
    def one(n):
        try:
            return open(os.path.join(folder, n)).read().strip()
        except OSError:
            return "?"
    return one("load-before"), one("load-after")

machine = os.environ["BENCH_MACHINE"]
if mode == "report":
    print_rows(load(folder), read_loads(folder), machine, os.environ.get("BENCH_PROFILE") == "1")
elif mode == "compare":
    quiet, loaded = evaluate(load(os.path.join(folder, "as-is"))), evaluate(load(os.path.join(folder, "loaded")))
    print(f"Machine: {machine}")
    print(f"Load average as is: {' / '.join(read_loads(os.path.join(folder, 'as-is')))}; "
          f"beside the extra processes: {' / '.join(read_loads(os.path.join(folder, 'loaded')))}")
    print("How far each row's ratio moved beside the extra load, elapsed and CPU; a row moves with load when its")
    print("elapsed ratio moved by more than 25 % (one pair of runs: on a busy machine some of it is noise):")
    for rid, *_ in ROWS:
        a, b = quiet.get(rid), loaded.get(rid)
        if not a or not b or a.get("ratio") is None:
            continue
        ea, eb = a.get("elapsedRatio", a["ratio"]), b.get("elapsedRatio", b["ratio"])
        de = 100.0 * (eb / ea - 1.0)
        dc = 100.0 * (b["cpuRatio"] / a["cpuRatio"] - 1.0)
        print(f"  {rid}: elapsed {ea:.2f} -> {eb:.2f}, CPU {a['cpuRatio']:.2f} -> {b['cpuRatio']:.2f}")
        print(f"load {rid} {'moves' if abs(de) > 25 else 'steady'} elapsed {de:+.0f}% cpu {dc:+.0f}%")
PYTHON
}

export BENCH_MACHINE="$machine" BENCH_BIN="$bin" BENCH_PROFILE="$profile" UNDER_LOAD="$under_load"
if [ "$load_test" -gt 0 ]; then
  measure "$results/as-is"
  start_load "$load_test"
  measure "$results/loaded"
  stop_load
  rows compare "$results" | tee "$results/load-test.txt"
else
  start_load "$under_load"
  measure "$results"
  stop_load
  rows report "$results" | tee "$results/summary.txt"
fi
echo "Figures kept in $results" >&2
