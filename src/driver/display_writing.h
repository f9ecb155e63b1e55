// Writing the display files with row 24 of the status screen showing it.
#pragma once

#include "console/console.h"
#include "output/display_files.h"
#include "record/call_stats.h"

namespace talvor {

// <base>.BBS, then <base>.CLR, into their open files: "Writing displays: " and one block
// per line handed to the plain file, the free memory read and shown, then the blocks
// cleared and one per line handed to the ANSI file. Leaves the block window current,
// cursor after the last block.
void write_display_files(console& con, const call_stats& stats, display_files& files);

}  // namespace talvor
