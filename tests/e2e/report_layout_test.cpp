// The report page as a reader meets it: tables that fit (nodes without a call left out,
// the doors turned), strict HTML5 that tidy finds nothing to say about, colours that pass
// in both schemes, and the page as Chromium lays it out on a desktop, a phone and paper.
#include <gtest/gtest.h>

#include <regex>
#include <span>
#include <string>
#include <vector>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::run_binary;
using testing::temp_dir;
using testing::write_file;

// A fault made in a copy of the page: `from` replaced by `to`, which the checker `check`
// refuses, saying `says`.
struct page_fault {
    std::string from, to, says;
};

void expect_refused(const temp_dir& dir, const std::string& page, const std::string& check,
                    std::span<const page_fault> faults) {
    for (const page_fault& f : faults) {
        SCOPED_TRACE(f.from + " -> " + f.to);
        const std::size_t at = page.find(f.from);
        ASSERT_NE(at, std::string::npos);
        write_file(dir / "faulty.html", std::string(page).replace(at, f.from.size(), f.to));
        EXPECT_EQ(testing::shell(dir, check + "faulty.html >refused.txt 2>&1"), 1);
        EXPECT_NE(read_file(dir / "refused.txt").find(f.says), std::string::npos) << read_file(dir / "refused.txt");
    }
}

const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";
const std::string support = std::string(TALVOR_SOURCE_DIR) + "/tests/support/";

// The heading cells of the table under the section headed `heading`.
std::vector<std::string> headings_of(const std::string& page, const std::string& heading) {
    const std::size_t section = page.find(">" + heading + "</h2>");
    if (section == std::string::npos) return {};
    const std::size_t head = page.find("<thead>", section), end = page.find("</thead>", head);
    if (head == std::string::npos || end == std::string::npos) return {};
    std::vector<std::string> names;
    const std::string row = page.substr(head, end - head);
    const std::regex cell("<th[^>]*>([^<]*)</th>");
    for (auto at = std::sregex_iterator(row.begin(), row.end(), cell); at != std::sregex_iterator(); ++at)
        names.push_back((*at)[1].str());
    return names;
}

std::string call(const std::string& name, const std::string& date, const std::string& more) {
    return "CALLER #1\r\n" + name + " called at 10:00:00 on " + date + "\r\n" + more;
}

// A node column is there when the node took a call in the period, "No node" when a call
// had no node line; days.csv keeps every node.
TEST(ReportLayout, NodesWithoutACallAreLeftOutOfThePage) {
    const std::vector<std::string> day_columns = {"Day",     "Calls", "Callers",  "New users",
                                                  "Downloads", "Uploads", "Doors", "Messages"};
    struct node_case {
        std::string log;
        std::vector<std::string> nodes;
    };
    const node_case cases[] = {
        {call("ANN", "10-04-93", "Connected at 2400 baud using Node 2\r\n") +
             call("BEN", "10-05-93", "Connected at 2400 baud using Node 7\r\n") + call("CAT", "10-05-93", ""),
         {"Node 2", "Node 7", "No node"}},
        {call("ANN", "10-04-93", "Connected at 2400 baud using Node 8\r\n"), {"Node 8"}},
        {call("ANN", "10-04-93", ""), {"No node"}},
    };
    for (const node_case& c : cases) {
        SCOPED_TRACE(c.nodes.front());
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", c.log);
        ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
        ASSERT_EQ(run_binary(dir, "--report r.html --csv csv CALLERS.LOG B").status, 0);
        std::vector<std::string> want = day_columns;
        want.insert(want.end(), c.nodes.begin(), c.nodes.end());
        EXPECT_EQ(headings_of(read_file(dir / "r.html"), "Day by day"), want);
        const std::string csv = read_file(dir / "csv/days.csv");
        for (const char* node : {"node_1", "node_5", "node_8"})
            EXPECT_NE(csv.substr(0, csv.find('\n')).find(node), std::string::npos) << node;
    }
    // The sample's board has four nodes, and every call a node line.
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report r.html '" + examples + "' B").status, 0);
    std::vector<std::string> want = day_columns;
    for (const char* node : {"Node 1", "Node 2", "Node 3", "Node 4"}) want.emplace_back(node);
    EXPECT_EQ(headings_of(read_file(dir / "r.html"), "Day by day"), want);
}

// The doors table is turned, doors as rows, so that 24 letters make 24 rows: its columns
// are the months of the period, or its years past twelve months, or its decades past
// twelve years, then all of them together where there is more than one.
TEST(ReportLayout, DoorsAreRowsAndThePeriodsColumns) {
    struct door_case {
        std::vector<std::string> dates;
        std::vector<std::string> columns;
    };
    const door_case cases[] = {
        {{"10-04-93", "10-30-93"}, {"Door", "1993-10"}},
        {{"10-04-93", "12-01-93"}, {"Door", "1993-10", "1993-11", "1993-12", "All"}},
        {{"12-31-93", "01-01-95"}, {"Door", "1993", "1994", "1995", "All"}},
        {{"01-05-1981", "03-01-1992"}, {"Door", "1981", "1982", "1983", "1984", "1985", "1986", "1987", "1988",
                                        "1989", "1990", "1991", "1992", "All"}},
        {{"01-05-1979", "03-01-1992"}, {"Door", "1970s", "1980s", "1990s", "All"}},
    };
    for (const door_case& c : cases) {
        SCOPED_TRACE(c.dates.back());
        temp_dir dir;
        std::string log;
        for (const std::string& date : c.dates) log += call("ANN", date, "Executed Door H\r\nExecuted Door B\r\n");
        write_file(dir / "CALLERS.LOG", log);
        ASSERT_EQ(run_binary(dir, "--report r.html CALLERS.LOG B").status, 0);
        const std::string page = read_file(dir / "r.html");
        EXPECT_EQ(headings_of(page, "Doors"), c.columns);
        // The doors that ran, and only they, as rows: B before H, each run once a date.
        const std::string runs = std::to_string(c.dates.size());
        EXPECT_NE(page.find("<th class=\"text\" scope=\"row\">Door B</th>"), std::string::npos);
        EXPECT_NE(page.find("<th class=\"text\" scope=\"row\">Door H</th>"), std::string::npos);
        EXPECT_LT(page.find("scope=\"row\">Door B<"), page.find("scope=\"row\">Door H<"));
        EXPECT_EQ(page.find("scope=\"row\">Door A<"), std::string::npos);
        const std::regex total("scope=\"row\">Door H</th>(<td>[0-9]+</td>)*<td>" + runs + "</td></tr>");
        EXPECT_TRUE(std::regex_search(page, total)) << "the last column holds all " << runs << " runs";
    }
}

// Both pages of a run, the report and the --html bulletin page: strict HTML5 (html5lib)
// with a viewport, and tidy finds nothing to say.
TEST(ReportLayout, PagesAreStrictHtmlAndTidyClean) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report report.html --html bulletin.html '" + examples + "' B").status, 0);
    const std::string parse = "python3 '" + support + "check_strict_html.py' ";
    for (const char* page : {"report.html", "bulletin.html"}) {
        SCOPED_TRACE(page);
        const int status = testing::shell(dir, parse + page + " >parse.txt 2>&1");
        if (status == 77) GTEST_SKIP() << "python3-html5lib is not installed";
        EXPECT_EQ(status, 0) << read_file(dir / "parse.txt");
    }
    // A stray end tag is seen.
    write_file(dir / "broken.html", std::regex_replace(read_file(dir / "bulletin.html"), std::regex("</pre>"), "</pre></p>"));
    EXPECT_EQ(testing::shell(dir, parse + "broken.html >/dev/null"), 1);
    if (testing::shell(dir, "command -v tidy >/dev/null") != 0) GTEST_SKIP() << "tidy is not installed";
    for (const char* page : {"report.html", "bulletin.html"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(testing::shell(dir, std::string("tidy -e -q ") + page + " >tidy.txt 2>&1"), 0)
            << read_file(dir / "tidy.txt");
        EXPECT_EQ(read_file(dir / "tidy.txt"), "");
    }
}

// The page checker computes each pair of colours' contrast in both schemes from the style
// sheet: a page whose colour falls short, in either scheme, or that paints outside the
// scheme's properties, is refused.
TEST(ReportLayout, ColoursPassInBothSchemes) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report report.html '" + examples + "' B").status, 0);
    const std::string check = "python3 '" + support + "check_report_page.py' ";
    const int status = testing::shell(dir, check + "report.html >check.txt");
    if (status == 77) GTEST_SKIP() << "python3-html5lib is not installed";
    ASSERT_EQ(status, 0) << read_file(dir / "check.txt");
    const std::string page = read_file(dir / "report.html");
    const page_fault faults[] = {
        {"--muted: #555;", "--muted: #999;", "light: --muted #999 on --page #fff"},
        {"--t3: #111;", "--t3: #fff;", "dark: --t3 #fff on --h3"},
        {"--bar: #5b9ee6;", "--bar: #2a3442;", "dark: --bar #2a3442 on --page"},
        {"--h2: #2d6fb0;", "--h2: #1c2026;", "dark: the heat map's shades do not step away"},
        {"svg .bar { fill: var(--bar); }", "svg .bar { fill: #123; }", "colour #123 given outside"},
        {"--t4: #111; } }", "--t4: #111; --link: #0000ee; } }", "dark: --link is in no pair"},
    };
    expect_refused(dir, page, check, faults);
}

// The page runs one script, inline, the one whose hash its Content-Security-Policy names;
// the policy fetches nothing. A changed script, a second one or a looser policy is refused.
TEST(ReportLayout, OnlyTheSortingScriptRuns) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report report.html '" + examples + "' B").status, 0);
    const std::string check = "python3 '" + support + "check_report_page.py' ";
    const int status = testing::shell(dir, check + "report.html >check.txt");
    if (status == 77) GTEST_SKIP() << "python3-html5lib is not installed";
    ASSERT_EQ(status, 0) << read_file(dir / "check.txt");
    const std::string page = read_file(dir / "report.html");
    const page_fault faults[] = {
        {"const down = head", "const down =  head", "the policy is"},
        {"</script>", "</script><script>alert(1)</script>", "2 scripts"},
        {"<script>", "<script src=\"x.js\">", "a script with attributes"},
        {"default-src 'none'; ", "", "the policy is"},
    };
    expect_refused(dir, page, check, faults);
}

// Chromium lays the page out at 1280 px, at 390 px and on an A4 sheet (check_page_layout.py):
// nothing past the edges, wide tables scrolling only on the phone and saying so, chart
// text of 11 px at least and never overlapping, every section from the third heading a
// page and no chart split, the sorting script running and sorting, the tables the same
// without it. Each fault below, made in a copy of the page, is seen.
TEST(ReportLayout, LaidOutOnADesktopAPhoneAndPaper) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report report.html --html bulletin.html '" + examples + "' B").status, 0);
    const std::string check = "python3 '" + support + "check_page_layout.py' ";
    const int status = testing::shell(dir, check + "report.html >layout.txt 2>&1");
    if (status == 77) GTEST_SKIP() << "chromium or pdftotext is not installed";
    EXPECT_EQ(status, 0) << read_file(dir / "layout.txt");
    EXPECT_EQ(testing::shell(dir, check + "--bulletin bulletin.html >layout.txt 2>&1"), 0) << read_file(dir / "layout.txt");
    const std::string page = read_file(dir / "report.html");
    const page_fault faults[] = {
        // The phone's larger chart text gone: the charts' text is drawn at half its size.
        {"svg.chart text { font-size: 24px; }", "", "\"Calls per day\": text \"0\" 9."},
        // A table as wide as a desktop: cut at 1280 px, and on the phone nothing says it scrolls.
        {"td.text { white-space: nowrap; }", "td.text { white-space: nowrap; } td.text { min-width: 1300px; }",
         "desktop: table.sortable \"DayCalls"},
        {"p.scrolls { display: block; }", "", "scrolls sideways and nothing says so"},
        // Text past the page's edge, outside any table.
        {"<h1>Board report</h1>", "<h1 style=\"white-space: nowrap\">Board report of a board whose name runs on</h1>",
         "phone: h1"},
        // Chart labels too close: a label by the value axis kept on the phone, where its
        // larger text runs into the axis's numbers.
        {"svg.bars text.edge { display: none; }", "", "overlaps"},
        // The sorting script changed without its hash in the policy: the browser does not run it.
        {"const down = head", "const down =  head", "the script did not run"},
        // A chart's heading left at the foot of a page, the chart on the next (the four of
        // the transfer rates do not fit on one page).
        {"h2, h3 { break-after: avoid; }", "", "is split between pages or from its heading"},
        // Sections running on from one page into the next.
        {"main > section ~ section ~ section { break-before: page; }", "", "does not start a page"},
    };
    expect_refused(dir, page, check, faults);
}

}  // namespace
}  // namespace talvor
