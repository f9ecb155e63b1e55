/*
 * Hands both display writers one callback that paints a block on the console; clearing the blocks
 * before each writer makes the ANSI file's progress start afresh.
 */
#include "driver/display_writing.h"

#include "display/bulletin_writers.h"
#include "screen/progress.h"
#include "screen/writing_progress.h"

namespace talvor {

void write_display_files(console& con, const call_stats& stats, display_files& files) {
    const auto block = [&con] { paint_line_block(con); };
    show_writing_caption(con);
    clear_writing_blocks(con);
    write_plain_display(stats, files.plain, block);
    show_free_memory(con, farcoreleft(con));
    clear_writing_blocks(con);
    write_ansi_display(stats, files.ansi, block);
}

}  // namespace talvor
