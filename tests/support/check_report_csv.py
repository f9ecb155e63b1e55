#!/usr/bin/env python3
"""Reads the report's CSV files back with Python's csv module and holds every figure
against the JSON record's report member, and, given the page too, the page's callers and
speeds against the same. Usage: check_report_csv.py RECORD.json CSVDIR [PAGE.html].
Prints each difference and exits 1 when there is one."""
import csv
import html.parser
import json
import re
import sys

record = json.load(open(sys.argv[1], encoding="utf-8"))["report"]
folder = sys.argv[2]
problems = []
period = [record["first_day"] or "", record["last_day"] or ""]
nodes = [f"node_{n}" for n in range(1, 9)] + ["no_node"]


def table(name, columns):
    # newline="" as the csv module asks: the files end their rows in CRLF
    with open(f"{folder}/{name}", encoding="utf-8", newline="") as f:
        raw = f.read()
    if raw and not raw.endswith("\r\n") or "\n" in raw.replace("\r\n", ""):
        problems.append(f"{name}: rows do not all end in CRLF")
    rows = list(csv.reader(raw.splitlines(keepends=True), strict=True))
    same(f"{name} header", rows[0], ["period_start", "period_end"] + columns)
    for k, r in enumerate(rows[1:]):
        same(f"{name} row {k + 1} period", r[:2], period)
        same(f"{name} row {k + 1} fields", len(r), len(rows[0]))
    return [dict(zip(rows[0], r)) for r in rows[1:]]


def same(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r} where the JSON has {want!r}")


def whole(text):
    # a count or a speed: decimal digits only, no sign, no leading zero
    if not re.fullmatch(r"0|[1-9][0-9]*", text):
        problems.append(f"not a whole number: {text!r}")
        return -1
    return int(text)


counts = ["calls", "callers", "new_users", "downloads", "uploads", "doors", "messages", "bad_returns"]
days = table("days.csv", ["date"] + counts + nodes)
same("days.csv rows", len(days), len(record["days"]))
for row, day in zip(days, record["days"]):
    same("date", row["date"], day["date"])
    for key in counts:
        same(f"{day['date']} {key}", whole(row[key]), day[key])
    same(f"{day['date']} nodes", [whole(row[f"node_{n}"]) for n in range(1, 9)],
         [day["nodes"][str(n)] for n in range(1, 9)])
    same(f"{day['date']} no_node", whole(row["no_node"]), day["no_node"])
    # every call on one node or on none
    same(f"{day['date']} calls by node", sum(whole(row[n]) for n in nodes), whole(row["calls"]))

weekdays = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"]
hours = table("hours.csv", ["hour", "calls"] + weekdays)
same("hours.csv hours", [whole(r["hour"]) for r in hours], list(range(24)))
same("hours.csv calls", [whole(r["calls"]) for r in hours], record["hours"])
for d, name in enumerate(weekdays):
    same(f"hours.csv {name}", [whole(r[name]) for r in hours], record["week_hours"][d])

# weeks.csv and months.csv: the JSON's weeks and months, each row the sum of the days.csv
# rows from its first to its last day (callers, distinct in the period, apart), the
# periods one after another over the same days.
counted = ("calls", "new_users", "downloads", "uploads", "doors", "messages", "bad_returns")
for leaf, key in (("weeks.csv", "weeks"), ("months.csv", "months")):
    periods = table(leaf, [key[:-1], "first_day", "last_day", "calls", "callers", "new_users", "downloads", "uploads",
                           "doors", "messages", "bad_returns"] + nodes)
    same(f"{leaf} rows", len(periods), len(record[key]))
    at = 0
    for row, entry in zip(periods, record[key]):
        name = row[key[:-1]]
        same(f"{leaf} {name}", (name, row["first_day"], row["last_day"], whole(row["callers"])),
             (entry[key[:-1]], entry["first_day"], entry["last_day"], entry["callers"]))
        same(f"{leaf} {name} begins", row["first_day"], days[at]["date"] if at < len(days) else None)
        inside = []
        while at < len(days) and days[at]["date"] <= row["last_day"]:
            inside.append(days[at])
            at += 1
        for column in counted + tuple(nodes):
            same(f"{leaf} {name} {column}", whole(row[column]), sum(whole(d[column]) for d in inside))
        for column in counted:
            same(f"{leaf} {name} {column} in the JSON", whole(row[column]), entry[column])
        same(f"{leaf} {name} callers", whole(row["callers"]) <= sum(whole(d["callers"]) for d in inside), True)
    same(f"{leaf} covers the days", at, len(days))

speeds = table("speeds.csv", ["speed", "connects"])
same("speeds.csv", [(whole(r["speed"]), whole(r["connects"])) for r in speeds],
     [(int(s["speed"]), s["connects"]) for s in record["speeds"]])
same("speeds in numeric order, each once", [whole(r["speed"]) for r in speeds],
     sorted({whole(r["speed"]) for r in speeds}))
local = table("local_logons.csv", ["local_logons"])
same("local_logons.csv", [whole(r["local_logons"]) for r in local], [record["local_logons"]])

callers = table("callers.csv", ["name", "calls", "days", "first_call", "last_call", "minutes"] + nodes)
same("distinct callers", len(callers), record["callers"]["distinct"])
for row, top in zip(callers, record["callers"]["top"]):
    same("caller", (row["name"], whole(row["calls"]), whole(row["days"]), row["first_call"], row["last_call"],
                    [n for n in range(1, 9) if whole(row[f"node_{n}"]) == 1], whole(row["no_node"]) == 1),
         (top["name"], top["calls"], top["days"], top["first_call"]["iso"] or "", top["last_call"]["iso"] or "",
          top["nodes"], top["no_node"]))
for row in callers:
    for n in nodes:
        if row[n] not in ("0", "1"):
            problems.append(f"callers.csv {row['name']} {n}: {row[n]!r} is not 0 or 1")
# One order: most calls first, ties by name (the name's code points: the log's bytes as
# UTF-8 keep their order only for ASCII, which the names of the tests are).
order = [(-int(r["calls"]), r["name"]) for r in callers]
same("callers.csv order", order, sorted(order))

files = table("files.csv", ["name", "downloads", "uploads"])
same("distinct files", len(files), record["files"]["distinct"])
by_name = {r["name"]: r for r in files}
same("file names", len(by_name), len(files))
for kind, top in (("downloads", "top_downloads"), ("uploads", "top_uploads")):
    for f in record["files"][top]:
        same(f"{kind} of {f['name']}", int(by_name.get(f["name"], {}).get(kind, -1)), f[kind])
    ranked = sorted(((-whole(r[kind]), r["name"]) for r in files if r[kind] != "0"))[:20]
    same(f"top {kind}", [(-c, n) for c, n in ranked], [(f[kind], f["name"]) for f in record["files"][top]])
order = [(-int(r["downloads"]), r["name"]) for r in files]
same("files.csv order", order, sorted(order))


class Page(html.parser.HTMLParser):
    """The page's figures: the rows of the callers' table and the titles of the speeds'
    bars, by the section (its h2's id) they stand in."""

    def __init__(self):
        super().__init__()
        self.section = None
        self.caller_rows = []
        self.speed_titles = []
        self.cell = None
        self.title = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "h2":
            self.section = a.get("id")
        elif self.section == "callers" and tag == "tr":
            self.caller_rows.append([])
        elif self.section == "callers" and tag == "td" and self.caller_rows:
            self.cell = ""
        elif self.section == "speeds" and tag == "title":
            self.title = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.caller_rows[-1].append(self.cell)
            self.cell = None
        elif tag == "title" and self.title is not None:
            self.speed_titles.append(self.title)
            self.title = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.title is not None:
            self.title += data


if len(sys.argv) > 3:
    page = Page()
    page.feed(open(sys.argv[3], encoding="utf-8").read())
    shown = [r for r in page.caller_rows if r]
    want = []
    for top in record["callers"]["top"]:
        n = " ".join(["no node"] * top["no_node"] + [str(k) for k in top["nodes"]])
        want.append([top["name"], str(top["calls"]), str(top["days"]), n])
    same("page callers", [r[:3] + r[5:6] for r in shown], want)
    same("page speeds", [t for t in page.speed_titles if " bps: " in t or t.startswith("local logons")],
         [f"{s['speed']} bps: {s['connects']}" for s in record["speeds"]] + [f"local logons: {record['local_logons']}"])

endings = ["no_ending", "logged_off_normally", "carrier_lost", "time_limit", "no_activity", "password_failures"]
usage = table("usage.csv", ["date", "calls", "minutes"] + endings + ["download_bytes", "upload_bytes"])
same("usage.csv rows", len(usage), len(record["days"]))
for row, day in zip(usage, record["days"]):
    same("usage date", row["date"], day["date"])
    for key in ("calls", "minutes", "download_bytes", "upload_bytes"):
        same(f"{day['date']} {key}", whole(row[key]), day[key])
    same(f"{day['date']} endings", {e: whole(row[e]) for e in endings}, day["endings"])

by_node = {n["node"]: n for n in record["nodes"]}
same("the JSON's nodes", sorted(by_node), list(range(1, 9)))
node_hours = table("nodes.csv", ["hour"] + [f"calls_{n}" for n in nodes] + [f"minutes_{n}" for n in nodes])
same("nodes.csv hours", [whole(r["hour"]) for r in node_hours], list(range(24)))
for r in node_hours:
    h = whole(r["hour"])
    for k, n in enumerate(nodes):
        node = (by_node[k + 1] if k < 8 else record["no_node"])["hours"][h]
        same(f"{n} hour {h}", (whole(r[f"calls_{n}"]), whole(r[f"minutes_{n}"])), (node["calls"], node["minutes"]))

week = table("weekdays.csv", ["weekday", "days", "calls"])
names = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
same("weekdays.csv", [(r["weekday"], whole(r["days"]), whole(r["calls"])) for r in week],
     [(n, record["weekday_days"][n], record["weekdays"][n]) for n in names])
for top in record["callers"]["top"]:
    row = next((r for r in callers if r["name"] == top["name"]), None)
    same(f"minutes of {top['name']}", whole(row["minutes"]) if row else -1, top["minutes"])

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
