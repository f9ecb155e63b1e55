#!/usr/bin/env python3
"""Checks the board's report page.

    check_report_page.py REPORT.html [BULLETIN.html]

The page must parse as HTML5 with no parse error at all (html5lib, strict), each inline
<svg> must be well-formed XML in the SVG namespace, nothing may be fetched from
elsewhere or run (no external reference, no event handler, no script but one inline
whose hash the page's Content-Security-Policy names, the only one it lets run), the
colours must pass in both schemes (see below), and where the
bulletin page of the same run is given, the report must hold its <pre> block byte for
byte. Exits 0 when all holds, 1 with the problems, 77 when html5lib is missing.
"""
import base64
import hashlib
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
        if tag.split("}")[-1] in ("link", "img", "iframe", "object", "embed", "foreignObject"):
            problems.append(f"<{tag}>")
        for name, value in element.attrib.items():
            name = name.split("}")[-1]
            if name in ("src", "href", "srcset", "action", "data", "poster") or name.startswith("on"):
                problems.append(f"<{tag} {name}={value!r}>")
    if tree.find(".//head/title") is None or tree.find(".//head/meta[@name='viewport']") is None:
        problems.append("no title or no viewport")
# One script, inline, the sorting one: the page's policy fetches nothing and runs no
# script but the one of its hash.
scripts = re.findall(r"<script([^>]*)>(.*?)</script>", page, re.S)
policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
if len(scripts) > 1 or any(attributes for attributes, _ in scripts):
    problems.append(f"{len(scripts)} scripts, or a script with attributes")
if scripts:
    digest = base64.b64encode(hashlib.sha256(scripts[0][1].encode("utf-8")).digest()).decode()
    want = f"default-src 'none'; style-src 'unsafe-inline'; script-src 'sha256-{digest}'"
    if not policy or policy.group(1) != want:
        problems.append(f"the policy is {policy and policy.group(1)!r}, not {want!r}")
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


# The colours, computed from the style sheet in each scheme: the page's are custom
# properties of :root, the light ones first, the dark ones where the screen prefers them.
# Text at least 4.5:1 on what it stands on, the bars 3:1 on the page (they are not text);
# the heat map's shades step away from the page in luminance, so that it reads in grey
# (its counts are written in its cells besides). Every property is in a pair below or
# named as a rule's line only, and no colour is given but through them (the bulletin's
# block, black in both schemes, aside).
style = re.search(r"<style>(.*?)</style>", page, re.S).group(1)
classes = dict(re.findall(r"pre\.talvor \.(\w+) \{ color: (#[0-9a-fA-F]{3,6}); \}", style))
for name, colour in classes.items():
    if contrast(colour, "#000") < 4.5:
        problems.append(f"bulletin {name} {colour} on black: {contrast(colour, '#000'):.2f}:1")

roots = re.findall(r"(@media[^{]*\{\s*)?:root \{([^}]*)\}", style)
schemes = {}
for media, body in roots:
    scheme = "dark" if "prefers-color-scheme: dark" in media else "light" if not media else None
    if scheme is None:
        problems.append(f":root under {media.strip()}")
        continue
    schemes[scheme] = dict(schemes.get("light", {}), **dict(re.findall(r"--([\w-]+): (#[0-9a-fA-F]{3,6})", body)))
TEXT_PAIRS = [("ink", "page"), ("ink", "head"), ("muted", "page"), ("muted", "head")] + [
    (f"t{k}", f"h{k}") for k in range(5)]
GRAPHIC_PAIRS = [("bar", "page")]
LINES_ONLY = {"line", "rule", "grid"}
if set(schemes) != {"light", "dark"}:
    problems.append(f"colour schemes {sorted(schemes)}, not light and dark")
for scheme, colours in schemes.items():
    for pairs, least in ((TEXT_PAIRS, 4.5), (GRAPHIC_PAIRS, 3.0)):
        for fore, back in pairs:
            if fore not in colours or back not in colours:
                problems.append(f"{scheme}: no --{fore} or --{back}")
            elif contrast(colours[fore], colours[back]) < least:
                problems.append(f"{scheme}: --{fore} {colours[fore]} on --{back} {colours[back]}: "
                                f"{contrast(colours[fore], colours[back]):.2f}:1, under {least}:1")
    checked = {name for pair in TEXT_PAIRS + GRAPHIC_PAIRS for name in pair} | LINES_ONLY
    for name in set(colours) - checked:
        problems.append(f"{scheme}: --{name} is in no pair that is checked")
    steps = [abs(luminance(colours[f"h{k}"]) - luminance(colours["page"])) for k in range(5) if f"h{k}" in colours]
    if any(b - a < 0.02 for a, b in zip(steps, steps[1:])):
        problems.append(f"{scheme}: the heat map's shades do not step away from the page in grey: {steps}")
outside = re.sub(r"pre\.talvor[^{]*\{[^}]*\}|:root \{[^}]*\}", "", style)
for literal in re.findall(r"#[0-9a-fA-F]{3,6}\b", outside):
    problems.append(f"colour {literal} given outside the custom properties")

if len(sys.argv) > 2:
    bulletin = open(sys.argv[2], encoding="utf-8").read()
    block = re.search(r"<pre class=\"talvor\">.*?</pre>", bulletin, re.S).group(0)
    if block not in page:
        problems.append("the bulletin block differs from the --html page's")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
