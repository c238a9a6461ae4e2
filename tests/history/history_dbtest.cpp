// The history library: change points found on simulated series with this
// machine's run-to-run noise (1.5 to 7 %), and the SQLite history's schema
// handling (migration, refusals that leave a file as it was) and masked
// passwords. Recording from real runs, concurrency and kills are in
// history_runs.sh; PostgreSQL in history_postgres.sh.
#include <gtest/gtest.h>
#include <math.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "history/history_changes.h"
#include "history/history_commands.h"
#include "history/history_report.h"
#include "history/history_store.h"

namespace {

// n runs of about 40 ms with log-normal noise sigma, stepping by step
// (a ratio - 1) from run at on; each run's own interval +-1 %.
std::vector<history_point> simulated(uint64_t seed, size_t n, double sigma, double step, size_t at) {
  std::mt19937_64 g(seed);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<history_point> s;
  for (size_t i = 0; i < n; i++) {
    double v = 40.0 * exp(sigma * noise(g)) * (i >= at ? 1.0 + step : 1.0);
    s.push_back({v, true, v * 0.99, v * 1.01});
  }
  return s;
}

// At 1.5 % noise a 5 % step is found within one run of its place (in 99 %
// of simulated series); at 3 and 7 % only part of the time (history.md).
TEST(HistoryChanges, FindsAFivePercentStepWithinOneRun) {
  for (double sigma : {0.015}) {
    for (uint64_t seed = 1; seed <= 10; seed++) {
      std::vector<history_change> c = history_find_changes(simulated(seed, 40, sigma, 0.05, 20), {});
      ASSERT_EQ(c.size(), 1u) << "sigma " << sigma << " seed " << seed;
      EXPECT_LE(c[0].index, 21u);
      EXPECT_GE(c[0].index, 19u);
      EXPECT_GT(c[0].step_percent, 2.0);
      EXPECT_LT(c[0].step_percent, 8.0);
      EXPECT_GT(c[0].step_low_percent, 0.0);
      EXPECT_LE(c[0].p_value, 0.01);
    }
  }
  // A step down is found as one too, with a negative step.
  std::vector<history_change> down = history_find_changes(simulated(9, 40, 0.015, -0.05, 25), {});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].index, 25u);
  EXPECT_LT(down[0].step_high_percent, 0.0);
}

// The documented false-alarm rate: about 1 in 100 series of 100 runs (a
// simulation of 1000 series at each noise level gave 11 to 14); 50 series
// are allowed 2.
TEST(HistoryChanges, FlatSeriesRaiseFewFalseAlarms) {
  for (double sigma : {0.015, 0.07}) {
    int alarms = 0;
    for (uint64_t seed = 100; seed < 150; seed++) {
      history_change_options o;
      o.seed = seed;
      alarms += history_find_changes(simulated(seed, 100, sigma, 0.0, 0), o).empty() ? 0 : 1;
    }
    EXPECT_LE(alarms, 2) << "sigma " << sigma;
  }
}

TEST(HistoryChanges, DegenerateSeries) {
  // Identical values: nothing to find.
  std::vector<history_point> same(30, history_point{42.0, true, 41.0, 43.0});
  EXPECT_TRUE(history_find_changes(same, {}).empty());
  // Two runs, one run, none: too few for any change.
  EXPECT_TRUE(history_find_changes({{40.0, false, 0, 0}, {60.0, false, 0, 0}}, {}).empty());
  EXPECT_TRUE(history_find_changes({{40.0, false, 0, 0}}, {}).empty());
  EXPECT_TRUE(history_find_changes({}, {}).empty());
  // A value that is not a time refuses the series rather than reading it.
  std::vector<history_point> bad = simulated(3, 20, 0.015, 0.2, 10);
  bad[4].value = NAN;
  EXPECT_TRUE(history_find_changes(bad, {}).empty());
  bad[4].value = -1.0;
  EXPECT_TRUE(history_find_changes(bad, {}).empty());
}

TEST(HistoryChanges, StepOnTheLastRunAndAStrayRun) {
  // The newest run 12 % slower than 29 steady ones: a change on it alone.
  std::vector<history_change> c = history_find_changes(simulated(5, 30, 0.015, 0.12, 29), {});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].index, 29u);
  EXPECT_TRUE(isnan(c[0].p_value));
  EXPECT_GT(c[0].step_percent, 5.0);
  // One stray run in the middle is not a change: the runs after it are back.
  std::vector<history_point> stray = simulated(6, 30, 0.015, 0.0, 0);
  stray[15].value *= 1.3;
  EXPECT_TRUE(history_find_changes(stray, {}).empty());
  // Runs whose own intervals are wider than the step do not confirm it.
  std::vector<history_point> wide = simulated(7, 40, 0.01, 0.05, 20);
  for (history_point& p : wide) p.low = p.value * 0.9, p.high = p.value * 1.1;
  EXPECT_TRUE(history_find_changes(wide, {}).empty());
}

// ---------------------------------------------------------------------------
// The SQLite history

std::string temp_path(const char* name) {
  return std::string(::testing::TempDir()) + "history_" + std::to_string(getpid()) + "_" + name;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void raw_sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

const char report_text[] =
    R"({"schema_version": 2, "script": "tour short", "frame_end": "finish", "clock": "fixed",
        "surface": {"width": 160, "height": 90}, "gl_errors": {"check": "callback"},
        "runs": {"requested": "3"},
        "environment": {"cpu_model": "Test CPU", "logical_cores": 2, "os": "Debian", "kernel": "Linux 6",
                        "gl_renderer": "llvmpipe", "driver_version": "Mesa 22.3.6",
                        "source_revision": "abc123", "utc_time": "2026-03-01T10:00:00Z"},
        "modes": {"solid": {"frames": 300, "runs": 3, "median_ms": 42.5, "ci_low_ms": null,
                            "ci_high_ms": null, "cv_percent": 2.5,
                            "run_figures": [{"median_ms": 42.0}, {"median_ms": 42.5}, {"median_ms": 43.0}]},
                  "wire": {"frames": 300, "runs": 3, "median_ms": 120.25}}})";

TEST(HistoryStore, RecordsAReportOnceAndReadsItsFigures) {
  std::string path = temp_path("record.db");
  unlink(path.c_str());
  history_record r;
  std::string why;
  ASSERT_TRUE(history_read_report(report_text, &r, &why)) << why;
  EXPECT_EQ(r.machine_id, history_machine_id("Test CPU", 2, "Debian"));
  EXPECT_NE(r.machine_id, history_machine_id("Test CPU", 4, "Debian"));
  ASSERT_EQ(r.modes.size(), 2u);
  EXPECT_EQ(r.modes[0].run_medians_ms, (std::vector<double>{42.0, 42.5, 43.0}));
  EXPECT_TRUE(isnan(r.modes[0].ci_low_ms));

  history_db db;
  ASSERT_TRUE(history_open(path, true, &db, &why)) << why;
  int64_t id = 0, again = 0;
  EXPECT_EQ(history_record_run(&db, r, &id, &why), 1) << why;
  EXPECT_EQ(history_record_run(&db, r, &again, &why), 0);
  EXPECT_EQ(again, id);
  std::vector<history_row> rows;
  ASSERT_TRUE(history_sql(&db,
                          "SELECT f.mode, f.median_ms, f.ci_low_ms, r.report FROM history_figures f"
                          " JOIN history_runs r ON r.id = f.run_id WHERE r.id = $1 ORDER BY f.mode",
                          {history_integer(id)}, &rows, &why))
      << why;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].text, "solid");
  EXPECT_EQ(history_to_number(rows[0][1]), 42.5);
  EXPECT_TRUE(rows[0][2].null);
  EXPECT_EQ(rows[0][3].text, report_text);
  EXPECT_EQ(history_to_number(rows[1][1]), 120.25);
  history_close(&db);
  unlink(path.c_str());
}

TEST(HistoryStore, RefusesOldReportsAndNonReports) {
  history_record r;
  std::string why;
  std::string old = report_text;
  old.replace(old.find("\"schema_version\": 2"), 19, "\"schema_version\": 1");
  EXPECT_FALSE(history_read_report(old, &r, &why));
  EXPECT_NE(why.find("schema version 1"), std::string::npos) << why;
  EXPECT_FALSE(history_read_report("{\"schema_version\": 2}", &r, &why));
  EXPECT_FALSE(history_read_report("[1, 2", &r, &why));
  EXPECT_FALSE(history_read_report("{\"schema_version\": \"2\"}", &r, &why));
}

TEST(HistoryStore, MigratesAnOlderHistoryAndKeepsItsRuns) {
  std::string path = temp_path("v1.db");
  unlink(path.c_str());
  // A history as version 1 left it: no unique report key, no index.
  raw_sql(
      path,
      "CREATE TABLE history_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "INSERT INTO history_meta VALUES ('schema_version', '1');"
      "CREATE TABLE history_runs (id INTEGER PRIMARY KEY, report_key TEXT NOT NULL, recorded_utc TEXT NOT "
      "NULL,"
      " run_utc TEXT NOT NULL, machine_id TEXT NOT NULL, cpu_model TEXT, logical_cores BIGINT, os TEXT,"
      " kernel TEXT, window_system TEXT, egl TEXT, gl_vendor TEXT, gl_renderer TEXT, gl_version TEXT,"
      " driver_version TEXT, driver_settings TEXT, program TEXT, program_version TEXT, source_revision TEXT,"
      " compiler TEXT, build_type TEXT, width BIGINT, height BIGINT, script TEXT, frame_end TEXT, clock TEXT,"
      " gpu_time TEXT, gl_error_check TEXT, runs_requested TEXT, report_schema BIGINT, report TEXT NOT NULL);"
      "CREATE TABLE history_figures (run_id BIGINT NOT NULL REFERENCES history_runs (id), mode TEXT NOT NULL,"
      " frames BIGINT, runs BIGINT, median_ms DOUBLE PRECISION, ci_low_ms DOUBLE PRECISION,"
      " ci_high_ms DOUBLE PRECISION, cv_percent DOUBLE PRECISION, p90_ms DOUBLE PRECISION,"
      " p99_ms DOUBLE PRECISION, low_1pct_fps DOUBLE PRECISION, gpu_median_ms DOUBLE PRECISION,"
      " cpu_median_ms DOUBLE PRECISION, run_medians_ms TEXT, PRIMARY KEY (run_id, mode));"
      "INSERT INTO history_runs (report_key, recorded_utc, run_utc, machine_id, report)"
      " VALUES ('k1', 'now', '2026-01-01T00:00:00Z', 'm', '{}');");
  history_db db;
  std::string why;
  ASSERT_TRUE(history_open(path, false, &db, &why)) << why;
  std::vector<history_row> rows;
  ASSERT_TRUE(
      history_sql(&db, "SELECT value FROM history_meta WHERE key = 'schema_version'", {}, &rows, &why));
  EXPECT_EQ(rows.at(0).at(0).text, std::to_string(HISTORY_SCHEMA_VERSION));
  rows.clear();
  ASSERT_TRUE(history_sql(&db, "SELECT report_key FROM history_runs", {}, &rows, &why));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].text, "k1");
  // Version 2's unique key is in force.
  EXPECT_FALSE(history_sql(&db,
                           "INSERT INTO history_runs (report_key, recorded_utc, run_utc, machine_id, report)"
                           " VALUES ('k1', 'now', 'then', 'm', '{}')",
                           {}, nullptr, &why));
  history_close(&db);
  unlink(path.c_str());
}

TEST(HistoryStore, LeavesNewerForeignAndCorruptFilesAsTheyWere) {
  std::string why;
  history_db db;
  // Written by a newer version.
  std::string newer = temp_path("newer.db");
  unlink(newer.c_str());
  ASSERT_TRUE(history_open(newer, true, &db, &why)) << why;
  history_close(&db);
  raw_sql(newer, "UPDATE history_meta SET value = '99' WHERE key = 'schema_version'");
  std::string before = file_bytes(newer);
  EXPECT_FALSE(history_open(newer, true, &db, &why));
  EXPECT_NE(why.find("newer version"), std::string::npos) << why;
  EXPECT_EQ(file_bytes(newer), before);
  // Another program's database.
  std::string foreign = temp_path("foreign.db");
  unlink(foreign.c_str());
  raw_sql(foreign, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine')");
  before = file_bytes(foreign);
  EXPECT_FALSE(history_open(foreign, true, &db, &why));
  EXPECT_NE(why.find("not a history"), std::string::npos) << why;
  EXPECT_EQ(file_bytes(foreign), before);
  // Not a database at all: refused by the recording entry point, untouched.
  std::string corrupt = temp_path("corrupt.db");
  std::string junk(4096, 'x');
  std::ofstream(corrupt, std::ios::binary) << junk;
  std::string report = temp_path("report.json");
  std::ofstream(report, std::ios::binary) << report_text;
  std::string line;
  EXPECT_EQ(history_record_report(corrupt, report, "prog", &line), HISTORY_NOT_UPDATED_STATUS);
  EXPECT_EQ(line.find("prog: the history " + corrupt + " was not updated: "), 0u) << line;
  EXPECT_EQ(file_bytes(corrupt), junk);
  // Reading does not create a history where there is none.
  std::string missing = temp_path("missing.db");
  unlink(missing.c_str());
  EXPECT_FALSE(history_open(missing, false, &db, &why));
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  for (const std::string& p : {newer, foreign, corrupt, report}) unlink(p.c_str());
}

TEST(HistoryStore, PasswordsAreMasked) {
  EXPECT_EQ(history_mask("postgresql://lab:s3cret@db.example:5432/runs"),
            "postgresql://lab:***@db.example:5432/runs");
  EXPECT_EQ(history_mask("postgres://db/runs?user=lab&password=s3cret&sslmode=require"),
            "postgres://db/runs?user=lab&password=***&sslmode=require");
  EXPECT_EQ(history_mask("postgresql://lab@db/runs"), "postgresql://lab@db/runs");
  EXPECT_EQ(history_mask("/tmp/history.db"), "/tmp/history.db");
  // A server that is not there: the reason names the URL without its password.
  history_db db;
  std::string why;
  std::string url = "postgresql://lab:s3cret@127.0.0.1:1/runs?connect_timeout=2";
  EXPECT_FALSE(history_open(url, true, &db, &why));
  EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
  std::string line;
  std::string report = temp_path("report2.json");
  std::ofstream(report, std::ios::binary) << report_text;
  EXPECT_EQ(history_record_report(url, report, "prog", &line), HISTORY_NOT_UPDATED_STATUS);
  EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_NE(line.find("lab:***@127.0.0.1"), std::string::npos) << line;
  unlink(report.c_str());
}

}  // namespace
