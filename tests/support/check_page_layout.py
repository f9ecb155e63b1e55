#!/usr/bin/env python3
"""Checks a page as headless Chromium lays it out: on a desktop, on a phone and on paper.

    check_page_layout.py [--bulletin] PAGE.html

The page is opened in a frame 1280 px wide, one 390 px wide, and one as wide as an A4
sheet's printable width (717 px) with the page's print rules in force; a script of the
frame's parent measures what the browser drew and writes it into the parent's DOM, which
Chromium prints (--dump-dom). In each frame:
  - the page does not scroll sideways, and no element reaches past the frame's edges
    unless it is inside a box that scrolls (class "wide"); such a box may scroll only at
    390 px, and only where a note before it says so (class "scrolls");
  - every chart's text is inside its chart and no two texts of a chart overlap; on the
    screens, chart text is at least 11 CSS px as drawn (its font size through the
    chart's scaling);
  - it is not blank: text, and (but for --bulletin, the bulletin's page) charts and tables.
The report's sorting script runs under the page's policy and sorts its tables both ways,
and in a frame without the script the tables hold the same text.
Then the page is printed to PDF (Chromium's own paper, Letter here): each word inside the
sheet, every section from the third on heads a page of its own, each chart's text and its
heading's on one page (no chart split). Exits 0 when all holds, 1 with the problems, 77
when chromium or pdftotext is missing.
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MEASURE = r"""
function measure(frame, mode) {
  const win = frame.contentWindow, doc = win.document;
  if (mode === 'print') {
    // The print rules in force, the screen's out, as when the page is printed.
    for (const sheet of doc.styleSheets)
      for (const rule of sheet.cssRules)
        if (rule.media) {
          const text = rule.media.mediaText;
          if (/^print$/.test(text)) rule.media.mediaText = 'all';
          else if (/^screen\b/.test(text)) rule.media.mediaText = 'not all';
        }
  }
  const width = doc.documentElement.clientWidth, problems = [];
  const name = e => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') +
      (e.getAttribute('class') ? '.' + e.getAttribute('class').replace(/ /g, '.') : '') +
      ' "' + (e.querySelector('title') || e).textContent.trim().replace(/\s+/g, ' ').slice(0, 30) + '"';
  const shown = e => e.getClientRects().length > 0 && win.getComputedStyle(e).visibility !== 'hidden';
  if (doc.documentElement.scrollWidth > width + 1)
    problems.push('the page scrolls sideways: ' + doc.documentElement.scrollWidth + ' px in ' + width);
  let past = 0;
  for (const e of doc.body.querySelectorAll('*')) {
    if (!shown(e)) continue;
    const r = e.getBoundingClientRect();
    if (r.width === 0 || (r.right <= width + 1 && r.left >= -1)) continue;
    if (e.closest('.wide') && e.closest('.wide') !== e) continue;
    if (past++ < 5) problems.push(name(e) + ' reaches ' + r.left.toFixed(0) + '..' + r.right.toFixed(0) + ' in ' + width);
  }
  // What an element holds may run past it (a line that does not wrap) while its box fits.
  for (const e of doc.body.querySelectorAll('*')) {
    if (!(e instanceof win.HTMLElement) || !shown(e) || e.closest('.wide')) continue;
    if (win.getComputedStyle(e).overflowX === 'visible' && e.scrollWidth > e.clientWidth + 1 && e.clientWidth > 0 &&
        win.getComputedStyle(e).display !== 'inline' && past++ < 5)
      problems.push(name(e) + ' holds ' + e.scrollWidth + ' px in ' + e.clientWidth);
  }
  let scrolling = 0;
  for (const box of doc.querySelectorAll('.wide')) {
    if (!shown(box) || box.scrollWidth <= box.clientWidth + 1) continue;
    ++scrolling;
    const note = box.previousElementSibling;
    if (mode !== 'phone') problems.push(name(box.firstElementChild) + ' is cut: ' + box.scrollWidth + ' px in ' + box.clientWidth);
    else if (!note || !note.matches('.scrolls') || !shown(note))
      problems.push(name(box.firstElementChild) + ' scrolls sideways and nothing says so');
  }
  let smallest = Infinity, texts = 0, charts = 0;
  for (const svg of doc.querySelectorAll('svg')) {
    if (!shown(svg)) continue;
    ++charts;
    const frameBox = svg.getBoundingClientRect(), boxes = [];
    for (const t of svg.querySelectorAll('text')) {
      if (!shown(t) || !t.textContent.trim()) continue;
      ++texts;
      const size = parseFloat(win.getComputedStyle(t).fontSize) * t.getScreenCTM().a;
      smallest = Math.min(smallest, size);
      if (mode !== 'print' && size < 11 - 1e-6) problems.push(name(svg) + ': text "' + t.textContent + '" ' + size.toFixed(2) + ' px');
      const r = t.getBoundingClientRect();
      if (r.left < frameBox.left - 1 || r.right > frameBox.right + 1 || r.top < frameBox.top - 1 || r.bottom > frameBox.bottom + 1)
        problems.push(name(svg) + ': text "' + t.textContent + '" outside the chart');
      // A text's box is its font's whole height, above and below the letters: boxes that
      // meet by less than 2 px leave the letters apart.
      for (const [other, o] of boxes)
        if (Math.min(r.right, o.right) - Math.max(r.left, o.left) > 2 && Math.min(r.bottom, o.bottom) - Math.max(r.top, o.top) > 2) {
          problems.push(name(svg) + ': "' + t.textContent + '" overlaps "' + other + '"');
          break;
        }
      boxes.push([t.textContent, r]);
    }
  }
  return {mode, width, problems: problems.slice(0, 40), smallest_chart_text: smallest === Infinity ? null : +smallest.toFixed(2),
          chart_texts: texts, charts, scrolling_boxes: scrolling, tables: doc.querySelectorAll('table').length,
          text: doc.body.innerText.length, height: doc.documentElement.scrollHeight};
}
// The sorting script ran (the page's policy let it) and sorts: the second column of each
// sortable table, pressed once largest first, pressed again smallest first. Without the
// script (the frame "bare"), the tables hold the same text.
function sorting(frame, bare) {
  const doc = frame.contentWindow.document, problems = [];
  const tables = [...doc.querySelectorAll('table.sortable')];
  const text = d => [...d.querySelectorAll('table')].map(t => t.textContent.replace(/\s+/g, ' '));
  if (JSON.stringify(text(doc)) !== JSON.stringify(text(bare.contentWindow.document)))
    problems.push('the tables differ without the script');
  for (const table of tables) {
    const button = table.tHead.rows[0].cells[1] && table.tHead.rows[0].cells[1].querySelector('button');
    if (!button) { problems.push('a sortable table without buttons: the script did not run'); continue; }
    const column = () => [...table.tBodies[0].rows].map(r => Number(r.cells[1].textContent));
    for (const [way, want] of [['descending', (a, b) => a >= b], ['ascending', (a, b) => a <= b]]) {
      button.click();
      const values = column();
      if (table.tHead.rows[0].cells[1].getAttribute('aria-sort') !== way || !values.every((v, k) => k === 0 || want(values[k - 1], v)))
        problems.push('not sorted ' + way + ': ' + values.slice(0, 8).join(' '));
    }
  }
  return {mode: 'sorting', problems, tables: tables.length};
}
const frames = [...document.querySelectorAll('iframe')];
let done = false;
// Once every frame has loaded its page, whether before this script ran or after.
const loaded = f => { try { return f.contentDocument.readyState === 'complete' && /\.html$/.test(f.contentWindow.location.href); } catch (e) { return false; } };
const report = () => {
  if (done || !frames.every(loaded)) return;
  done = true;
  const out = document.createElement('pre');
  out.id = 'measured';
  const by = mode => frames.find(f => f.dataset.mode === mode);
  try {
    const results = frames.filter(f => f.dataset.mode !== 'bare').map(f => measure(f, f.dataset.mode));
    out.textContent = JSON.stringify(results.concat(by('bare') ? [sorting(by('desktop'), by('bare'))] : []));
  }
  catch (e) { out.textContent = JSON.stringify([{mode: 'script', problems: [String(e)]}]); }
  document.body.append(out);
};
for (const f of frames) f.addEventListener('load', report);
report();
"""

FRAMES = [("desktop", 1280), ("phone", 390), ("print", 717)]


def browser():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def chromium(scratch, *arguments):
    command = [browser(), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
               "--user-data-dir=" + os.path.join(scratch, "profile"), "--force-device-scale-factor=1", *arguments]
    return subprocess.run(command, capture_output=True, text=True, timeout=300, env=dict(os.environ, HOME=scratch))


def layout_problems(scratch, page, bulletin):
    # Each frame its own copy: a frame's print rules are changed in place.
    frames = ""
    source = open(page, encoding="utf-8").read()
    # The page as a browser without scripts has it, beside the others.
    for mode, width in FRAMES + ([] if bulletin else [("bare", 1280)]):
        with open(os.path.join(scratch, mode + ".html"), "w", encoding="utf-8") as f:
            f.write(re.sub(r"<script>.*?</script>", "", source, flags=re.S) if mode == "bare" else source)
        frames += f'<iframe data-mode="{mode}" src="{mode}.html" style="width:{width}px;height:900px;border:0"></iframe>\n'
    harness = os.path.join(scratch, "harness.html")
    with open(harness, "w", encoding="utf-8") as f:
        f.write(f"<!DOCTYPE html><html><body>\n{frames}<script>{MEASURE}</script></body></html>\n")
    run = chromium(scratch, "--allow-file-access-from-files", "--window-size=3800,1000", "--dump-dom",
                   "file://" + harness)
    found = re.search(r'<pre id="measured">(.*?)</pre>', run.stdout, re.S)
    if not found:
        return [f"no measurement from chromium (exit {run.returncode}): {run.stderr[-500:]}"], []
    results, problems = json.loads(html.unescape(found.group(1))), []
    for r in results:
        problems += [f"{r['mode']}: {p}" for p in r["problems"]]
        if r["mode"] == "sorting" and r["tables"] < 3:
            problems.append(f"{r['tables']} sortable tables")
        if r["mode"] in ("script", "sorting"):
            continue
        if r["text"] < 500 or r["height"] < 400:
            problems.append(f"{r['mode']}: blank? {r['text']} characters of text, {r['height']} px high")
        if not bulletin and (r["charts"] < 3 or r["chart_texts"] < 20 or r["tables"] < 3):
            problems.append(f"{r['mode']}: {r['charts']} charts, {r['chart_texts']} chart texts, {r['tables']} tables")
    return problems, results


def print_problems(scratch, page, bulletin):
    pdf, words = os.path.join(scratch, "page.pdf"), os.path.join(scratch, "words.html")
    run = chromium(scratch, "--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + os.path.abspath(page))
    if not os.path.exists(pdf):
        return [f"no PDF (exit {run.returncode}): {run.stderr[-500:]}"]
    subprocess.run(["pdftotext", "-bbox", pdf, words], check=True)
    problems, pages = [], []
    for attributes, body in re.findall(r"<page ([^>]*)>(.*?)</page>", open(words, encoding="utf-8").read(), re.S):
        width = float(re.search(r'width="([0-9.]+)"', attributes).group(1))
        height = float(re.search(r'height="([0-9.]+)"', attributes).group(1))
        found = [(float(a), float(b), float(c), float(d), html.unescape(w)) for a, b, c, d, w in re.findall(
            r'<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">(.*?)</word>', body)]
        pages.append(found)
        for x0, y0, x1, y1, w in found:
            if x0 < 0 or y0 < 0 or x1 > width + 0.5 or y1 > height + 0.5:
                problems.append(f"page {len(pages)}: '{w}' off the sheet at {x0:.0f}..{x1:.0f} of {width:.0f}")
                break
    if not pages or not any(pages):
        return problems + ["the PDF holds no text"]
    if not bulletin:
        source = open(page, encoding="utf-8").read()
        # No chart split between pages, nor from the heading right above it: one page holds
        # every word of both. (Chromium moves a chart whole to the next page; one taller
        # than a page would be cut.)
        on_page = [{w for *_, w in words} for words in pages]
        for heading, chart in re.findall(r"(?:<h3>([^<]*)</h3>\n)?(<svg\b.*?</svg>)", source, re.S):
            title = html.unescape(re.search(r"<title>(.*?)</title>", chart).group(1))
            texts = {html.unescape(w) for t in re.findall(r"<text [^>]*>(.*?)</text>", chart) + [heading]
                     for w in t.split()}
            if texts and not any(texts <= words for words in on_page):
                problems.append(f"the chart '{title}' is split between pages or from its heading, or cut")
        # The headings of the third section on: each the first words of its page.
        headings = [html.unescape(h) for h in re.findall(r"<section[^>]*>\n<h2[^>]*>(.*?)</h2>", source)][2:]
        firsts = [" ".join(w for *_, w in sorted(words, key=lambda t: (round(t[1]), t[0]))[:8]) for words in pages if words]
        for h in headings:
            if not any(first.startswith(h) for first in firsts):
                problems.append(f"section '{h}' does not start a page")
    return problems


def main(arguments):
    bulletin = "--bulletin" in arguments
    pages = [a for a in arguments if a != "--bulletin"]
    if not browser() or not shutil.which("pdftotext"):
        print("chromium or pdftotext is not installed")
        return 77
    problems = []
    for page in pages:
        with tempfile.TemporaryDirectory() as scratch:
            found, results = layout_problems(scratch, page, bulletin)
            found += print_problems(scratch, page, bulletin)
        for r in (r for r in results if "width" in r):
            print(f"{page} {r['mode']}: chart text {r.get('smallest_chart_text')} px at least, "
                  f"{r.get('scrolling_boxes')} boxes scrolling, {r.get('height')} px high")
        problems += [f"{page}: {p}" for p in found]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
