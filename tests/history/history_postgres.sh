#!/usr/bin/env bash
# The history on PostgreSQL: a throwaway cluster (Debian's initdb and pg_ctl,
# run as an unprivileged user since the server refuses root) in a temporary
# folder, listening on 127.0.0.1 only; two boxfield_runner processes record
# into it at once, twelve edited reports with a step are imported, and the
# runs, series and change points are read back. The cluster is stopped on
# every way out. Exit 77 (skipped) when the server's programs are missing.
# Usage: history_postgres.sh BOXFIELD_RUNNER WORK_DIR
set -euo pipefail
runner=$1
work=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "skipped: no PostgreSQL server programs (Debian: postgresql)"
  exit 77
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset BOXFIELD_HISTORY
# The server's own folder, writable by the user it runs as.
user=$(id -un)
as_user() { "$@"; }
if [ "$(id -u)" = 0 ]; then
  user=nobody
  as_user() { runuser -u nobody -- "$@"; }
fi
cluster=$(mktemp -d /tmp/bf-history-pg.XXXXXX)
chown "$user" "$cluster" 2>/dev/null || true
chmod 700 "$cluster"
stop() { as_user "$bin/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$cluster"; }
trap stop EXIT
as_user "$bin/initdb" -D "$cluster/data" -U lab --auth=trust -E UTF8 >"$cluster/initdb.log" 2>&1 ||
  fail "initdb: $(cat "$cluster/initdb.log")"
# A free port on the loopback address.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
as_user "$bin/pg_ctl" -D "$cluster/data" -w -t 60 -l "$cluster/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster -c fsync=off" start >/dev/null ||
  fail "the server did not start: $(cat "$cluster/server.log")"
url="postgresql://lab:not-needed-here@127.0.0.1:$port/postgres"

# Two runs recording at once into a new history.
printf '2 down M\n3 up M\n10 end\n' >flight.txt
fly() { "$runner" --script flight.txt --size 64x64 --warmup 0 --runs 2 "$@"; }
fly --out a --history "$url" >a.log 2>&1 &
first=$!
BOXFIELD_HISTORY=$url fly --out b >b.log 2>&1 &
second=$!
wait $first || fail "first run: $(cat a.log)"
wait $second || fail "second run: $(cat b.log)"
if grep -q not-needed-here a.log b.log; then fail "the password was printed"; fi
grep -q "recorded in postgresql://lab:\*\*\*@127.0.0.1:$port/postgres" a.log || fail "first run: $(cat a.log)"
[ "$("$runner" --history "$url" --history-runs | tail -n 1)" = "2 runs" ] || fail "two runs: $("$runner" --history "$url" --history-runs)"

# Twelve reports stepping by 8 % at the seventh, imported and read back.
python3 - a/report.json <<'PYEOF'
import json, random, sys
base = json.load(open(sys.argv[1]))
rng = random.Random(11)
for i in range(12):
    d = json.loads(json.dumps(base))
    k = (1.08 if i >= 6 else 1.0) * (1.0 + rng.gauss(0.0, 0.01))
    for mode in d["modes"].values():
        mode["median_ms"] *= k
        for run in mode["run_figures"]:
            run["median_ms"] *= k
    d["environment"]["utc_time"] = "2026-02-%02dT03:00:00Z" % (i + 1)
    d["environment"]["driver_version"] = "Mesa 22.3.%d" % (6 if i < 6 else 7)
    json.dump(d, open("step%02d.json" % (i + 1), "w"))
PYEOF
"$runner" --history "$url" --history-add step*.json >add.log || fail "import: $(cat add.log)"
"$runner" --history "$url" --history-changes --since 2026-02-01 --until 2026-02-28 >changes.txt
modes=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["modes"]))' a/report.json)
grep -q "^$modes change points in $modes series$" changes.txt || fail "changes: $(cat changes.txt)"
[ "$(grep -c 'first after: run [0-9]*, 2026-02-07' changes.txt)" = "$modes" ] || fail "not at the seventh: $(cat changes.txt)"
grep -q "driver version: 'Mesa 22.3.6' -> 'Mesa 22.3.7'" changes.txt || fail "record: $(cat changes.txt)"
"$runner" --history "$url" --history-trend --driver 22.3.7 --plot trend.png >trend.txt 2>/dev/null
[ "$(grep -c '^  [0-9]' trend.txt)" = $((6 * modes)) ] || fail "trend of driver 22.3.7: $(cat trend.txt)"
echo "history on PostgreSQL: all checks passed"
