/*
 * Turns one call_stats record into the bulletin's 22 lines, held as coloured runs that carry no
 * escape codes or line ends. compose_bulletin fills the lines from the top, drawing headings with
 * section_rule and label-and-count pairs with add_counts, which pads each count through left4.
 * Columns line up between rows because label widths, gaps and four-column counts add up alike, so
 * a longer label or gap shifts what follows it.
 */
#include "display/bulletin.h"

#include <cstdio>

#include "analysis/day_span.h"
#include "record/credits.h"
#include "record/glyphs.h"

namespace talvor {

namespace {

// printf's "%-4d": the number, then blanks up to four columns.
std::string left4(std::int32_t n) {
    // The longest value, -2147483648, takes 11 characters and a closing null, so 16 bytes hold any
    // n.
    char text[16];
    // Four is a minimum width: 7 gets three blanks after it, while 12345 keeps its five digits and
    // pushes the rest of the line one column right.
    std::snprintf(text, sizeof text, "%-4d", n);
    return text;
}

// `columns` must not be negative: the cast would make a huge size of it and std::string would
// throw.
std::string rule(int columns) { return std::string(static_cast<std::size_t>(columns), glyph::line); }

// A glyph and the text after it.
std::string glyph_then(char mark, const char* text) { return std::string(1, mark) + text; }

// A rate class as "average/largest".
std::string rates(const rate_class& r) { return std::to_string(r.average) + "/" + std::to_string(r.max); }

// A section rule in blue with its title in yellow between the brackets.
bulletin_line section_rule(std::string before, const char* title) {
    // "]" as a string of its own: g++ 12 warns falsely (-Wrestrict) on "]" + rule(5) when optimising.
    return {{ink::blue, before + "[ "},
            {ink::yellow, std::string(title) + " "},
            {ink::blue, std::string("]") + rule(5)},
            {ink::reset, ""}};
}

// Labels and counts: each label in `label_ink`, each count after it back in the default
// colour with `gap` after it (the last count has none).
struct labelled {
    // Borrowed, like `gap`: both strings must last until add_counts has copied them into runs.
    const char* label;
    std::int32_t count;
    const char* gap;
};
// Appends to what the line already holds, so a row can open with an indent or mix label colours
// through several calls.
void add_counts(bulletin_line& line, ink label_ink, std::initializer_list<labelled> items) {
    for (const labelled& item : items) {
        line.push_back({label_ink, item.label});
        line.push_back({ink::reset, left4(item.count) + item.gap});
    }
}

}  // namespace

bulletin compose_bulletin(const call_stats& s) {
    const counter_array& c = s.counts;
    bulletin b;

    // 1: the banner.
    b[0] = {{ink::cyan, std::string(program_title)},
            {ink::white, glyph_then(glyph::square, " ")},
            {ink::cyan, std::string(credit_first) + " "},
            {ink::white, glyph_then(glyph::square, " ")},
            {ink::cyan, std::string(credit_second)},
            {ink::reset, ""}};

    // 2: the period covered, with no colour at all.
    b[1] = {{ink::unchanged, "Based on CALLERS.LOG data from " + std::string(s.first_date.c_str()) + " at " +
                                 s.first_time.c_str() + " to " + s.last_date.c_str() + " at " +
                                 s.last_time.c_str()}};

    // 3 to 7: calls by node and speed.
    b[2] = section_rule(rule(47), "Calls by Node and Speed");
    add_counts(b[3], ink::white,
               {{" Callers: ", c[counter::callers], "    "},
                {"Node1: ", c[node_counter(0)], "    "},
                {"Node2: ", c[node_counter(1)], "    "},
                {"Node3: ", c[node_counter(2)], "    "},
                {"Node4: ", c[node_counter(3)], ""}});
    add_counts(b[4], ink::green, {{"   Local: ", c[counter::local_logons], "    "}});
    // A second call, because one call has one label colour: Local is green, the nodes are white.
    add_counts(b[4], ink::white,
               {{"Node5: ", c[node_counter(4)], "    "},
                {"Node6: ", c[node_counter(5)], "    "},
                {"Node7: ", c[node_counter(6)], "    "},
                {"Node8: ", c[node_counter(7)], ""}});
    // Three blanks and a seven-column label match the ten columns of " Callers: ", so the speed
    // counts start at columns 11, 26, 41, 56 and 71, under the counts of the node rows.
    b[5] = {{ink::unchanged, "   "}};
    add_counts(b[5], ink::green,
               {{"  300: ", c[speed_counter(0)], "    "},
                {" 1200: ", c[speed_counter(1)], "    "},
                {" 2400: ", c[speed_counter(2)], "    "},
                {" 4800: ", c[speed_counter(3)], "    "},
                {" 9600: ", c[speed_counter(4)], ""}});
    b[6] = {{ink::unchanged, "   "}};
    add_counts(b[6], ink::green,
               {{"12000: ", c[speed_counter(5)], "    "},
                {"14400: ", c[speed_counter(6)], "    "},
                {"16800: ", c[speed_counter(7)], "    "},
                {"19200: ", c[speed_counter(8)], "    "},
                {"38400: ", c[speed_counter(9)], ""}});

    // 8 to 13: general statistics.
    b[7] = section_rule(rule(52), "General Statistics");
    b[8] = {{ink::unchanged, " "}};
    add_counts(b[8], ink::red,
               {{"    Uploads: ", c[counter::uploads], " "},
                {"Messages left: ", c[counter::messages_left], "  "},
                {"Bulltns Read: ", c[counter::bulletins_read], "  "},
                {"  Invalid PW: ", c[counter::invalid_pw], ""}});
    b[9] = {{ink::unchanged, " "}};
    add_counts(b[9], ink::red,
               {{"  Downloads: ", c[counter::downloads], " "},
                {" Deleted msgs: ", c[counter::deleted_msgs], "  "},
                {"   Used ANSI: ", c[counter::used_ansi], "  "},
                {"  Changed PW: ", c[counter::changed_pw], ""}});
    b[10] = {{ink::unchanged, " "}};
    add_counts(b[10], ink::red,
               {{"  Ext Xfers: ", c[counter::ext_xfers], " "},
                {"     Comments: ", c[counter::comments], "  "},
                {"  Node chats: ", c[counter::node_chats], "  "},
                {"Chngd phone#: ", c[counter::phone_changes], ""}});
    b[11] = {{ink::unchanged, " "}};
    // "Sleep Timeout: " is one character longer than the labels above it, so the gap before it is
    // one blank instead of two and its count still starts at column 75.
    add_counts(b[11], ink::red,
               {{"New callers: ", c[counter::new_callers], " "},
                {"  Sysop paged: ", c[counter::sysop_pages], "  "},
                {"  Error Corr: ", c[counter::error_corr], " "},
                {"Sleep Timeout: ", c[counter::sleep_timeouts], ""}});
    b[12] = {{ink::unchanged, "  "}};
    add_counts(b[12], ink::red,
               {{" Avg calls per day: ", per_day_average(c[counter::callers], s.day_span), "  "},
                {"Avg D/Ls per day: ", per_day_average(c[counter::downloads], s.day_span), "  "},
                {"Avg doors per day: ", per_day_average(c[counter::doors_run], s.day_span), ""}});

    // 14 and 15: transfer rates, average then largest, per speed class.
    b[13] = section_rule(rule(45), "Zmodem and Puma CPS rates");
    // The rates are not padded, so this row's length follows its numbers: an average of 230 and a
    // largest of 240 give "230/240".
    b[14] = {{ink::white, " BPS:"},
             {ink::reset, "avg/max "},
             {ink::white, glyph_then(glyph::square, " 1200:")},
             {ink::reset, rates(s.rate_1200) + " "},
             {ink::white, glyph_then(glyph::square, " 2400:")},
             {ink::reset, rates(s.rate_2400) + " "},
             {ink::white, glyph_then(glyph::square, " 9600:")},
             {ink::reset, rates(s.rate_9600) + " "},
             {ink::white, glyph_then(glyph::square, " 14400:")},
             {ink::reset, rates(s.rate_14400)}};

    // 16 to 21: door usage, the top-door sentence boxed in at column 40.
    b[15] = section_rule(rule(39) + glyph::tee_down + rule(20), "Door Usage");
    char sentence[128];
    // One leading blank and 38 columns put the bar in column 40, under the tee that follows the
    // heading's 39 rule characters. A sentence over 38 characters would push the bar right, and
    // the buffer ends it at 127.
    std::snprintf(sentence, sizeof sentence, "%-38s", s.top_door_sentence.c_str());
    b[16] = {{ink::unchanged, " "}, {ink::white, sentence}, {ink::blue, glyph_then(glyph::bar, "   ")}};
    add_counts(b[16], ink::magenta,
               {{"Doors run: ", c[counter::doors_run], "    "}, {"Bad return: ", c[counter::bad_returns], ""}});
    // The same 39 rule characters put the corner in column 40, right below the bar.
    b[17] = {{ink::blue, rule(39) + glyph_then(glyph::corner_up_left, " ")}};
    add_counts(b[17], ink::cyan,
               {{"LAKOTA: ", c[counter::lakota_runs], "  "},
                {"SFMl: ", c[counter::sfmail_runs], "  "},
                {"JetMl: ", c[counter::jetmail_runs], ""}});
    // The 24 doors in eight columns of three, top to bottom.
    for (int row = 0; row < 3; ++row) {
        bulletin_line& line = b[static_cast<std::size_t>(18 + row)];
        line = {{ink::unchanged, " "}};
        for (int column = 0; column < 8; ++column) {
            // Row 1 of column 2 gives 3 * 2 + 1 = 7, so the letters run down a column before
            // moving right, and k stays within 0 to 23.
            const auto k = static_cast<std::size_t>(3 * column + row);
            const char label[] = {door_letters[k], ':', ' ', '\0'};
            // One blank, seven columns of ten characters and a last one of seven, without its gap,
            // make 78.
            add_counts(line, ink::magenta, {{label, c[door_counter(k)], column < 7 ? "   " : ""}});
        }
    }

    // 22: the closing rule.
    b[21] = {{ink::blue, rule(79)}, {ink::reset, ""}};
    return b;
}

}  // namespace talvor
