// The bulletin as a web page: read back by Python's HTML parser, its text and colours
// are those of the two display files of the same record.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/display_cases.h"

namespace talvor {
namespace {

using namespace testing;

// Runs the page checker over the three files; its report comes back, empty when they agree.
std::string check_page(const temp_dir& dir, const std::string& page, const std::string& base) {
    const std::string report = dir / "report.txt";
    const std::string command = std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/support/check_html_page.py' '" +
                                page + "' '" + base + ".BBS' '" + base + ".CLR' >'" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text = read_file(report);
    if (status != 0 && text.empty()) text = "the checker failed: status " + std::to_string(status);
    return text;
}

TEST(WebPage, ShowsWhatTheDisplayFilesShow) {
    std::vector<call_stats> cases;
    for (const golden_case& c : golden_cases) cases.push_back(c.stats());
    call_stats odd = sample_stats();  // text from the log that HTML gives a meaning
    set_sentence(odd, "Most Used Door: <b>&amp;\"'");
    odd.first_date.assign("<i>");
    cases.push_back(odd);
    for (const call_stats& stats : cases) {
        SCOPED_TRACE(stats.top_door_sentence.c_str());
        temp_dir dir;
        write_displays(stats, dir / "B");
        write_file(dir / "page.html", html_page(compose_bulletin(stats), "Caller statistics"));
        EXPECT_EQ(check_page(dir, dir / "page.html", dir / "B"), "");
    }
}

TEST(WebPage, TitleAndGlyphs) {
    call_stats stats = sample_stats();
    stats.first_date.assign("\x01\xB3<&");
    const std::string page = html_page(compose_bulletin(stats), "From \x01\xB3<&");
    EXPECT_NE(page.find("<title>From ☺│&lt;&amp;</title>"), std::string::npos);
    EXPECT_NE(page.find("data from ☺│&lt;&amp; at"), std::string::npos);
    EXPECT_NE(page.find("TALVOR v1.2 </span><span class=\"white\">■ </span>"), std::string::npos);
    // Characters outside ASCII come only from the code page's glyphs, as UTF-8.
    EXPECT_EQ(page.find('\xFE'), std::string::npos);
    EXPECT_EQ(page.find('\x01'), std::string::npos);
}

}  // namespace
}  // namespace talvor
