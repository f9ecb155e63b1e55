#!/usr/bin/env python3
"""Reads the report's CSV files back with Python's csv module and holds every figure
against the JSON record's report member. Usage: check_report_csv.py RECORD.json CSVDIR.
Prints each difference and exits 1 when there is one."""
import csv
import json
import sys

record = json.load(open(sys.argv[1], encoding="utf-8"))["report"]
folder = sys.argv[2]
problems = []


def table(name):
    # newline="" as the csv module asks: the files end their rows in CRLF
    with open(f"{folder}/{name}", encoding="utf-8", newline="") as f:
        raw = f.read()
    if raw and not raw.endswith("\r\n") or "\n" in raw.replace("\r\n", ""):
        problems.append(f"{name}: rows do not all end in CRLF")
    rows = list(csv.reader(raw.splitlines(keepends=True), strict=True))
    return rows[0], [dict(zip(rows[0], r)) for r in rows[1:]]


def same(what, got, want):
    if got != want:
        problems.append(f"{what}: CSV {got!r}, JSON {want!r}")


head, days = table("days.csv")
same("days.csv header", head[:9], ["date", "calls", "callers", "new_users", "downloads", "uploads", "doors",
                                   "messages", "bad_returns"])
same("days.csv rows", len(days), len(record["days"]))
for row, day in zip(days, record["days"]):
    same("date", row["date"], day["date"])
    for key in ("calls", "callers", "new_users", "downloads", "uploads", "doors", "messages", "bad_returns"):
        same(f"{day['date']} {key}", int(row[key]), day[key])
    same(f"{day['date']} nodes", [int(row[f"node_{n}"]) for n in range(9)], day["nodes"])

_, hours = table("hours.csv")
same("hours.csv hours", [int(r["hour"]) for r in hours], list(range(24)))
same("hours.csv calls", [int(r["calls"]) for r in hours], record["hours"])
names = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
for d, name in enumerate(names):
    same(f"hours.csv {name}", [int(r[name]) for r in hours], record["week_hours"][d])

_, speeds = table("speeds.csv")
same("speeds.csv", [(r["speed"], int(r["connects"])) for r in speeds],
     [(s["speed"], s["connects"]) for s in record["speeds"]] + [("local", record["local_logons"])])

_, callers = table("callers.csv")
same("distinct callers", len(callers), record["callers"]["distinct"])
for row, top in zip(callers, record["callers"]["top"]):
    same("caller", (row["name"], int(row["calls"]), int(row["days"]), row["first_call"], row["last_call"],
                    [int(n) for n in row["nodes"].split()]),
         (top["name"], top["calls"], top["days"], top["first_call"]["iso"] or "", top["last_call"]["iso"] or "",
          top["nodes"]))

_, files = table("files.csv")
same("distinct files", len(files), record["files"]["distinct"])
by_name = {r["name"]: r for r in files}
same("file names", len(by_name), len(files))
for kind, top in (("downloads", "top_downloads"), ("uploads", "top_uploads")):
    for f in record["files"][top]:
        same(f"{kind} of {f['name']}", int(by_name.get(f["name"], {}).get(kind, -1)), f[kind])
    counts = sorted((int(r[kind]) for r in files if int(r[kind]) > 0), reverse=True)[:20]
    same(f"top {kind}", counts, [f[kind] for f in record["files"][top]])

_, usage = table("usage.csv")
endings = ["no_ending", "logged_off_normally", "carrier_lost", "time_limit", "no_activity", "password_failures"]
same("usage.csv rows", len(usage), len(record["days"]))
for row, day in zip(usage, record["days"]):
    same("usage date", row["date"], day["date"])
    for key in ("calls", "minutes", "download_bytes", "upload_bytes"):
        same(f"{day['date']} {key}", int(row[key]), day[key])
    same(f"{day['date']} endings", {e: int(row[e]) for e in endings}, day["endings"])

_, nodes = table("nodes.csv")
same("nodes.csv rows", [(int(r["node"]), int(r["hour"])) for r in nodes], [(n, h) for n in range(9) for h in range(24)])
for r in nodes:
    node = record["nodes"][int(r["node"])]["hours"][int(r["hour"])]
    same(f"node {r['node']} hour {r['hour']}", (int(r["calls"]), int(r["minutes"])), (node["calls"], node["minutes"]))

_, weekdays = table("weekdays.csv")
same("weekdays.csv", [(r["weekday"], int(r["days"]), int(r["calls"])) for r in weekdays],
     [(n, record["weekday_days"][n], record["weekdays"][n]) for n in names])
for top in record["callers"]["top"]:
    row = next((r for r in callers if r["name"] == top["name"]), None)
    same(f"minutes of {top['name']}", int(row["minutes"]) if row else -1, top["minutes"])

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
