#include "display/report_sort.h"

namespace talvor {

// Each heading of a sortable table becomes a button: a first press sorts the rows by its
// column, largest first, the next smallest first (numbers by value, text by its code
// points); the sort is stable, so ties keep the order they had. aria-sort on the heading
// says which column, which way.
const char* const report_sort_script =
    "for (const table of document.querySelectorAll(\"table.sortable\")) {\n"
    "  const heads = table.tHead.rows[0].cells, body = table.tBodies[0];\n"
    "  Array.from(heads).forEach((head, column) => {\n"
    "    const button = document.createElement(\"button\");\n"
    "    button.type = \"button\";\n"
    "    button.append(...head.childNodes);\n"
    "    head.append(button);\n"
    "    button.addEventListener(\"click\", () => {\n"
    "      const down = head.getAttribute(\"aria-sort\") !== \"descending\";\n"
    "      for (const other of heads) other.removeAttribute(\"aria-sort\");\n"
    "      head.setAttribute(\"aria-sort\", down ? \"descending\" : \"ascending\");\n"
    "      const key = row => {\n"
    "        const text = row.cells[column] ? row.cells[column].textContent : \"\";\n"
    "        return text !== \"\" && !isNaN(text) ? Number(text) : text;\n"
    "      };\n"
    "      const order = (a, b) => typeof a !== typeof b ? (typeof a === \"number\" ? -1 : 1) : a < b ? -1 : a > b ? 1 : 0;\n"
    "      const rows = Array.from(body.rows).sort((a, b) => (down ? -1 : 1) * order(key(a), key(b)));\n"
    "      body.append(...rows);\n"
    "    });\n"
    "  });\n"
    "}\n";

// The script's SHA-256 in base 64, as a Content-Security-Policy names it:
// tests/support/check_report_page.py computes it again from the page.
const char* const report_sort_script_hash = "sha256-nNwTHMfBgxRNnp4MkuU4FN4UmDxXPTQVLcMXxFSj+yI=";

}  // namespace talvor
