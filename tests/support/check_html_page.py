#!/usr/bin/env python3
"""Checks a bulletin web page against the display files of the same run.

    check_html_page.py PAGE.html BULLETIN.BBS BULLETIN.CLR

The page is read with Python's own HTML parser. It must be one self-contained HTML5
page (a doctype, a title, styles inline, nothing fetched from elsewhere) whose one
<pre> block holds the text of the .BBS file in Unicode, each character in the colour
the .CLR file gives it. Exits 0 when it does, else 1 with the first difference.
"""
import re
import sys
from html.parser import HTMLParser

# The bold colours of the .CLR file by their SGR number, named as the page's classes.
SGR_CLASS = {"36": "cyan", "37": "white", "34": "blue", "33": "yellow", "32": "green", "31": "red", "35": "magenta"}
VOID_ELEMENTS = {"meta", "br", "hr", "link", "img", "input", "base", "col", "area", "source", "wbr"}
EXTERNAL_ATTRIBUTES = {"src", "href", "srcset", "action", "data", "poster"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.doctype = None
        self.title = ""
        self.style = ""
        self.text = ""
        self.classes = []  # the class of each character of the <pre> block, "" for none
        self.stack = []
        self.pre_blocks = 0
        self.problems = []

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in EXTERNAL_ATTRIBUTES or name.startswith("on"):
                self.problems.append(f"<{tag} {name}={value!r}>")
        if tag in ("script", "link", "img", "iframe", "object", "embed"):
            self.problems.append(f"<{tag}>")
        if tag == "pre":
            self.pre_blocks += 1
        if tag not in VOID_ELEMENTS:
            self.stack.append((tag, dict(attrs).get("class", "")))

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1][0] != tag:
            self.problems.append(f"</{tag}> does not close {self.stack[-1:] }")
            return
        self.stack.pop()

    def handle_data(self, data):
        tags = [t for t, _ in self.stack]
        if tags and tags[-1] == "title":
            self.title += data
        elif tags and tags[-1] == "style":
            self.style += data
        elif "pre" in tags:
            inner = self.stack[-1][1] if tags[-1] == "span" else ""
            self.text += data
            self.classes += [inner] * len(data)
        elif data.strip():
            self.problems.append(f"text outside the block: {data!r}")


def inks_of_clr(clr):
    """The text of the .CLR file and the colour class of each of its characters."""
    text, classes, current = "", [], ""
    for part in re.split(r"(\x1b\[[0-9;]*m)", clr):
        match = re.fullmatch(r"\x1b\[([0-9;]*)m", part)
        if match:
            codes = match.group(1).split(";")
            current = "" if codes == ["0"] else SGR_CLASS[codes[-1]]
        else:
            text += part
            classes += [current] * len(part)
    return text, classes


def main(page_name, bbs_name, clr_name):
    page = Page()
    with open(page_name, encoding="utf-8") as f:
        page.feed(f.read())
    page.close()
    bbs = open(bbs_name, "rb").read().decode("cp437").replace("\r\n", "\n")
    clr_text, clr_classes = inks_of_clr(open(clr_name, "rb").read().decode("cp437").replace("\r\n", "\n"))

    problems = list(page.problems)
    if page.doctype is None or page.doctype.lower() != "doctype html":
        problems.append(f"doctype {page.doctype!r}")
    if not page.title.strip():
        problems.append("no title")
    if page.pre_blocks != 1:
        problems.append(f"{page.pre_blocks} <pre> blocks")
    if page.stack:
        problems.append(f"unclosed {page.stack}")
    if re.search(r"url\(|@import", page.style):
        problems.append("the style fetches something")
    for name in set(page.classes) - {""}:
        if not re.search(r"\." + re.escape(name) + r"\s*\{", page.style):
            problems.append(f"class {name} has no style")
    if page.text != bbs:
        at = next((i for i, (a, b) in enumerate(zip(page.text, bbs)) if a != b), min(len(page.text), len(bbs)))
        problems.append(f"text differs at {at}: {page.text[at:at + 40]!r} against {bbs[at:at + 40]!r}")
    elif clr_text != bbs:
        problems.append("the .CLR text is not the .BBS text")
    else:
        for i, (got, want) in enumerate(zip(page.classes, clr_classes)):
            if got != want:
                problems.append(f"character {i} ({bbs[i]!r}) is {got!r}, the .CLR file has {want!r}")
                break
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
