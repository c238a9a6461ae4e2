#!/usr/bin/env bash
# The history of runs with real runs of boxfield_runner and a SQLite file:
#   - three runs recorded into one history, two of them at the same time,
#     are all there;
#   - twelve reports whose times step by 8 % at the seventh (a real report's
#     figures edited, with 1 % noise) give one change point at the seventh,
#     twelve without a step give none; CSV and trend read them back;
#   - a recorder killed (SIGKILL) inside its transaction leaves the history
#     as it was, and the next run records normally;
#   - a history that cannot be written: the report is still written, one
#     line says why, exit 5, and a password in a URL is never printed.
# Usage: history_runs.sh BOXFIELD_RUNNER WORK_DIR
set -euo pipefail
runner=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
unset BOXFIELD_HISTORY
printf '2 down M\n3 up M\n10 end\n' >flight.txt
fly() { "$runner" --script flight.txt --size 64x64 --warmup 0 --runs 2 "$@"; }
runs_in() { "$runner" --history "$1" --history-runs | tail -n 1; }

# Three runs, two at once.
fly --out one --history h.db >one.log 2>&1 || fail "first run: $(cat one.log)"
fly --out two --history h.db >two.log 2>&1 &
a=$!
BOXFIELD_HISTORY=h.db fly --out three >three.log 2>&1 &
b=$!
wait $a || fail "second run: $(cat two.log)"
wait $b || fail "third run: $(cat three.log)"
grep -q "^history: run [0-9]* recorded in h.db$" three.log || fail "third run did not say it recorded: $(cat three.log)"
[ "$(runs_in h.db)" = "3 runs" ] || fail "three runs recorded, the history lists: $(runs_in h.db)"

# Twelve reports from the first one's figures: the mode figures scaled by
# 1 % noise and, from the seventh on, by 1.08; each a day later, each its
# own revision.
python3 - one/report.json <<'PYEOF'
import json, random, sys
base = json.load(open(sys.argv[1]))
rng = random.Random(7)
for name, step in (("step", 1.08), ("flat", 1.0)):
    for i in range(12):
        d = json.loads(json.dumps(base))
        k = (step if i >= 6 else 1.0) * (1.0 + rng.gauss(0.0, 0.01))
        for mode in d["modes"].values():
            for key in ("median_ms", "ci_low_ms", "ci_high_ms"):
                if mode.get(key) is not None:
                    mode[key] *= k
            for run in mode["run_figures"]:
                run["median_ms"] *= k
        d["environment"]["utc_time"] = "2026-01-%02dT03:00:00Z" % (i + 1)
        d["environment"]["source_revision"] = "%s%02d" % (name, i + 1)
        json.dump(d, open("%s%02d.json" % (name, i + 1), "w"))
old = json.loads(json.dumps(base))
old["schema_version"] = 1
json.dump(old, open("old.json", "w"))
PYEOF
"$runner" --history step.db --history-add step*.json >add.log || fail "import: $(cat add.log)"
[ "$(grep -c 'recorded$' add.log)" = 12 ] || fail "twelve reports imported: $(cat add.log)"
"$runner" --history step.db --history-changes >changes.txt
# One change per mode, each between the sixth and the seventh report.
modes=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["modes"]))' one/report.json)
grep -q "^$modes change points in $modes series$" changes.txt || fail "step: $(cat changes.txt)"
[ "$(grep -c 'first after: run 7, 2026-01-07' changes.txt)" = "$modes" ] || fail "not at the seventh: $(cat changes.txt)"
grep -q "changed: source revision: 'step06' -> 'step07'" changes.txt || fail "record change: $(cat changes.txt)"
"$runner" --history flat.db --history-add flat*.json >/dev/null
"$runner" --history flat.db --history-changes >flat.txt
grep -q "^0 change points in $modes series$" flat.txt || fail "no step: $(cat flat.txt)"
# The trend table marks the change; the CSV has a row per run and mode.
"$runner" --history step.db --history-trend --plot trend.png >trend.txt 2>trend.err
[ "$(grep -c -- '---- change: +' trend.txt)" = "$modes" ] || fail "trend: $(cat trend.txt)"
"$runner" --history step.db --history-csv step.csv --revision step1 >/dev/null
[ "$(wc -l <step.csv)" = $((1 + 3 * modes)) ] || fail "CSV of revisions step1*: $(cat step.csv)"
# An older report is refused by name, and nothing else recorded with it.
set +e
"$runner" --history step.db --history-add old.json 2>old.err
status=$?
set -e
[ $status = 3 ] || fail "old report: status $status"
grep -q "old.json refused: report schema version 1" old.err || fail "old report: $(cat old.err)"

# A recorder killed inside its transaction.
BOXFIELD_HISTORY_TEST_PAUSE=$work/paused "$runner" --script flight.txt --size 64x64 --warmup 0 --runs 2 \
  --out killed --history h.db >killed.log 2>&1 &
victim=$!
for _ in $(seq 1 600); do
  [ -e paused ] && break
  kill -0 $victim 2>/dev/null || fail "the recorder ended before pausing: $(cat killed.log)"
  sleep 0.1
done
[ -e paused ] || fail "the recorder never paused"
kill -KILL $victim
wait $victim 2>/dev/null || true
[ -s killed/report.json ] || fail "the killed run wrote no report"
[ "$(runs_in h.db)" = "3 runs" ] || fail "after the kill: $(runs_in h.db)"
fly --out four --history h.db >four.log 2>&1 || fail "run after the kill: $(cat four.log)"
[ "$(runs_in h.db)" = "4 runs" ] || fail "the run after the kill: $(runs_in h.db)"

# Histories that cannot be written: report written, one line, exit 5.
printf 'not a database, and never to be overwritten\n%.0s' $(seq 1 64) >corrupt.db
cp corrupt.db corrupt.copy
mkdir folder.db
for target in corrupt.db folder.db missing/dir/h.db "postgresql://lab:s3cret@127.0.0.1:1/runs?connect_timeout=2"; do
  rm -rf out
  set +e
  fly --out out --history "$target" >out.log 2>out.err
  status=$?
  set -e
  [ $status = 5 ] || fail "$target: status $status: $(cat out.err)"
  [ -s out/report.json ] || fail "$target: no report"
  [ "$(grep -c 'was not updated' out.err)" = 1 ] || fail "$target: $(cat out.err)"
  if grep -q s3cret out.log out.err; then fail "$target: the password was printed"; fi
done
cmp -s corrupt.db corrupt.copy || fail "the corrupt file was changed"
echo "history runs: all checks passed"
