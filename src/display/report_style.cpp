#include "display/report_style.h"

namespace talvor {

// Every colour is a custom property of :root, the light scheme first and the dark one for
// screens that prefer it (paper is always light); tests/support/check_report_page.py
// computes the contrast of each pair of them that the page shows together (text at least
// 4.5:1, the bars 3:1). The bulletin keeps its colours on black in both, but for its blue,
// lightened from 4.1:1 to 5.9:1.
//
// Widths: the column is 76em, room at 1280 px for the day table of eight nodes and calls on none. Below 760 px the
// charts that scale are drawn smaller than their units, so their text is set larger (24
// units stand 12 CSS px high at 390 px) and of the labels under the bars only every m-th
// is kept where the larger ones would meet (the chart's classes m2-m4, p2-p4 say m); a table wider than the
// screen scrolls inside its box, which says so, its first column kept in view.
//
// On paper: every section after the first two on a page of its own, no chart or table row
// split across pages, tables in small type so that every column is on the sheet.
const char* const report_css =
    ":root { color-scheme: light dark; --page: #fff; --ink: #1a1a1a; --muted: #555; --line: #767676;\n"
    "  --rule: #ccc; --head: #eef1f5; --bar: #1f5fa8; --grid: #bbb;\n"
    "  --h0: #f4f6f9; --t0: #555; --h1: #c6dbef; --t1: #1a1a1a; --h2: #6baed6; --t2: #1a1a1a;\n"
    "  --h3: #2171b5; --t3: #fff; --h4: #08306b; --t4: #fff; }\n"
    "@media screen and (prefers-color-scheme: dark) {\n"
    "  :root { --page: #15171b; --ink: #e6e6e6; --muted: #a3acb6; --line: #7d8690;\n"
    "    --rule: #3b4048; --head: #262b33; --bar: #5b9ee6; --grid: #4e555e;\n"
    "    --h0: #1f2329; --t0: #a3acb6; --h1: #173a5e; --t1: #e6e6e6; --h2: #2d6fb0; --t2: #fff;\n"
    "    --h3: #86bbee; --t3: #111; --h4: #d4e8fb; --t4: #111; } }\n"
    "body { font-family: system-ui, sans-serif; color: var(--ink); background: var(--page); max-width: 76em;\n"
    "  margin: 0 auto; padding: 0.8em; line-height: 1.4; }\n"
    "h1 { font-size: 1.5em; margin: 0.2em 0 0.6em; }\n"
    "h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; border-bottom: 1px solid var(--line); }\n"
    "h3 { font-size: 1em; margin: 1em 0 0.3em; }\n"
    "p.note, p.scrolls { color: var(--muted); margin: 0.3em 0; }\n"
    "p.scrolls { display: none; font-size: 0.9em; }\n"
    ".wide { overflow-x: auto; }\n"
    ".cards { display: flex; flex-wrap: wrap; gap: 0.5em; padding: 0; list-style: none; }\n"
    ".cards li { border: 1px solid var(--line); border-radius: 4px; padding: 0.3em 0.8em; min-width: 7em; }\n"
    ".cards b { display: block; font-size: 1.4em; }\n"
    "svg { display: block; }\n"
    "svg.chart { width: 100%; height: auto; max-width: 720px; }\n"
    "svg text { fill: var(--ink); }\n"
    "svg line { stroke: var(--grid); }\n"
    "svg.rows text { dominant-baseline: central; }\n"
    "svg .bar { fill: var(--bar); }\n"
    "td.h0 { background: var(--h0); color: var(--t0); } td.h1 { background: var(--h1); color: var(--t1); }\n"
    "td.h2 { background: var(--h2); color: var(--t2); } td.h3 { background: var(--h3); color: var(--t3); }\n"
    "td.h4 { background: var(--h4); color: var(--t4); }\n"
    "td.h0, td.h1, td.h2, td.h3, td.h4 { min-width: 1.8em; text-align: center; }\n"
    "table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: 0.3em 0; }\n"
    "th, td { padding: 0.15em 0.4em; border-bottom: 1px solid var(--rule); text-align: right; }\n"
    "th { background: var(--head); }\n"
    "th.text, td.text { text-align: left; }\n"
    "td.text { white-space: nowrap; }\n"
    "table.fits td.text { white-space: normal; }\n"
    "th button { font: inherit; color: inherit; background: none; border: 0; padding: 0; text-align: inherit;\n"
    "  cursor: pointer; }\n"
    "th[aria-sort=\"descending\"] button::after { content: \" \\2193\"; }\n"
    "th[aria-sort=\"ascending\"] button::after { content: \" \\2191\"; }\n"
    "footer { margin-top: 2em; color: var(--muted); font-size: 0.9em; }\n"
    ".bulletin pre.talvor .blue { color: #77f; }\n"
    "@media screen and (max-width: 759px) {\n"
    "  body { padding: 0.5em; }\n"
    "  p.scrolls { display: block; }\n"
    "  .wide th:first-child, .wide td:first-child { position: sticky; left: 0; }\n"
    "  .wide td:first-child { background: var(--page); }\n"
    "  svg.chart text { font-size: 18px; }\n"
    "  svg.m2 text[text-anchor=\"middle\"]:not(:nth-of-type(2n)), svg.m3 text[text-anchor=\"middle\"]:not(:nth-of-type(3n)),\n"
    "  svg.m4 text[text-anchor=\"middle\"]:not(:nth-of-type(4n)) { display: none; }\n"
    "  svg.chart text.edge { display: none; } }\n"
    "@media screen and (max-width: 479px) {\n"
    "  svg.chart text { font-size: 24px; }\n"
    "  svg.bars text[text-anchor=\"middle\"] { display: inline; transform: translateY(6px); }\n"
    "  svg.p2 text[text-anchor=\"middle\"]:not(:nth-of-type(2n)), svg.p3 text[text-anchor=\"middle\"]:not(:nth-of-type(3n)),\n"
    "  svg.p4 text[text-anchor=\"middle\"]:not(:nth-of-type(4n)) { display: none; }\n"
    "  svg.bars text.edge { display: none; } }\n"
    "@media print {\n"
    "  body { max-width: none; padding: 0; }\n"
    "  main > section ~ section ~ section { break-before: page; }\n"
    "  h2, h3 { break-after: avoid; }\n"
    "  svg, tr { break-inside: avoid; }\n"

    "  .wide { overflow: visible; }\n"
    "  .wide table { font-size: 7pt; } .wide th, .wide td { padding: 0 0.3em; } }\n";

}  // namespace talvor
