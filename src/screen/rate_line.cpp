/*
 * Builds the rate line as one run of text from the cursor, pairing each speed class's label with
 * its figures in a small table. The live form selects the line's cell first and passes the
 * console's current attribute for both roles, so labels and figures look alike there.
 */
#include "screen/rate_line.h"

#include <string>

#include "record/glyphs.h"
#include "screen/paint.h"

namespace talvor {

void write_rate_line(console& con, const call_stats& stats, std::uint8_t label_attr, std::uint8_t figure_attr) {
    struct labelled_rate {
        const char* label;
        // A reference, so no rates are copied; the table must not outlive `stats`.
        const rate_class& rates;
        const char* tail;
    };
    const labelled_rate classes[] = {
        {" 1200:", stats.rate_1200, " "},
        {" 2400:", stats.rate_2400, " "},
        {" 9600:", stats.rate_9600, " "},
        {" 14400:", stats.rate_14400, "   "},
    };
    textattr(con, label_attr);
    put_text(con, "BPS:");
    textattr(con, figure_attr);
    put_text(con, "avg/max ");
    for (const labelled_rate& c : classes) {
        textattr(con, label_attr);
        put_text(con, std::string(1, glyph::square) + c.label);
        textattr(con, figure_attr);
        put_unsigned(con, c.rates.average);
        put_text(con, "/");
        put_unsigned(con, c.rates.max);
        put_text(con, c.tail);
    }
}

void show_rate_line(console& con, const call_stats& stats) {
    select_cell(con, cells::rate_line);
    write_rate_line(con, stats, con.model.attr, con.model.attr);
}

}  // namespace talvor
