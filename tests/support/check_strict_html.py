#!/usr/bin/env python3
"""Parses pages as strict HTML5: check_strict_html.py PAGE.html...

Each page must parse with no parse error at all (html5lib, strict) and have a title and
a viewport, so that phones lay it out at their own width. Exits 0 when all do, 1 with
the problems, 77 when html5lib is missing.
"""
import os
import sys

try:
    import html5lib
except ImportError:
    # A python3 of its own (a virtual environment) may lack the system's packages.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("python3-html5lib is not installed")
    sys.exit(77)

problems = []
for name in sys.argv[1:]:
    try:
        tree = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(open(name, encoding="utf-8").read())
    except html5lib.html5parser.ParseError as e:
        problems.append(f"{name}: not strict HTML5: {e}")
        continue
    viewport = tree.find(".//head/meta[@name='viewport']")
    if tree.find(".//head/title") is None or viewport is None or "width=device-width" not in viewport.get("content", ""):
        problems.append(f"{name}: no title or no viewport")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
