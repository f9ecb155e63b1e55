// A store of schema 1, as its stores were, with the facts of one day: what the tests
// migrate.
#pragma once

namespace talvor::testing {

// Schema 1, as its stores were: without the rates by day.
inline constexpr const char* schema_1_fixture = R"sql(
PRAGMA application_id = 1414288978;
PRAGMA user_version = 1;
CREATE TABLE run (id INTEGER PRIMARY KEY, started TEXT NOT NULL, kind TEXT NOT NULL, version TEXT NOT NULL,
  calls INTEGER NOT NULL DEFAULT 0, bytes INTEGER NOT NULL DEFAULT 0, lines INTEGER NOT NULL DEFAULT 0) STRICT;
CREATE TABLE source (id INTEGER PRIMARY KEY, head_size INTEGER NOT NULL, head_digest BLOB NOT NULL,
  taken INTEGER NOT NULL, lines INTEGER NOT NULL, prefix_digest BLOB NOT NULL, name TEXT NOT NULL,
  first_run INTEGER NOT NULL REFERENCES run(id), last_run INTEGER NOT NULL REFERENCES run(id),
  open_call BLOB NOT NULL) STRICT;
CREATE INDEX source_head ON source (head_digest);
CREATE TABLE source_range (source INTEGER NOT NULL REFERENCES source(id), start INTEGER NOT NULL,
  end INTEGER NOT NULL, lines INTEGER NOT NULL, calls INTEGER NOT NULL, prefix_digest BLOB NOT NULL,
  run INTEGER NOT NULL REFERENCES run(id), PRIMARY KEY (source, start)) STRICT;
CREATE TABLE run_source (run INTEGER NOT NULL REFERENCES run(id), name TEXT NOT NULL, outcome TEXT NOT NULL,
  source INTEGER REFERENCES source(id), start INTEGER NOT NULL DEFAULT 0, end INTEGER NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0, calls INTEGER NOT NULL DEFAULT 0) STRICT;
CREATE TABLE day_counts (day INTEGER PRIMARY KEY, calls INTEGER NOT NULL DEFAULT 0,
  new_users INTEGER NOT NULL DEFAULT 0, downloads INTEGER NOT NULL DEFAULT 0, uploads INTEGER NOT NULL DEFAULT 0,
  doors INTEGER NOT NULL DEFAULT 0, messages INTEGER NOT NULL DEFAULT 0, bad_returns INTEGER NOT NULL DEFAULT 0,
  local_logons INTEGER NOT NULL DEFAULT 0, unnamed_downloads INTEGER NOT NULL DEFAULT 0,
  unnamed_uploads INTEGER NOT NULL DEFAULT 0, no_date_calls INTEGER NOT NULL DEFAULT 0,
  bad_date_calls INTEGER NOT NULL DEFAULT 0, bad_time_calls INTEGER NOT NULL DEFAULT 0,
  node0 INTEGER NOT NULL DEFAULT 0, node1 INTEGER NOT NULL DEFAULT 0, node2 INTEGER NOT NULL DEFAULT 0,
  node3 INTEGER NOT NULL DEFAULT 0, node4 INTEGER NOT NULL DEFAULT 0, node5 INTEGER NOT NULL DEFAULT 0,
  node6 INTEGER NOT NULL DEFAULT 0, node7 INTEGER NOT NULL DEFAULT 0, node8 INTEGER NOT NULL DEFAULT 0) STRICT;
CREATE TABLE day_hours (day INTEGER NOT NULL, hour INTEGER NOT NULL, calls INTEGER NOT NULL,
  PRIMARY KEY (day, hour)) STRICT, WITHOUT ROWID;
CREATE TABLE day_speeds (day INTEGER NOT NULL, speed TEXT NOT NULL, connects INTEGER NOT NULL,
  PRIMARY KEY (day, speed)) STRICT, WITHOUT ROWID;
CREATE TABLE day_callers (day INTEGER NOT NULL, name TEXT NOT NULL, calls INTEGER NOT NULL, nodes INTEGER NOT NULL,
  first_time TEXT NOT NULL, first_date TEXT NOT NULL, last_time TEXT NOT NULL, last_date TEXT NOT NULL,
  PRIMARY KEY (day, name)) STRICT, WITHOUT ROWID;
CREATE INDEX day_callers_name ON day_callers (name);
CREATE TABLE day_files (day INTEGER NOT NULL, name TEXT NOT NULL, downloads INTEGER NOT NULL,
  uploads INTEGER NOT NULL, PRIMARY KEY (day, name)) STRICT, WITHOUT ROWID;
CREATE TABLE day_doors (day INTEGER NOT NULL, door TEXT NOT NULL, runs INTEGER NOT NULL,
  PRIMARY KEY (day, door)) STRICT, WITHOUT ROWID;
INSERT INTO day_counts (day, calls, node1) VALUES (8706, 3, 3);
INSERT INTO day_callers VALUES (8706, 'John Doe', 3, 2, '18:02:11', '11-02-93', '19:00:00', '11-02-93');
)sql";

}  // namespace talvor::testing
