// The scan's sink put together: the consumers of every counted line (scan_sink.h), fed
// in this order. The record's comes first: the merge of the others reads the record
// with the chunk added. A consumer is one unit and its name here.
#pragma once

#include "driver/record_merge.h"
#include "driver/report_lines.h"
#include "driver/scan_sink.h"
#include "driver/screen_traces.h"

namespace talvor {

using run_sink = scan_sink<record_merge, screen_traces, report_lines>;

}  // namespace talvor
