// make_callers_log: writes a large caller log of a multi-node board, in the shape the board
// writes it: one event per line, CRLF line ends, calls in time order, each call a block of
// lines from "CALLER #" to the log-off. The same options always give the same bytes: the
// only randomness is a seeded integer generator, and no floating point is used.
//
// Speed: lines are built straight into a large buffer that is written in big blocks.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr std::string_view program_name = "make_callers_log";
constexpr std::string_view program_version = "1.0";

// ---------------------------------------------------------------------------------------
// Random numbers: splitmix64, cheap and good enough for picking log events.

struct random_source {
    u64 state = 0;
};

inline u64 next_u64(random_source& r) {
    u64 z = (r.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number from 0 to n - 1.
inline u32 below(random_source& r, u32 n) {
    return static_cast<u32>(((next_u64(r) >> 32) * n) >> 32);
}

// A number from lo to hi, both included.
inline u32 between(random_source& r, u32 lo, u32 hi) {
    return lo + below(r, hi - lo + 1);
}

inline bool chance(random_source& r, u32 per_mille) {
    return below(r, 1000) < per_mille;
}

// A weighted choice among up to 256 outcomes, as a 1024-slot table: one draw, one load.
struct weighted_pick {
    std::array<std::uint8_t, 1024> slot{};
};

weighted_pick make_pick(const u32* weights, std::size_t count) {
    weighted_pick p;
    u64 total = 0;
    for (std::size_t i = 0; i < count; ++i) total += weights[i];
    u64 sum = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += weights[i];
        const std::size_t end = static_cast<std::size_t>(sum * p.slot.size() / total);
        while (at < end) p.slot[at++] = static_cast<std::uint8_t>(i);
    }
    return p;
}

weighted_pick make_pick(std::initializer_list<u32> weights) {
    return make_pick(weights.begin(), weights.size());
}

inline unsigned pick(random_source& r, const weighted_pick& p) {
    return p.slot[next_u64(r) >> 54];
}

// ---------------------------------------------------------------------------------------
// Writing text at a cursor. The caller keeps enough room ahead of the cursor for a whole call.

template <std::size_t n>
inline void put(char*& p, const char (&text)[n]) {
    std::memcpy(p, text, n - 1);
    p += n - 1;
}

inline void put(char*& p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
}

inline void put_char(char*& p, char c) {
    *p++ = c;
}

inline void put_number(char*& p, u64 value) {
    p = std::to_chars(p, p + 20, value).ptr;
}

inline void put_two_digits(char*& p, u32 value) {
    p[0] = static_cast<char>('0' + value / 10 % 10);
    p[1] = static_cast<char>('0' + value % 10);
    p += 2;
}

// Right-justified in four columns, as the board prints transfer rates.
inline void put_width4(char*& p, u32 value) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::size_t n = static_cast<std::size_t>(end - digits);
    for (std::size_t i = n; i < 4; ++i) *p++ = ' ';
    std::memcpy(p, digits, n);
    p += n;
}

inline void end_line(char*& p) {
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
}

// ---------------------------------------------------------------------------------------
// Calendar: days counted from 03-01-0000 so that leap days fall at the end of a year.

struct civil_date {
    int year, month, day;
};

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : length[month - 1];
}

long day_number(civil_date d) {
    const int y = d.month <= 2 ? d.year - 1 : d.year;
    const int era = y / 400;
    const int year_of_era = y - era * 400;
    const int month_index = d.month > 2 ? d.month - 3 : d.month + 9;
    const int day_of_year = (153 * month_index + 2) / 5 + d.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return static_cast<long>(era) * 146097 + day_of_era;
}

civil_date date_of(long number) {
    const long era = number / 146097;
    const long day_of_era = number - era * 146097;
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long month_index = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

// Calls by hour of the day: quiet before dawn, busiest in the evening.
constexpr std::array<u32, 24> hour_weight = {5, 4, 3, 2, 1, 1, 1, 2, 3, 4, 4, 5,
                                             6, 6, 5, 5, 6, 8, 10, 12, 13, 13, 11, 8};

struct hour_table {
    std::array<u64, 25> start{};  // cumulative weight before each hour
};

hour_table make_hour_table() {
    hour_table t;
    for (std::size_t h = 0; h < 24; ++h) t.start[h + 1] = t.start[h] + hour_weight[h];
    return t;
}

// Stretches an evenly spread second of the day so that calls crowd into the busy hours.
// Monotonic, so calls stay in time order.
u32 busy_hour_second(const hour_table& t, u32 second) {
    const u64 total = t.start[24];
    const u64 u = static_cast<u64>(second) * total;  // 0 .. 86400 * total
    std::size_t h = 0;
    while (h < 23 && u >= t.start[h + 1] * 86400) ++h;
    const u64 within = u - t.start[h] * 86400;
    return static_cast<u32>(h * 3600 + within / (hour_weight[h] * 24));
}

// ---------------------------------------------------------------------------------------
// The board: connection speeds, nodes, callers, files, doors.

enum speed : std::uint8_t {
    s300, s1200, s2400, s4800, s7200, s9600, s12000, s14400, s16800, s19200, s38400, speed_count
};

struct speed_info {
    u32 bps;
    std::string_view text;
    u32 cps_lo, cps_hi;  // usual rate of a compressed file under error correction
    u32 correction;      // per mille of connects with error correction
};

constexpr std::array<speed_info, speed_count> speeds = {{
    {300, "300", 26, 29, 0},
    {1200, "1200", 103, 116, 50},
    {2400, "2400", 214, 236, 250},
    {4800, "4800", 436, 472, 700},
    {7200, "7200", 655, 705, 750},
    {9600, "9600", 905, 1140, 880},
    {12000, "12000", 1120, 1390, 900},
    {14400, "14400", 1370, 1690, 920},
    {16800, "16800", 1580, 1960, 920},
    {19200, "19200", 1770, 2290, 930},
    {38400, "38400", 3050, 3750, 950},
}};

// The fastest modem of each node: the board grew a node at a time, so the lines differ.
constexpr std::array<speed, 8> node_modem = {s38400, s14400, s14400, s9600, s2400, s16800, s14400, s2400};

constexpr std::string_view first_names[] = {
    "James",  "Mary",    "Robert", "Linda",  "Michael", "Susan",  "David",   "Karen",  "Richard", "Nancy",
    "Thomas", "Betty",   "Mark",   "Donna",  "Steven",  "Carol",  "Paul",    "Sandra", "Kevin",   "Sharon",
    "Brian",  "Laura",   "Gary",   "Cynthia", "Larry",  "Amy",    "Scott",   "Angela", "Eric",    "Brenda",
    "Jeff",   "Pamela",  "Greg",   "Nicole", "Dennis",  "Kathy",  "Jerry",   "Teresa", "Walter",  "Diane",
    "Roger",  "Julie",   "Keith",  "Joyce",  "Terry",   "Gloria", "Carl",    "Wendy",  "Randy",   "Tina",
    "Wayne",  "Lori",    "Todd",   "Dawn",   "Craig",   "Tammy",  "Glenn",   "Rhonda", "Dale",    "Connie",
    "Bruce",  "Peggy",   "Alan",   "Joan",
};

constexpr std::string_view last_names[] = {
    "Miller",  "Walker",  "Turner",  "Parker",   "Collins", "Stewart", "Morris",  "Rogers",  "Cook",    "Bailey",
    "Cooper",  "Howard",  "Ward",    "Brooks",   "Gray",    "Hughes",  "Price",   "Bennett", "Wood",    "Barnes",
    "Ross",    "Henderson", "Coleman", "Jenkins", "Perry",  "Powell",  "Long",    "Patterson", "Fisher", "Ellis",
    "Harper",  "Mason",   "Hunt",    "Palmer",   "Wagner",  "Porter",  "Hunter",  "Hicks",   "Crawford", "Boyd",
    "Warren",  "Dixon",   "Burns",   "Gordon",   "Shaw",    "Holmes",  "Rice",    "Hansen",  "Webb",    "Tucker",
    "Reed",    "Fowler",  "Lane",    "Mills",    "Nichols", "Grant",   "Knight",  "Ferguson", "Stone",  "Hawkins",
    "Dunn",    "Perkins", "Hudson",  "Spencer",
};

constexpr std::size_t first_name_count = std::size(first_names);
constexpr std::size_t last_name_count = std::size(last_names);

constexpr std::string_view file_stems[] = {
    "ARCADE", "CHESS", "CARDS", "PHOTO", "MODEM", "PRINT", "DISK",  "FONT",  "MENU",  "EDIT",
    "CALC",   "DRAW",  "MUSIC", "SPACE", "MAZE",  "POKER", "TYPE",  "SCAN",  "BACKUP", "SOUND",
    "TERM",   "COMM",  "MAIL",  "NEWS",  "HELP",  "TOOLS", "GRAPH", "KEYS",  "TIMER", "CLOCK",
    "BANNER", "STAR",  "WORD",  "LIST",  "SORT",  "FAX",   "ATLAS", "RECIPE", "TAXES", "BIBLE",
    "GOLF",   "TANKS", "RACER", "SOLIT", "DIET",  "STOCK", "ASTRO", "GENEA", "SHELL", "QUOTE",
};

enum file_kind : std::uint8_t { archive, program, text, picture };

struct extension_info {
    std::string_view text;  // with the dot
    file_kind kind;
    u32 size_lo, size_hi;
};

constexpr std::array<extension_info, 7> extensions = {{
    {".ZIP", archive, 6000, 1400000},
    {".ARJ", archive, 6000, 1200000},
    {".LZH", archive, 6000, 900000},
    {".EXE", program, 9000, 420000},
    {".TXT", text, 1500, 120000},
    {".GIF", picture, 18000, 380000},
    {".DOC", text, 3000, 90000},
}};

// One of the board's users.
struct caller {
    std::uint8_t first, last;
    speed modem;
    bool ansi;
    bool expert;
    char favourite_door;
    std::uint8_t appetite;  // 0 reads mail, 3 downloads all night
};

// What the board's log writer carries from call to call (small, so it can be saved and
// restored when the last call is written again).
struct board_state {
    random_source rng;
    u64 caller_number = 0;
};

struct board {
    board_state state;
    unsigned nodes = 4;
    std::vector<caller> callers;  // callers[0] is the sysop
    weighted_pick node_pick;
    weighted_pick modem_pick;
    weighted_pick door_pick;      // index into door_order
    std::array<char, 26> door_order{};
    weighted_pick extension_pick;
    weighted_pick activity_pick;
    weighted_pick activity_count_pick;
    weighted_pick protocol_pick;
    weighted_pick batch_pick;
    weighted_pick failures_pick;
    hour_table hours;
};

enum activity : std::uint8_t {
    read_messages, join_conference, enter_message, read_bulletin, list_files, scan_new_files,
    download, upload, run_door, mail_packet, mail_door, comment_to_sysop, page_sysop, node_chat,
    delete_message, change_phone, change_password, user_list, expert_toggle,
};

constexpr std::array<u32, 19> activity_weight = {
    170, 90, 85, 70, 80, 45, 130, 18, 130, 9, 10, 10, 14, 9, 18, 4, 5, 12, 4,
};

constexpr std::array<u32, 14> activity_count = {8, 12, 15, 15, 13, 10, 8, 6, 5, 4, 2, 1, 1, 1};

enum protocol : std::uint8_t { zmodem, puma, ymodem_g, xmodem_1k };

caller new_caller(board& b) {
    random_source& r = b.state.rng;
    caller c{};
    c.first = static_cast<std::uint8_t>(below(r, first_name_count));
    c.last = static_cast<std::uint8_t>(below(r, last_name_count));
    c.modem = static_cast<speed>(pick(r, b.modem_pick));
    c.ansi = chance(r, 780);
    c.expert = chance(r, 150);
    c.favourite_door = b.door_order[pick(r, b.door_pick)];
    c.appetite = static_cast<std::uint8_t>(below(r, 4));
    return c;
}

void make_board(board& b, u64 seed, unsigned nodes) {
    b.state.rng.state = seed;
    b.state.caller_number = 1000 + below(b.state.rng, 24000);
    b.nodes = nodes;

    // The first node answers first, so the lower nodes are the busier ones.
    {
        u32 weight[256];
        for (unsigned k = 0; k < nodes; ++k) weight[k] = 2 * nodes - k + 2;
        b.node_pick = make_pick(weight, nodes);
    }
    // The modems callers owned in 1993: mostly 2400, the fast ones gaining.
    b.modem_pick = make_pick({5, 60, 420, 15, 0, 120, 0, 300, 40, 25, 15});

    // The doors the board runs, by popularity: a seeded order of the letters, G and Q rare.
    {
        std::string letters = "ABCDEFHIJKLMNOPRSTUVWXYZ";
        for (std::size_t i = letters.size() - 1; i > 0; --i) {
            const std::size_t j = below(b.state.rng, static_cast<u32>(i + 1));
            std::swap(letters[i], letters[j]);
        }
        letters += "GQ";
        for (std::size_t i = 0; i < 26; ++i) b.door_order[i] = letters[i];
        b.door_pick = make_pick({240, 160, 120, 95, 75, 60, 50, 42, 36, 30, 26, 22, 19,
                                 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 4, 12, 10});
    }
    b.extension_pick = make_pick({550, 120, 60, 60, 90, 90, 30});
    b.activity_pick = make_pick(activity_weight.data(), activity_weight.size());
    b.activity_count_pick = make_pick(activity_count.data(), activity_count.size());
    b.protocol_pick = make_pick({720, 140, 80, 60});
    b.batch_pick = make_pick({70, 18, 8, 4});
    b.failures_pick = make_pick({60, 25, 15});
    b.hours = make_hour_table();

    // The sysop and the regulars the board has when the log starts.
    const std::size_t regulars = 120 + 60 * static_cast<std::size_t>(nodes < 16 ? nodes : 16);
    b.callers.reserve(8192);
    for (std::size_t i = 0; i <= regulars; ++i) b.callers.push_back(new_caller(b));
    b.callers[0].modem = s14400;
    b.callers[0].ansi = true;
    b.callers[0].expert = true;
}

// ---------------------------------------------------------------------------------------
// One call.

struct call_time {
    civil_date date;
    u32 second;  // of the day
};

struct call_outcome {
    bool added_caller = false;
    caller added{};
};

void put_name(char*& p, const caller& c) {
    put(p, first_names[c.first]);
    put_char(p, ' ');
    put(p, last_names[c.last]);
}

// Writes a file name; `largest` bounds the size, so that slow callers fetch small files.
void put_file_name(char*& p, board& b, u32 largest, file_kind& kind, u32& size) {
    random_source& r = b.state.rng;
    const std::string_view stem = file_stems[below(r, static_cast<u32>(std::size(file_stems)))];
    put(p, stem);
    if (stem.size() <= 6 && chance(r, 600)) put_two_digits(p, between(r, 10, 99));
    const extension_info& e = extensions[pick(r, b.extension_pick)];
    put(p, e.text);
    kind = e.kind;
    // Most files are small, a few are large.
    const u32 hi = e.size_hi < largest ? e.size_hi : largest;
    const u32 lo = e.size_lo < hi ? e.size_lo : hi / 2;
    size = between(r, lo, between(r, lo, hi));
}

// The rate a transfer reached, in characters per second.
u32 transfer_rate(board& b, speed connect, bool corrected, file_kind kind, protocol proto) {
    random_source& r = b.state.rng;
    const speed_info& s = speeds[connect];
    u32 rate = between(r, s.cps_lo, s.cps_hi);
    if (!corrected && connect >= s9600) rate = rate * 94 / 100;
    if (corrected && kind == text) rate = rate * between(r, 135, 235) / 100;  // the modem compresses text
    if (chance(r, 30)) rate = rate * between(r, 35, 80) / 100;                // a noisy line
    switch (proto) {
        case puma: rate = rate * 103 / 100; break;
        case ymodem_g: rate = rate * 101 / 100; break;
        case xmodem_1k: rate = rate * 86 / 100; break;
        case zmodem: break;
    }
    // Without error correction every byte costs ten bits on the line.
    const u32 line_limit = s.bps / 10 * 97 / 100;
    if (!corrected && rate > line_limit) rate = line_limit;
    return rate;
}

// Writes one transfer and returns the minutes it took.
u32 put_transfer(char*& p, board& b, speed connect, bool corrected, bool upload) {
    random_source& r = b.state.rng;
    const protocol proto = static_cast<protocol>(pick(r, b.protocol_pick));
    const bool aborted = chance(r, 40);

    // The file name is needed twice: build it once, aside.
    char name_text[16];
    char* n = name_text;
    file_kind kind;
    u32 size;
    put_file_name(n, b, speeds[connect].cps_hi * 60 * 20, kind, size);
    const std::string_view name(name_text, static_cast<std::size_t>(n - name_text));

    if (!aborted) {
        put(p, upload ? std::string_view("Uploaded ") : std::string_view("Downloaded "));
        put(p, name);
        end_line(p);
    }
    switch (proto) {
        case zmodem: put(p, "Zmodem "); break;
        case puma: put(p, "External file transfer: Puma "); break;
        case ymodem_g: put(p, "Ymodem-G "); break;
        case xmodem_1k: put(p, "Xmodem-1K "); break;
    }
    put(p, upload ? std::string_view("U/L ") : std::string_view("D/L "));
    put(p, name);
    u32 rate;
    u32 moved = size;
    if (aborted) {
        moved = below(r, size);
        put(p, " aborted");
        if (proto != puma) {
            put(p, " after ");
            put_number(p, moved);
            put(p, " bytes,");
        } else {
            put_char(p, ',');
        }
        rate = below(r, 60);
    } else {
        if (proto != puma) {
            put_char(p, ' ');
            put_number(p, size);
            put(p, " bytes,");
        }
        rate = transfer_rate(b, connect, corrected, kind, proto);
    }
    put_char(p, ' ');
    put(p, speeds[connect].text);
    put(p, " bps:");
    put_width4(p, rate);
    put(p, " cps");
    end_line(p);
    return rate ? 1 + moved / rate / 60 : 1;
}

// Writes one thing a caller did and returns the minutes it took.
u32 put_activity(char*& p, board& b, const caller& c, unsigned node, speed connect, bool corrected,
                 bool local) {
    random_source& r = b.state.rng;
    activity a = static_cast<activity>(pick(r, b.activity_pick));
    // Hungry callers download more, whatever they came for.
    if (c.appetite > 1 && a != download && chance(r, 100 * (c.appetite - 1))) a = download;
    u32 minutes = between(r, 1, 6);
    switch (a) {
        case read_messages:
            put(p, "Read ");
            put_number(p, between(r, 1, between(r, 1, 120)));
            put(p, " messages in Conference ");
            put_number(p, below(r, 8));
            end_line(p);
            break;
        case join_conference:
            put(p, "Joined Conference ");
            put_number(p, between(r, 1, 7));
            end_line(p);
            break;
        case enter_message:
            if (chance(r, 600)) {
                put(p, "Public msg entered to All in Conference ");
                put_number(p, below(r, 8));
            } else {
                put(p, "Private msg entered to ");
                put_name(p, b.callers[below(r, static_cast<u32>(b.callers.size()))]);
            }
            end_line(p);
            break;
        case read_bulletin: {
            const u32 n = between(r, 1, 3);
            for (u32 i = 0; i < n; ++i) {
                put(p, "Read Bulletin No. ");
                put_number(p, between(r, 1, 14));
                end_line(p);
            }
            break;
        }
        case list_files:
            put(p, "Listed files in Area ");
            put_number(p, between(r, 1, 40));
            end_line(p);
            break;
        case scan_new_files:
            put(p, "Scanned all areas for new files");
            end_line(p);
            break;
        case download:
        case upload: {
            const unsigned batch = 1 + pick(r, b.batch_pick);
            for (unsigned i = 0; i < batch; ++i) {
                if (local) {
                    // The sysop copies files at the console: no modem, no rate.
                    put(p, a == download ? std::string_view("Downloaded ") : std::string_view("Uploaded "));
                    file_kind kind;
                    u32 size;
                    put_file_name(p, b, 4000000, kind, size);
                    put(p, " (local)");
                    end_line(p);
                } else {
                    minutes += put_transfer(p, b, connect, corrected, a == upload);
                }
            }
            break;
        }
        case run_door: {
            const char door = chance(r, 550) ? c.favourite_door : b.door_order[pick(r, b.door_pick)];
            put(p, "Executed Door ");
            put_char(p, door);
            end_line(p);
            if (chance(r, 40)) {
                put(p, "Improper return from door");
                end_line(p);
            }
            break;
        }
        case mail_packet:
            put(p, "LAKOTA used, ");
            put_number(p, between(r, 1, between(r, 2, 400)));
            put(p, " messages packed");
            end_line(p);
            break;
        case mail_door:
            put(p, "Opened DOOR JetMail");
            end_line(p);
            break;
        case comment_to_sysop:
            put(p, "Comment left for Sysop");
            end_line(p);
            break;
        case page_sysop:
            put(p, "Requested CHAT with Sysop");
            end_line(p);
            if (chance(r, 300)) {
                put(p, "Sysop answered the page");
                end_line(p);
            }
            break;
        case node_chat:
            if (b.nodes > 1) {
                u32 other = between(r, 1, b.nodes - 1);
                if (other >= node) ++other;
                put(p, "Entered node chat with Node ");
                put_number(p, other);
                end_line(p);
            } else {
                put(p, "Who is online: nobody else");
                end_line(p);
            }
            break;
        case delete_message:
            put(p, "Message deleted (#");
            put_number(p, between(r, 1, 9999));
            put_char(p, ')');
            end_line(p);
            break;
        case change_phone:
            put(p, "Changed phone number");
            end_line(p);
            break;
        case change_password:
            put(p, "Changed password");
            end_line(p);
            break;
        case user_list:
            put(p, "Viewed the user list");
            end_line(p);
            break;
        case expert_toggle:
            put(p, c.expert ? std::string_view("Expert mode off") : std::string_view("Expert mode on"));
            end_line(p);
            break;
    }
    return minutes;
}

void put_call(char*& p, board& b, const call_time& when, call_outcome& outcome) {
    random_source& r = b.state.rng;
    outcome = {};

    // Between calls a node may have handled a mail session.
    if (chance(r, 15)) {
        put(p, "Node ");
        put_number(p, 1 + pick(r, b.node_pick));
        put(p, " began SFMail session");
        end_line(p);
    }

    // Who calls: the sysop now and then, new users, and mostly the regulars, some far more
    // often than others.
    caller c;
    bool is_new = false;
    bool sysop = false;
    const u32 who = below(r, 1000);
    if (who < 25) {
        c = b.callers[0];
        sysop = true;
    } else if (who < 80) {
        c = new_caller(b);
        is_new = true;
        outcome.added_caller = true;
        outcome.added = c;
    } else {
        const u32 count = static_cast<u32>(b.callers.size() - 1);
        c = b.callers[1 + below(r, 1 + below(r, 1 + below(r, count)))];
    }
    const bool local = sysop && chance(r, 800);

    put(p, "CALLER #");
    put_number(p, b.state.caller_number++);
    end_line(p);

    put_name(p, c);
    put(p, " called at ");
    put_two_digits(p, when.second / 3600);
    put_char(p, ':');
    put_two_digits(p, when.second / 60 % 60);
    put_char(p, ':');
    put_two_digits(p, when.second % 60);
    put(p, " on ");
    put_two_digits(p, static_cast<u32>(when.date.month));
    put_char(p, '-');
    put_two_digits(p, static_cast<u32>(when.date.day));
    put_char(p, '-');
    put_two_digits(p, static_cast<u32>(when.date.year % 100));
    end_line(p);

    const unsigned node = local ? 1 : 1 + pick(r, b.node_pick);
    speed connect = s38400;
    bool corrected = false;
    if (local) {
        put(p, "LOCAL LOG ON using Node ");
        put_number(p, node);
        end_line(p);
    } else {
        const speed top = node_modem[(node - 1) % node_modem.size()];
        connect = c.modem < top ? c.modem : top;
        if (connect > s300 && chance(r, 80)) connect = static_cast<speed>(connect - 1);  // line noise
        const bool fast = connect >= s4800;
        const bool baud = fast ? chance(r, 150) : chance(r, 850);
        put(p, "Connected at ");
        put(p, speeds[connect].text);
        put(p, baud ? std::string_view(" baud using Node ") : std::string_view(" bps using Node "));
        put_number(p, node);
        end_line(p);
        corrected = chance(r, speeds[connect].correction);
        if (corrected) {
            put(p, "Error Correction Connection");
            end_line(p);
        }
    }

    if (is_new) {
        put(p, "NEW USER ADDED");
        end_line(p);
        put(p, "Completed the new user questionnaire");
        end_line(p);
    } else if (!local && chance(r, 40)) {
        const unsigned failures = 1 + pick(r, b.failures_pick);
        for (unsigned i = 0; i < failures; ++i) {
            put(p, "Incorrect password");
            end_line(p);
        }
        if (failures == 3) {
            put(p, "Hung up after 3 password failures");
            end_line(p);
            return;
        }
    }

    if (c.ansi) {
        put(p, "ANSI Color Graphics Selected");
    } else {
        put(p, "Plain text display selected");
    }
    end_line(p);

    // Callers get an hour a call; the sysop has no limit.
    const unsigned actions = 1 + pick(r, b.activity_count_pick);
    u32 minutes = 1;
    bool out_of_time = false;
    for (unsigned i = 0; i < actions && !out_of_time; ++i) {
        minutes += put_activity(p, b, c, node, connect, corrected, local);
        out_of_time = !sysop && minutes >= 60;
    }

    if (out_of_time) {
        put(p, "Time limit reached, logged off");
        end_line(p);
        minutes = 60;
    } else if (!local && chance(r, 30)) {
        put(p, "No activity log off");
        end_line(p);
        minutes += 5;
    } else {
        put(p, chance(r, 130) ? std::string_view("Carrier lost") : std::string_view("Logged off normally"));
        end_line(p);
    }
    put(p, "Minutes used: ");
    put_number(p, minutes);
    end_line(p);
}

// ---------------------------------------------------------------------------------------
// The whole log.

struct options {
    u64 seed = 1;
    u64 size = 0;
    bool have_size = false;
    unsigned nodes = 4;
    civil_date start{1993, 9, 1};
    unsigned days = 120;
    const char* output = nullptr;
};

// Room kept free in the buffer before each call: far more than the longest call can take.
constexpr std::size_t call_reserve = 64 * 1024;
constexpr std::size_t buffer_size = 8 * 1024 * 1024;

struct output_sink {
    std::FILE* file = nullptr;
    bool failed = false;
};

void flush(output_sink& out, const char* data, std::size_t n) {
    if (n && !out.failed && std::fwrite(data, 1, n, out.file) != n) out.failed = true;
}

// Writes calls until the log holds at least `size` bytes. Calls are spread evenly over the
// bytes, so the first is on the start day and the last on the start day plus `days`.
bool write_log(const options& opt, output_sink& out) {
    board b;
    make_board(b, opt.seed, opt.nodes);

    std::vector<char> buffer(buffer_size);
    std::size_t used = 0;
    u64 written = 0;
    const u64 span = (static_cast<u64>(opt.days) + 1) * 86400;
    const long first_day = day_number(opt.start);
    // The place of a call in time is its place in the bytes; both are scaled down so that
    // their product fits 64 bits (the span is below 2^32 seconds).
    unsigned scale = 0;
    while ((opt.size >> scale) >= (u64{1} << 32)) ++scale;

    // The first call comes some hours into the first day.
    const u64 first_moment = below(b.state.rng, 40000);

    while (written < opt.size) {
        if (buffer.size() - used < call_reserve) {
            flush(out, buffer.data(), used);
            used = 0;
        }
        u64 moment = first_moment + (written >> scale) * (span - first_moment) / (opt.size >> scale);
        const board_state before = b.state;
        char* const start = buffer.data() + used;
        char* p = start;
        call_outcome outcome;

        const auto write_call = [&] {
            call_time when{date_of(first_day + static_cast<long>(moment / 86400)),
                           busy_hour_second(b.hours, static_cast<u32>(moment % 86400))};
            p = start;
            put_call(p, b, when, outcome);
        };
        write_call();
        const u64 length = static_cast<u64>(p - start);

        if (written + length >= opt.size) {
            // The last call: write it again on the last day, if it fell short of it (the
            // first call stays on the first day).
            if (written > 0 && moment / 86400 < opt.days) {
                b.state = before;
                moment = static_cast<u64>(opt.days) * 86400 + moment % 86400;
                write_call();
            }
            const std::size_t n = static_cast<std::size_t>(p - start);
            used += n;
            written += n;
            break;
        }
        used += static_cast<std::size_t>(length);
        written += length;
        if (outcome.added_caller) {
            // The user file holds so many; after that new users take the place of old ones.
            if (b.callers.size() < 8192) {
                b.callers.push_back(outcome.added);
            } else {
                b.callers[1 + below(b.state.rng, static_cast<u32>(b.callers.size() - 1))] = outcome.added;
            }
        }
    }
    flush(out, buffer.data(), used);
    if (!out.failed && std::fflush(out.file) != 0) out.failed = true;
    return !out.failed;
}

// ---------------------------------------------------------------------------------------
// Command line.

void print_usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: %s [--seed N] --size BYTES [--nodes K] [--start MM-DD-YY] [--days D]\n"
                 "                        [-o FILE]\n"
                 "Writes a caller log of a multi-node board to standard output (or FILE).\n"
                 "\n"
                 "  --seed N          seed of the generator (default 1); the same options give\n"
                 "                    the same bytes\n"
                 "  --size BYTES      write calls until the log holds at least this many bytes\n"
                 "                    (it ends after the call that reaches it); K, M and G\n"
                 "                    multiply by 1024, 1024^2 and 1024^3\n"
                 "  --nodes K         number of nodes, 1 to 255 (default 4)\n"
                 "  --start MM-DD-YY  date of the first call (default 09-01-93)\n"
                 "  --days D          days from the first call to the last (default 120)\n"
                 "  -o FILE           write to FILE instead of standard output\n"
                 "  --help            show this help and exit\n"
                 "  --version         show the version and exit\n",
                 program_name.data());
}

bool parse_number(const char* text, u64& value, bool allow_suffix) {
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr == text) return false;
    if (ptr == end) return true;
    if (!allow_suffix || ptr + 1 != end) return false;
    unsigned shift = 0;
    switch (*ptr) {
        case 'k': case 'K': shift = 10; break;
        case 'm': case 'M': shift = 20; break;
        case 'g': case 'G': shift = 30; break;
        default: return false;
    }
    if (value > (~u64{0} >> shift)) return false;
    value <<= shift;
    return true;
}

bool parse_date(const char* text, civil_date& date) {
    int month = 0, day = 0, year = 0;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    if (std::sscanf(text, "%2d%c%2d%c%2d%n", &month, &sep1, &day, &sep2, &year, &consumed) != 5) return false;
    if (text[consumed] != '\0') return false;
    if ((sep1 != '-' && sep1 != '/') || (sep2 != '-' && sep2 != '/')) return false;
    if (year < 0 || month < 1 || month > 12) return false;
    year += year < 69 ? 2000 : 1900;  // the window TALVOR reads two-digit years with
    if (day < 1 || day > days_in_month(year, month)) return false;
    date = {year, month, day};
    return true;
}

int fail_usage(const char* what, const char* arg) {
    std::fprintf(stderr, "%s: %s%s%s\n", program_name.data(), what, arg ? ": " : "", arg ? arg : "");
    std::fprintf(stderr, "Try '%s --help'.\n", program_name.data());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            print_usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", program_name.data(), program_version.data());
            return 0;
        }
        const bool takes_value = arg == "--seed" || arg == "--size" || arg == "--nodes" || arg == "--start" ||
                                 arg == "--days" || arg == "-o";
        if (!takes_value) return fail_usage("unknown option", argv[i]);
        if (i + 1 >= argc) return fail_usage("missing value after", argv[i]);
        const char* value = argv[++i];
        u64 n = 0;
        if (arg == "--seed") {
            if (!parse_number(value, opt.seed, false)) return fail_usage("bad seed", value);
        } else if (arg == "--size") {
            if (!parse_number(value, opt.size, true)) return fail_usage("bad size", value);
            opt.have_size = true;
        } else if (arg == "--nodes") {
            if (!parse_number(value, n, false) || n < 1 || n > 255) return fail_usage("nodes must be 1 to 255", value);
            opt.nodes = static_cast<unsigned>(n);
        } else if (arg == "--start") {
            if (!parse_date(value, opt.start)) return fail_usage("bad start date (MM-DD-YY)", value);
        } else if (arg == "--days") {
            if (!parse_number(value, n, false) || n > 36500) return fail_usage("days must be 0 to 36500", value);
            opt.days = static_cast<unsigned>(n);
        } else {
            opt.output = value;
        }
    }
    if (!opt.have_size) return fail_usage("--size is required", nullptr);

    output_sink out;
    out.file = opt.output ? std::fopen(opt.output, "wb") : stdout;
    if (!out.file) {
        std::fprintf(stderr, "%s: cannot create %s\n", program_name.data(), opt.output);
        return 1;
    }
    const bool ok = write_log(opt, out);
    if (opt.output && std::fclose(out.file) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", program_name.data(), opt.output);
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", program_name.data(), opt.output ? opt.output : "standard output");
        return 1;
    }
    return 0;
}
