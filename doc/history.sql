-- The schema of talvor's history store (schema 3: PRAGMA user_version = 3,
-- PRAGMA application_id = 1414288978). See talvor(1), HISTORY.

CREATE TABLE run (
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL,
  kind TEXT NOT NULL,
  version TEXT NOT NULL,
  calls INTEGER NOT NULL DEFAULT 0,
  bytes INTEGER NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0
) STRICT;
CREATE TABLE source (
  id INTEGER PRIMARY KEY,
  head_size INTEGER NOT NULL,
  head_digest BLOB NOT NULL,
  taken INTEGER NOT NULL,
  lines INTEGER NOT NULL,
  prefix_digest BLOB NOT NULL,
  name TEXT NOT NULL,
  first_run INTEGER NOT NULL REFERENCES run(id),
  last_run INTEGER NOT NULL REFERENCES run(id),
  open_call BLOB NOT NULL
) STRICT;
CREATE INDEX source_head ON source (head_digest);
CREATE TABLE source_range (
  source INTEGER NOT NULL REFERENCES source(id),
  start INTEGER NOT NULL,
  end INTEGER NOT NULL,
  lines INTEGER NOT NULL,
  calls INTEGER NOT NULL,
  prefix_digest BLOB NOT NULL,
  run INTEGER NOT NULL REFERENCES run(id),
  PRIMARY KEY (source, start)
) STRICT;
CREATE TABLE run_source (
  run INTEGER NOT NULL REFERENCES run(id),
  name TEXT NOT NULL,
  outcome TEXT NOT NULL,
  source INTEGER REFERENCES source(id),
  start INTEGER NOT NULL DEFAULT 0,
  end INTEGER NOT NULL DEFAULT 0,
  lines INTEGER NOT NULL DEFAULT 0,
  calls INTEGER NOT NULL DEFAULT 0,
  left_bytes INTEGER NOT NULL DEFAULT 0
) STRICT;
CREATE TABLE day_counts (
  day INTEGER PRIMARY KEY,
  calls INTEGER NOT NULL DEFAULT 0, new_users INTEGER NOT NULL DEFAULT 0,
  downloads INTEGER NOT NULL DEFAULT 0, uploads INTEGER NOT NULL DEFAULT 0,
  doors INTEGER NOT NULL DEFAULT 0, messages INTEGER NOT NULL DEFAULT 0,
  bad_returns INTEGER NOT NULL DEFAULT 0, local_logons INTEGER NOT NULL DEFAULT 0,
  unnamed_downloads INTEGER NOT NULL DEFAULT 0, unnamed_uploads INTEGER NOT NULL DEFAULT 0,
  no_date_calls INTEGER NOT NULL DEFAULT 0, bad_date_calls INTEGER NOT NULL DEFAULT 0,
  bad_time_calls INTEGER NOT NULL DEFAULT 0,
  node0 INTEGER NOT NULL DEFAULT 0, node1 INTEGER NOT NULL DEFAULT 0, node2 INTEGER NOT NULL DEFAULT 0,
  node3 INTEGER NOT NULL DEFAULT 0, node4 INTEGER NOT NULL DEFAULT 0, node5 INTEGER NOT NULL DEFAULT 0,
  node6 INTEGER NOT NULL DEFAULT 0, node7 INTEGER NOT NULL DEFAULT 0, node8 INTEGER NOT NULL DEFAULT 0,
  minutes INTEGER NOT NULL DEFAULT 0, download_bytes INTEGER NOT NULL DEFAULT 0,
  upload_bytes INTEGER NOT NULL DEFAULT 0, minutes_unread INTEGER NOT NULL DEFAULT 0,
  transfers_without_bytes INTEGER NOT NULL DEFAULT 0,
  node0_minutes INTEGER NOT NULL DEFAULT 0, node1_minutes INTEGER NOT NULL DEFAULT 0,
  node2_minutes INTEGER NOT NULL DEFAULT 0, node3_minutes INTEGER NOT NULL DEFAULT 0,
  node4_minutes INTEGER NOT NULL DEFAULT 0, node5_minutes INTEGER NOT NULL DEFAULT 0,
  node6_minutes INTEGER NOT NULL DEFAULT 0, node7_minutes INTEGER NOT NULL DEFAULT 0,
  node8_minutes INTEGER NOT NULL DEFAULT 0
) STRICT;
CREATE TABLE day_hours (
  day INTEGER NOT NULL, hour INTEGER NOT NULL, calls INTEGER NOT NULL, PRIMARY KEY (day, hour)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_speeds (
  day INTEGER NOT NULL, speed TEXT NOT NULL, connects INTEGER NOT NULL, PRIMARY KEY (day, speed)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_callers (
  day INTEGER NOT NULL, name TEXT NOT NULL, calls INTEGER NOT NULL, nodes INTEGER NOT NULL,
  first_time TEXT NOT NULL, first_date TEXT NOT NULL, last_time TEXT NOT NULL, last_date TEXT NOT NULL,
  minutes INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (day, name)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_files (
  day INTEGER NOT NULL, name TEXT NOT NULL, downloads INTEGER NOT NULL, uploads INTEGER NOT NULL,
  PRIMARY KEY (day, name)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_doors (
  day INTEGER NOT NULL, door TEXT NOT NULL, runs INTEGER NOT NULL, PRIMARY KEY (day, door)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_rates (
  day INTEGER NOT NULL, class INTEGER NOT NULL, bucket INTEGER NOT NULL, samples INTEGER NOT NULL,
  PRIMARY KEY (day, class, bucket)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_endings (
  day INTEGER NOT NULL, ending TEXT NOT NULL, calls INTEGER NOT NULL, PRIMARY KEY (day, ending)
) STRICT, WITHOUT ROWID;
CREATE TABLE day_node_hours (
  day INTEGER NOT NULL, node INTEGER NOT NULL, hour INTEGER NOT NULL, calls INTEGER NOT NULL,
  minutes INTEGER NOT NULL, PRIMARY KEY (day, node, hour)
) STRICT, WITHOUT ROWID;

DROP VIEW IF EXISTS daily;
DROP VIEW IF EXISTS monthly;
DROP VIEW IF EXISTS callers;
DROP VIEW IF EXISTS files;
DROP VIEW IF EXISTS months_compared;
CREATE VIEW daily AS
  SELECT date(day * 86400, 'unixepoch') AS date, calls, new_users, downloads, uploads, doors, messages,
         (SELECT count(*) FROM day_callers c WHERE c.day = d.day) AS callers, minutes, download_bytes, upload_bytes
  FROM day_counts d WHERE day > -2147483647;
CREATE VIEW monthly AS
  SELECT d.month, d.calls, d.new_users, d.downloads, d.uploads, d.doors, d.messages, coalesce(c.callers, 0) AS callers,
         d.minutes, d.download_bytes, d.upload_bytes
  FROM (SELECT strftime('%Y-%m', day * 86400, 'unixepoch') AS month, sum(calls) AS calls, sum(new_users) AS new_users,
               sum(downloads) AS downloads, sum(uploads) AS uploads, sum(doors) AS doors, sum(messages) AS messages,
               sum(minutes) AS minutes, sum(download_bytes) AS download_bytes, sum(upload_bytes) AS upload_bytes
        FROM day_counts WHERE day > -2147483647 GROUP BY month) d
  LEFT JOIN (SELECT strftime('%Y-%m', day * 86400, 'unixepoch') AS month, count(DISTINCT name) AS callers
             FROM day_callers WHERE day > -2147483647 GROUP BY month) c USING (month);
CREATE VIEW months_compared AS
  SELECT m.month, m.calls, m.callers, m.new_users, m.downloads,
         p.calls AS calls_month_before, p.callers AS callers_month_before,
         p.new_users AS new_users_month_before, p.downloads AS downloads_month_before,
         y.calls AS calls_year_before, y.callers AS callers_year_before,
         y.new_users AS new_users_year_before, y.downloads AS downloads_year_before,
         m.minutes, p.minutes AS minutes_month_before, y.minutes AS minutes_year_before
  FROM monthly m
  LEFT JOIN monthly p ON p.month = strftime('%Y-%m', m.month || '-01', '-1 month')
  LEFT JOIN monthly y ON y.month = strftime('%Y-%m', m.month || '-01', '-1 year');
CREATE VIEW callers AS
  SELECT name, sum(calls) AS calls, date(min(day) * 86400, 'unixepoch') AS first_day,
         date(max(day) * 86400, 'unixepoch') AS last_day, count(*) AS days, sum(minutes) AS minutes
  FROM day_callers WHERE day > -2147483647 GROUP BY name;
CREATE VIEW files AS
  SELECT name, sum(downloads) AS downloads, sum(uploads) AS uploads FROM day_files GROUP BY name;
