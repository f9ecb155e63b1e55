// The date of a log's last dated call, which --days counts back from: found from the end
// of the log, a stretch at a time, as reading the whole log from its start finds it.
#include "driver/last_call.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/date_window.h"
#include "driver/log_reader.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;

// The three lines each end in CR LF, and the date is pasted in as given, so it has to be in a form
// the search accepts for the call to count as dated.
std::string call(int number, const char* date) {
    return "CALLER #" + std::to_string(number) + "\r\nSOMEONE called at 10:00:00 on " + date + "\r\nDownloaded\r\n";
}

// Whole calls are added until the text holds at least `bytes`, so the result can run over by part
// of a call but is not cut inside one. With 0 the loop does not run and the text is empty.
std::string undated_calls(std::size_t bytes) {
    std::string text;
    for (int k = 0; text.size() < bytes; ++k) text += "CALLER #" + std::to_string(k) + "\r\nMessage left\r\n";
    return text;
}

// Filler of 2 to 5 times 1,048,576 bytes puts the deciding date line far from the end of the log,
// or far from its own CALLER line. In the fourth example undated_calls(0) adds nothing, so the
// date after the line feeds still belongs to CALLER #1.
TEST(LastCall, AsReadingTheWholeLogFindsIt) {
    const std::string far = std::string(3 << 20, 'x');  // more than the first stretches
    struct example {
        const char* what;
        std::string log;
        std::optional<const char*> last;
    } examples[] = {
        {"the last call", call(1, "01-02-93") + call(2, "03-04-94"), "03-04-94"},
        {"undated calls for megabytes after it", call(1, "05-06-93") + undated_calls(5 << 20), "05-06-93"},
        {"a first date that is no real date does not count, a second one neither",
         call(1, "07-08-93") + "CALLER #2\r\nX called at 10:00:00 on 13-45-93\r\nX called at 1:00:00 on 01-01-94\r\n",
         "07-08-93"},
        {"a call that begins before the last stretch, dated within it",
         "CALLER #1\r\n" + undated_calls(0) + std::string(2 << 20, '\n') + "X called at 10:00:00 on 09-10-93\r\n" +
             "Downloaded\r\n",
         "09-10-93"},
        {"a call's second date line, far from its first, does not date it",
         call(1, "02-02-93") + std::string(2 << 20, '\n') + "X called at 1:00:00 on 04-04-93\r\n", "02-02-93"},
        {"a Ctrl-Z ends the text: the calls after it do not count",
         call(1, "11-12-93") + "\x1a" + undated_calls(2 << 20) + call(2, "12-12-93"), "11-12-93"},
        {"a line without a line feed longer than the stretches", call(1, "06-07-93") + far, "06-07-93"},
        {"no dated call", undated_calls(3 << 20), std::nullopt},
        {"an empty log", "", std::nullopt},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", e.log);
        log_reader log;
        ASSERT_TRUE(open_log(log, dir.str()));
        std::optional<day_number> last;
        failure_reason failed;
        ASSERT_TRUE(find_last_call(log, last, failed));
        if (e.last) {
            // The expected date goes through parse_day too, so day numbers are compared, not
            // spellings. An empty `last` fails here as well.
            EXPECT_EQ(last, parse_day(*e.last));
        } else {
            // No dated call is a result, not a failure: find_last_call has already returned true
            // above and leaves `last` empty.
            EXPECT_FALSE(last);
        }
        close_log(log);
    }
}

}  // namespace
}  // namespace talvor
