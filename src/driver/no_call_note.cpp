#include "driver/no_call_note.h"

#include "record/quoting.h"

namespace talvor {

namespace {

// The window as the warning names it: both ends, or the one given.
std::string date_window_text(const no_call_facts& facts) {
    if (!facts.since.empty() && !facts.until.empty()) return facts.since + " to " + facts.until;
    if (!facts.since.empty()) return "from " + facts.since;
    return "up to " + facts.until;
}

}  // namespace

failure_reason no_call_note(const no_call_facts& facts) {
    failure_reason note;
    note.outcome = facts.files_kept ? "the earlier files are kept" : "the bulletins show zeros";
    const std::string log = quoted_name(facts.log_path);
    if (facts.stopped_at_line)
        note.action = "stopped by a key at line " + std::to_string(*facts.stopped_at_line) + " of " + log +
                      " before any call was counted";
    else if (facts.windowed && facts.since.empty() && facts.until.empty())  // --days, and no call has a date
        note.action = "no call with a date in " + log + " for --days " + std::to_string(facts.days);
    else if (facts.windowed)
        note.action = "no call in the window " + date_window_text(facts) + " of " + log;
    else
        note.action = "no call found in " + log;
    return note;
}

}  // namespace talvor
