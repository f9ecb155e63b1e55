// Names one after another in one buffer: no allocation for each name once it has grown,
// and a name added is one copy of its bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

struct name_list {
    std::string buffer;               // bytes [0, used) hold the names; the rest is room
    std::size_t used = 0;
    std::vector<std::uint32_t> ends;  // where each name ends in the buffer
    void clear() {
        used = 0;
        ends.clear();
    }
    void add(std::string_view name) {
        append(name.data(), name.size());
        ends.push_back(static_cast<std::uint32_t>(used));
    }
    void add_all(const name_list& more) {
        const auto before = static_cast<std::uint32_t>(used);
        append(more.buffer.data(), more.used);
        for (const std::uint32_t end : more.ends) ends.push_back(before + end);
    }
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t k) const {
        const std::uint32_t from = k == 0 ? 0 : ends[k - 1];
        return std::string_view(buffer.data() + from, ends[k] - from);
    }

private:
    void append(const char* bytes, std::size_t n) {
        if (n > buffer.size() - used) [[unlikely]]
            buffer.resize(std::max({buffer.size() * 2, used + n, std::size_t{256}}));
        if (n != 0) std::memcpy(buffer.data() + used, bytes, n);
        used += n;
    }
};

}  // namespace talvor
