// The log read line by line on this thread, from where it stands: each line counted
// into the record and handed to the consumers of the sink (scan_sink.h), with the live
// screen painted as a frame is due and the keyboard heard.
#pragma once

#include <cstdint>

#include "analysis/date_window.h"
#include "driver/log_reader.h"
#include "driver/scan_consumers.h"

namespace talvor {

// How the read loop ended: a key stopped it, or it handed the rest of the log back there.
struct scan_end {
    bool stopped = false;
    std::int64_t resume_at = to_end_of_file;
};

// One iteration per piece the log delivers (from where the threads left it, with the
// live screen as they left it), until the end of the text or a key other
// than P. P pauses until the next key, which is then thrown away. A line updates the
// record only; the screen is painted from it when a frame is due, when a key is handled
// (with the progress of the piece just read, which is not counted yet) and at the end
// (with the progress after the last piece: bytes after it that make none, such as
// carriage returns before the end of the file, are not shown as read). The keyboard is
// looked at before the first line and at every look for a frame; it is asked for a
// waiting key at every line.
// With a date window (`filter`), each line goes through the call filter first: the
// lines of calls outside it are not counted, and the record is put back where a call
// turns out not to count.
// Returns how the scan ended: stopped by a key, or, with `hand_back`, where a pause that
// ended handed the rest of the log back to the threads (resume_at: the first line after
// it that begins afresh, the start of a line, and through a window the first line of a
// call, unread; to_end_of_file otherwise).
scan_end read_on_this_thread(run_sink& sink, log_reader& log, call_filter* filter, bool hand_back);

}  // namespace talvor
