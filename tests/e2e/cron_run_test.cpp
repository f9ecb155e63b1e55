// The real program as cron runs it: no terminal at all, standard output and standard
// error caught apart. A run that succeeds prints nothing; a failure keeps its message on
// standard output and says why on standard error.
#include <gtest/gtest.h>

#include <string>

#include "driver/usage.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::binary_run;
using testing::read_file;
using testing::run_binary;
using testing::temp_dir;
using testing::write_file;

const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";
const std::string hint = usage_hint();

TEST(CronRun, SuccessPrintsNothingAndAFailureSaysWhy) {
    struct example {
        std::string arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {"'" + examples + "' OUT", 0, "", ""},
        {"", 255, "No command line specified!\nExiting...\n",
         "talvor: missing log directory and output base name\n" + hint},
        {"logs", 255, "No output file specified!\nExiting...\n",
         "talvor: missing output base name after 'logs'\n" + hint},
        {"/bbs/logs OUT", 255, "Cannot open: \"/BBS/LOGS/CALLERS.LOG\"\n",
         "talvor: cannot open '/bbs/logs/CALLERS.LOG': No such file or directory\n"},
        {"'" + examples + "' no/such/dir/OUT", 255, "Cannot open: \"NO/SUCH/DIR/OUT.BBS\"\n",
         "talvor: cannot open 'no/such/dir/OUT.BBS': No such file or directory; the earlier files are kept\n"},
        // Text from the command line reaches standard error with its controls escaped: an
        // escape sequence there would set the terminal's title.
        {"--since=\"$(printf '\\033]0;pwned\\007')\" logs OUT", 255, "",
         "talvor: option '--since' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not "
         "''$'\\033'']0;pwned'$'\\a'\n" +
             hint},
        {"\"$(printf 'logs\\033[2J')\"", 255, "No output file specified!\nExiting...\n",
         "talvor: missing output base name after 'logs'$'\\033''[2J'\n" + hint},
        // With the record on standard output, that carries the record only: the messages
        // go to standard error, before the reason.
        {"--json - /bbs/logs OUT", 255, "",
         "Cannot open: \"/BBS/LOGS/CALLERS.LOG\"\ntalvor: cannot open '/bbs/logs/CALLERS.LOG': No such file or "
         "directory\n"},
        {"--json - logs", 255, "",
         "No output file specified!\nExiting...\ntalvor: missing output base name after 'logs'\n" + hint},
    };
    for (const example& e : cases) {
        SCOPED_TRACE(e.arguments);
        temp_dir dir;
        const binary_run r = run_binary(dir, e.arguments);
        EXPECT_EQ(r.status, e.status);
        EXPECT_EQ(r.out, e.out);
        EXPECT_EQ(r.err, e.err);
    }
}

// Two-digit years across the year 2000: four calls from 12-31-99 to 01-02-00 are two
// days, two calls a day (read as 1900, the span would be 36,522 days and the average 0).
TEST(CronRun, ALogAcrossTheYear2000GivesTheRightAverages) {
    temp_dir dir;
    std::string log;
    for (const char* date : {"12-31-99", "12-31-99", "01-01-00", "01-02-00"})
        log += std::string("CALLER #1\r\nJohn Doe called at 18:02:11 on ") + date + "\r\nat 2400 baud using Node 1\r\n";
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(run_binary(dir, ". OUT").status, 0);
    const std::string bulletin = read_file(dir / "OUT.BBS");
    EXPECT_NE(bulletin.find("Avg calls per day: 2 "), std::string::npos) << bulletin;
    EXPECT_NE(bulletin.find("from 12-31-99 at 18:02:11 to 01-02-00"), std::string::npos) << "dates as the log has them";
}

}  // namespace
}  // namespace talvor
