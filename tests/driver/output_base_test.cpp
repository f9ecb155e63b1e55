#include "driver/output_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driver/reason.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;

// Only the base itself counts: the files it names (.BBS, .CLR) may exist, as after
// every earlier run.
TEST(OutputBase, AnExistingFileOrDirectoryIsRefused) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG.1.gz", "\x1f\x8b");
    write_file(dir / "STATS.BBS", "earlier");
    write_file(dir / "STATS.CLR", "earlier");
    std::filesystem::create_directory(dir / "text");
    struct example {
        std::string base;
        std::string refusal;  // empty: the base is taken
    } examples[] = {
        {dir / "STATS", ""},
        {dir / "text/STATS", ""},
        {"", ""},
        {dir / "CALLERS.LOG.1.gz", "talvor: the output base name '" + (dir / "CALLERS.LOG.1.gz") +
                                       "' is an existing file; give the name without .BBS/.CLR (see --help)\n"},
        {dir / "STATS.BBS", "talvor: the output base name '" + (dir / "STATS.BBS") +
                                "' is an existing file; give the name without .BBS/.CLR (see --help)\n"},
        {dir / "text", "talvor: the output base name '" + (dir / "text") +
                           "' is an existing directory; give the name of the files in it, without .BBS/.CLR (see "
                           "--help)\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.base);
        EXPECT_EQ(reason_text(existing_output_base(e.base)), e.refusal);
    }
    // The directory of --csv may share the base's name, under any spelling of it; another
    // directory may not.
    EXPECT_EQ(existing_output_base(dir / "text", {dir / "text"}).action, "");
    EXPECT_EQ(existing_output_base(dir / "text", {dir / "text/../text/"}).action, "");
    EXPECT_NE(existing_output_base(dir / "text", {dir.str()}).action, "");
    EXPECT_NE(existing_output_base(dir / "CALLERS.LOG.1.gz", {dir / "CALLERS.LOG.1.gz"}).action, "");
}

}  // namespace
}  // namespace talvor
