/*
 * Checks the sentence no_call_note builds when a count ends with no calls, read back through
 * reason_text: the log, the cause (a key, a date window or neither), and whether the bulletins
 * show zeros or the earlier files stay. Each row is compared whole, final line feed included.
 */
#include "driver/no_call_note.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/reason.h"

namespace talvor {
namespace {

TEST(NoCallNote, SaysWhyNoCallWasCounted) {
    struct example {
        // Filled by position: log name, line at which a key stopped the count, whether a window
        // was set, its first and last day, its number of days, whether earlier files are kept. A
        // member added in the middle would shift the values after it.
        no_call_facts facts;
        const char* text;
    } examples[] = {
        {{"logs/CALLERS.LOG"}, "talvor: no call found in 'logs/CALLERS.LOG'; the bulletins show zeros\n"},
        {{"logs/CALLERS.LOG", {}, false, {}, {}, 0, true},
         "talvor: no call found in 'logs/CALLERS.LOG'; the earlier files are kept\n"},
        // A key beats the window: it is why nothing was counted.
        {{"BIG.LOG", 1}, "talvor: stopped by a key at line 1 of 'BIG.LOG' before any call was counted; the bulletins "
                         "show zeros\n"},
        {{"BIG.LOG", 70000, true, "01-01-2030", "01-31-2030", 0, true},
         "talvor: stopped by a key at line 70000 of 'BIG.LOG' before any call was counted; the earlier files are "
         "kept\n"},
        {{"ex/CALLERS.LOG", {}, true, "01-01-2030", "01-31-2030"},
         "talvor: no call in the window 01-01-2030 to 01-31-2030 of 'ex/CALLERS.LOG'; the bulletins show zeros\n"},
        {{"x.log", {}, true, "01-01-2030", ""}, "talvor: no call in the window from 01-01-2030 of 'x.log'; the "
                                                "bulletins show zeros\n"},
        {{"x.log", {}, true, "", "10-31-1990", 0, true},
         "talvor: no call in the window up to 10-31-1990 of 'x.log'; the earlier files are kept\n"},
        {{"x.log", {}, true, "10-28-1993", "11-03-1993", 7},
         "talvor: no call in the window 10-28-1993 to 11-03-1993 of 'x.log'; the bulletins show zeros\n"},
        {{"x.log", {}, true, "", "", 7}, "talvor: no call with a date in 'x.log' for --days 7; the bulletins show zeros\n"},
        // The log's name is quoted as every name from outside is.
        {{"a\033[2J.log"}, "talvor: no call found in 'a'$'\\033''[2J.log'; the bulletins show zeros\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.text);
        // Dates win over the number of days: the row with both dates and 7 names only the dates.
        EXPECT_EQ(reason_text(no_call_note(e.facts)), e.text);
    }
}

}  // namespace
}  // namespace talvor
