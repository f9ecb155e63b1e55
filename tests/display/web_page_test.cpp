// The bulletin as a web page: read back by Python's HTML parser, its text and colours
// are those of the two display files of the same record.
#include <gtest/gtest.h>

#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/display_cases.h"
#include "support/page_check.h"

namespace talvor {
namespace {

using namespace testing;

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
