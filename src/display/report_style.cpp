#include "display/report_style.h"

namespace talvor {

// Text contrast: #1a1a1a on white 17:1, #555 on white and on the heading rows over 6:1;
// rules and bars are not text. The bulletin keeps its colours on black, but for its blue,
// lightened from 4.1:1 to 5.9:1.
const char* const report_css =
    "body { font-family: system-ui, sans-serif; color: #1a1a1a; background: #fff; max-width: 60em;\n"
    "  margin: 0 auto; padding: 0.8em; line-height: 1.4; }\n"
    "h1 { font-size: 1.5em; margin: 0.2em 0 0.6em; }\n"
    "h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; border-bottom: 1px solid #888; }\n"
    "h3 { font-size: 1em; margin: 1em 0 0.3em; }\n"
    "p.note { color: #555; margin: 0.3em 0; }\n"
    ".wide { overflow-x: auto; }\n"
    ".bulletin pre.talvor { font-size: clamp(6px, 1.85vw, 15px); }\n"
    ".cards { display: flex; flex-wrap: wrap; gap: 0.5em; padding: 0; list-style: none; }\n"
    ".cards li { border: 1px solid #888; border-radius: 4px; padding: 0.3em 0.8em; min-width: 7em; }\n"
    ".cards b { display: block; font-size: 1.4em; }\n"
    "svg { display: block; width: 100%; height: auto; max-width: 720px; }\n"
    "table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: 0.3em 0; }\n"
    "th, td { padding: 0.15em 0.5em; border-bottom: 1px solid #ccc; text-align: right; }\n"
    "th { background: #eef1f5; }\n"
    "th.text, td.text { text-align: left; }\n"
    "td.text { white-space: nowrap; }\n"
    "footer { margin-top: 2em; color: #555; font-size: 0.9em; }\n"
    ".bulletin pre.talvor .blue { color: #77f; }\n"
    "@media print { body { max-width: none; } .wide { overflow: visible; } section { break-inside: avoid; }\n"
    "  .wide table { font-size: 7pt; } .wide th, .wide td { padding: 0 0.3em; } }\n";

}  // namespace talvor
