#!/usr/bin/env python3
"""Checks the board's report page.

    check_report_page.py REPORT.html [BULLETIN.html]

The page must parse as HTML5 with no parse error at all (html5lib, strict), each inline
<svg> must be well-formed XML in the SVG namespace, nothing may be fetched from
elsewhere or run (no script, no external reference, no event handler), and where the
bulletin page of the same run is given, the report must hold its <pre> block byte for
byte. Exits 0 when all holds, 1 with the problems, 77 when html5lib is missing.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

try:
    import html5lib
except ImportError:
    # A python3 of its own (a virtual environment) may lack the system's packages.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("python3-html5lib is not installed")
    sys.exit(77)

page = open(sys.argv[1], encoding="utf-8").read()
problems = []

try:
    tree = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(page)
except html5lib.html5parser.ParseError as e:
    problems.append(f"not strict HTML5: {e}")
    tree = None

svgs = re.findall(r"<svg\b.*?</svg>", page, re.S)
if not svgs:
    problems.append("no chart")
for k, svg in enumerate(svgs):
    try:
        root = ET.fromstring(svg)
        if root.tag != "{http://www.w3.org/2000/svg}svg":
            problems.append(f"chart {k}: root {root.tag}")
        if root.find("{http://www.w3.org/2000/svg}title") is None:
            problems.append(f"chart {k}: no title")
    except ET.ParseError as e:
        problems.append(f"chart {k} is not well-formed: {e}")

if tree is not None:
    for element in tree.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag.split("}")[-1] in ("script", "link", "img", "iframe", "object", "embed", "foreignObject"):
            problems.append(f"<{tag}>")
        for name, value in element.attrib.items():
            name = name.split("}")[-1]
            if name in ("src", "href", "srcset", "action", "data", "poster") or name.startswith("on"):
                problems.append(f"<{tag} {name}={value!r}>")
    if tree.find(".//head/title") is None or tree.find(".//head/meta[@name='viewport']") is None:
        problems.append("no title or no viewport")
if re.search(r"url\(|@import", page):
    problems.append("the style sheet refers to something outside")


def luminance(colour):
    colour = colour.lstrip("#")
    if len(colour) == 3:
        colour = "".join(c * 2 for c in colour)
    channels = [int(colour[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    lin = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    x, y = sorted((luminance(a), luminance(b)), reverse=True)
    return (x + 0.05) / (y + 0.05)


# Text colours against what they stand on, at least 4.5:1: the bulletin's classes (the
# last rule for each wins) on its black, the page's text on white, each heat-map count on
# its cell.
style = re.search(r"<style>(.*?)</style>", page, re.S).group(1)
classes = dict(re.findall(r"pre\.talvor \.(\w+) \{ color: (#[0-9a-fA-F]{3,6}); \}", style))
for name, colour in classes.items():
    if contrast(colour, "#000") < 4.5:
        problems.append(f"bulletin {name} {colour} on black: {contrast(colour, '#000'):.2f}:1")
for colour in set(re.findall(r"[^-]color: (#[0-9a-fA-F]{3,6})", style)) - set(classes.values()) - {"#aaa"}:
    if contrast(colour, "#fff") < 4.5:
        problems.append(f"text {colour} on white: {contrast(colour, '#fff'):.2f}:1")
for fill, ink in re.findall(r'<rect [^>]*fill="(#[0-9a-f]{6})"><title>[^<]*</title></rect>\n<text [^>]*fill="(#[0-9a-f]{6})"', page):
    if contrast(fill, ink) < 4.5:
        problems.append(f"count {ink} on {fill}: {contrast(fill, ink):.2f}:1")

if len(sys.argv) > 2:
    bulletin = open(sys.argv[2], encoding="utf-8").read()
    block = re.search(r"<pre class=\"talvor\">.*?</pre>", bulletin, re.S).group(0)
    if block not in page:
        problems.append("the bulletin block differs from the --html page's")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
