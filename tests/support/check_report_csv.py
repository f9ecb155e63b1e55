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

# weeks.csv and months.csv: the JSON's weeks and months, each row the sum of the days.csv
# rows from its first to its last day (callers, distinct in the period, apart), the
# periods one after another over the same days.
counted = ("calls", "new_users", "downloads", "uploads", "doors", "messages", "bad_returns")
for leaf, key in (("weeks.csv", "weeks"), ("months.csv", "months")):
    head, periods = table(leaf)
    same(f"{leaf} header", head[:4], [key[:-1], "first_day", "last_day", "calls"])
    same(f"{leaf} rows", len(periods), len(record[key]))
    at = 0
    for row, period in zip(periods, record[key]):
        name = row[key[:-1]]
        same(f"{leaf} {name}", (name, row["first_day"], row["last_day"], int(row["callers"])),
             (period[key[:-1]], period["first_day"], period["last_day"], period["callers"]))
        same(f"{leaf} {name} begins", row["first_day"], days[at]["date"] if at < len(days) else None)
        inside = []
        while at < len(days) and days[at]["date"] <= row["last_day"]:
            inside.append(days[at])
            at += 1
        for column in counted + tuple(f"node_{n}" for n in range(9)):
            same(f"{leaf} {name} {column}", int(row[column]), sum(int(d[column]) for d in inside))
        for column in counted:
            same(f"{leaf} {name} {column} in the JSON", int(row[column]), period[column])
        same(f"{leaf} {name} callers", int(row["callers"]) <= sum(int(d["callers"]) for d in inside), True)
    same(f"{leaf} covers the days", at, len(days))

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

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
