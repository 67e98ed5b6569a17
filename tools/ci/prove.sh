#!/usr/bin/env bash
# Proves that the suite passes on a busy machine and on two cores: clones
# this checkout's HEAD afresh into a private temporary folder for every run
# and runs `.ci/run` there, RUNS times under full CPU load (stress-ng, one
# CPU worker a core, started and stopped here), then once on two cores
# (taskset -c 0,1) with no load of its own; each run's time and result are
# printed, and a summary at the end. Fails when any run failed; the logs of
# the runs stay in the folder named at the end.
#   bash tools/ci/prove.sh [--runs N] [--cpus N] [--ctest PATTERN] [--no-two-core] [--no-load]
#     --runs N          runs under load (default 3)
#     --cpus N          stress-ng's CPU workers (default: one a core, nproc)
#     --ctest PATTERN   instead of .ci/run: configure, build, and `ctest -R PATTERN`
#                       in the clone, a short way to try this script itself
#     --jobs N          with --ctest: build and test jobs (default nproc)
#     --no-two-core     leave out the run on two cores
#     --no-load         leave out the runs under load
# Only what is committed is proved: a clone takes HEAD, not the work tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

runs=3 cpus="$(nproc)" jobs="$(nproc)" pattern="" two_core=1 load=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:?--runs takes a number}"; shift 2 ;;
    --cpus) cpus="${2:?--cpus takes a number}"; shift 2 ;;
    --jobs) jobs="${2:?--jobs takes a number}"; shift 2 ;;
    --ctest) pattern="${2:?--ctest takes a pattern}"; shift 2 ;;
    --no-two-core) two_core=0; shift ;;
    --no-load) load=0; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "prove.sh: unknown argument $1 (see --help)" >&2; exit 64 ;;
  esac
done
for n in "$runs" "$cpus" "$jobs"; do
  case "$n" in ''|*[!0-9]*) echo "prove.sh: --runs, --cpus and --jobs take a number, not $n" >&2; exit 64 ;; esac
done
for tool in git stress-ng taskset; do
  command -v "$tool" >/dev/null || { echo "prove.sh: $tool is missing (bash tools/install_packages.sh)" >&2; exit 2; }
done
if [ "$two_core" = 1 ] && [ "$(nproc --all)" -lt 2 ]; then
  echo "prove.sh: a run on two cores needs two; this machine has $(nproc --all)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kavren-prove.XXXXXX")"  # 0700, this user's own
stress="" run=""
# A child started by `setsid` in the background leads a session and process
# group of its own, so it goes with everything it started.
end_group() {
  local leader="$1"
  kill -TERM -- "-$leader" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$leader" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$leader" 2>/dev/null || true
  wait "$leader" 2>/dev/null || true
}
stop_load() {
  if [ -n "$stress" ]; then
    end_group "$stress"
    stress=""
  fi
}
# shellcheck disable=SC2317  # run by the traps
finish() {
  local status=$?
  if [ -n "$run" ]; then end_group "$run"; fi
  stop_load
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

start_load() {
  setsid stress-ng --cpu "$cpus" --quiet >"$work/stress-ng.log" 2>&1 &
  stress=$!
  # Working once its workers are there, within ten seconds.
  for _ in $(seq 100); do
    [ "$(pgrep -g "$stress" | wc -l)" -gt 1 ] && return 0
    kill -0 "$stress" 2>/dev/null || break
    sleep 0.1
  done
  echo "prove.sh: stress-ng did not start: $(cat "$work/stress-ng.log")" >&2
  exit 2
}

summary=()
failed=0
# One run in a fresh clone: $1 names it, the rest prefixes the command (taskset ...).
prove_once() {
  local name="$1"; shift
  local clone="$work/$name" log="$work/$name.log"
  git clone --quiet --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout --quiet --detach "$head"
  local started=$SECONDS status=0
  # In the background and waited for, so a signal to this script ends the
  # run at once (bash runs a trap only between commands).
  if [ -n "$pattern" ]; then
    # shellcheck disable=SC2016  # expanded by the inner bash
    (cd "$clone" && exec setsid "$@" bash -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
       cmake --build build -j"$1" && ctest --test-dir build -j"$1" --output-on-failure -R "$0"' \
       "$pattern" "$jobs") >"$log" 2>&1 </dev/null &
  else
    (cd "$clone" && exec setsid "$@" bash .ci/run) >"$log" 2>&1 </dev/null &
  fi
  run=$!
  wait "$run" || status=$?
  run=""
  local took=$((SECONDS - started))
  local result="passed"
  if [ "$status" != 0 ]; then
    result="FAILED (status $status, $log)"
    failed=1
  else
    rm -rf "$clone"
  fi
  local line
  line="$(printf '%-22s %4dm%02ds  %s' "$name" $((took / 60)) $((took % 60)) "$result")"
  echo "$line"
  summary+=("$line")
}

head="$(git -C "$root" rev-parse HEAD)"
echo "proving ${head:0:12} ($(git -C "$root" log -1 --format=%s)) in $work"
what=".ci/run"
if [ -n "$pattern" ]; then what="ctest -R $pattern"; fi
if [ "$load" = 1 ]; then
  echo "what runs: $what; $(nproc) cores, $cpus stress-ng workers"
else
  echo "what runs: $what; $(nproc) cores, no load of its own"
fi
if [ "$load" = 1 ] && [ "$runs" -gt 0 ]; then
  start_load
  for i in $(seq "$runs"); do
    prove_once "under-load-$i"
  done
  stop_load
fi
if [ "$two_core" = 1 ]; then
  prove_once "two-cores" taskset -c 0,1
fi

echo
echo "summary (logs in $work):"
printf '  %s\n' "${summary[@]}"
exit "$failed"
