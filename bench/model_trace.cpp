// model_trace <log directory> <output base name>: one whole run with a fixed free-memory
// figure and a view that takes every frame, printing a digest of the screen model at each
// frame (cells, window, cursor, attribute, cursor shape) and the finished screen. Two
// builds that print the same lines showed the same frames, so a speed-up can be checked
// against the build before it on a large log.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "driver/run.h"

namespace {

using namespace talvor;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The digest chains every frame.
struct digest_view final : console_view {
    std::uint64_t digest = 0;
    std::uint64_t presents = 0;
    void take(const screen_model& m) {
        std::uint64_t h = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m.cells);
        for (std::size_t i = 0; i < sizeof m.cells; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            h = mix(h, w);
        }
        h = mix(h, static_cast<std::uint64_t>(m.window.left) | static_cast<std::uint64_t>(m.window.top) << 8 |
                       static_cast<std::uint64_t>(m.window.right) << 16 |
                       static_cast<std::uint64_t>(m.window.bottom) << 24 |
                       static_cast<std::uint64_t>(m.cursor_x) << 32 | static_cast<std::uint64_t>(m.cursor_y) << 40 |
                       static_cast<std::uint64_t>(m.attr) << 48 | static_cast<std::uint64_t>(m.cursor_visible) << 56);
        digest = mix(digest, h);
        ++presents;
    }
    void present(screen_model& m, bool) override { take(m); }
    void stdout_written(screen_model& m) override { take(m); }
};

std::uint64_t fixed_memory() { return 600 * 1024; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_trace <log directory> <output base name>\n");
        return 2;
    }
    console con;
    digest_view view;
    con.view = &view;
    con.memory = fixed_memory;
    options opts;
    opts.operands.assign(argv + 1, argv + argc);
    const int status = run_talvor(con, opts);
    std::printf("status %d, %llu frames, digest %016llx\n", status, static_cast<unsigned long long>(view.presents),
                static_cast<unsigned long long>(view.digest));
    for (int row = 1; row <= screen_rows; ++row) std::printf("%s\n", row_text(con.model, row).c_str());
    return 0;
}
