// Rows kept by name in one flat table: the rows one after another in the order their
// names came, and an index of them by the names' hashes (open addressing, at most half
// full). A new name costs no allocation of its own once the table has grown, and a name
// is hashed once: growing the index uses the hashes kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace talvor {

template <class Row>
class rows_by_name {
public:
    using value_type = std::pair<const std::string, Row>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // The name's length, then its bytes eight at a time, each word mixed in by a multiply,
    // the last word the name's last eight bytes (overlapping the one before it), and a name
    // of 4 to 7 bytes as two overlapping halves; the high bits folded down at the end, as
    // the slots go by the low ones.
    static std::size_t hash(std::string_view name) {
        std::uint64_t h = 0x9e3779b97f4a7c15u;
        auto mix = [&h](std::uint64_t word) {
            h = (h ^ word) * 0xbf58476d1ce4e5b9u;
            h ^= h >> 31;
        };
        const char* p = name.data();
        const std::size_t n = name.size();
        mix(n);
        if (n >= 8) {
            for (std::size_t at = 0; at + 8 < n; at += 8) mix(load<std::uint64_t>(p + at));
            mix(load<std::uint64_t>(p + n - 8));
        } else if (n >= 4) {
            mix(load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(p + n - 4)} << 32);
        } else if (n > 0) {
            std::uint64_t word = 0;
            for (std::size_t k = 0; k < n; ++k) word |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
            mix(word);
        }
        h *= 0x94d049bb133111ebu;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    iterator begin() { return rows_.begin(); }
    iterator end() { return rows_.end(); }
    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }

    // Room for `n` names without growing.
    void reserve(std::size_t n) {
        rows_.reserve(n);
        hashes_.reserve(n);
        if (!index_holds(n)) reindex(index_length_for(n));
    }

    iterator find(std::string_view name) { return find(name, hash(name)); }
    const_iterator find(std::string_view name) const { return find(name, hash(name)); }
    iterator find(std::string_view name, std::size_t h) {
        const std::uint32_t at = slots_.empty() ? 0 : row_in(slots_[slot_of(name, h)]);
        return at == 0 ? rows_.end() : rows_.begin() + static_cast<std::ptrdiff_t>(at - 1);
    }
    const_iterator find(std::string_view name, std::size_t h) const {
        return const_cast<rows_by_name*>(this)->find(name, h);
    }
    std::size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }

    Row& at(std::string_view name) {
        const iterator found = find(name);
        if (found == end()) throw std::out_of_range("no row of that name");
        return found->second;
    }
    const Row& at(std::string_view name) const { return const_cast<rows_by_name*>(this)->at(name); }

    // The row of `name`, a new empty one if there was none (and whether it is new). Rows
    // move when the table grows: a row's address holds until the next new name.
    std::pair<iterator, bool> try_emplace(std::string_view name) { return try_emplace(name, hash(name)); }
    std::pair<iterator, bool> try_emplace(std::string_view name, std::size_t h) {
        if (!index_holds(rows_.size() + 1)) [[unlikely]]
            reindex(index_length_for(rows_.size() + 1));
        const std::size_t slot = slot_of(name, h);
        if (const std::uint32_t at = row_in(slots_[slot]); at != 0)
            return {rows_.begin() + static_cast<std::ptrdiff_t>(at - 1), false};
        rows_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
        hashes_.push_back(h);
        slots_[slot] = slot_for(rows_.size(), h);
        return {rows_.end() - 1, true};
    }
    Row& operator[](std::string_view name) { return try_emplace(name).first->second; }

    // Asks for the memory a look-up of a name of hash `h` will read, some time before it:
    // the first slot it reads, and the row that slot holds (which only a slot already
    // in the cache tells at no cost: this is for a later look-up than the first).
    void prefetch_slot(std::size_t h) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
    }
    void prefetch_row(std::size_t h) const {
        if (slots_.empty()) return;
        if (const std::uint32_t at = row_in(slots_[h & (slots_.size() - 1)]); at != 0)
            __builtin_prefetch(&rows_[at - 1]);
    }

    // The hash of a row's name, as kept.
    std::size_t hash_at(const_iterator row) const { return hashes_[static_cast<std::size_t>(row - rows_.begin())]; }

    // The same names with the same rows, in any order.
    friend bool operator==(const rows_by_name& a, const rows_by_name& b) {
        if (a.size() != b.size()) return false;
        for (const_iterator row = a.begin(); row != a.end(); ++row) {
            const const_iterator other = b.find(row->first, a.hash_at(row));
            if (other == b.end() || !(other->second == row->second)) return false;
        }
        return true;
    }

private:
    template <class Word>
    static Word load(const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    static constexpr std::size_t least_index_length = 16;
    static std::size_t index_length_for(std::size_t names) {
        std::size_t length = least_index_length;
        while (length < names * 2) length *= 2;
        return length;
    }
    // Whether the index is as long as index_length_for(names): it is a power of two from
    // the least length up, or empty.
    bool index_holds(std::size_t names) const {
        return slots_.size() >= least_index_length && slots_.size() >= names * 2;
    }

    // Whether two names are the same: those of 4 to 32 bytes (most names in a log) by two
    // or four loads of each that together cover it, the rest by the library.
    static bool same_name(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        auto same = [&](std::size_t at, auto word) {
            using Word = decltype(word);
            return load<Word>(a.data() + at) == load<Word>(b.data() + at);
        };
        if (n >= 8 && n <= 16) return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
        if (n > 16 && n <= 32)
            return same(0, std::uint64_t{}) && same(8, std::uint64_t{}) && same(n - 16, std::uint64_t{}) &&
                   same(n - 8, std::uint64_t{});
        if (n >= 4 && n < 8) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
        return a == b;
    }

    // A slot holds its row's place plus 1 (0: free) in its low half and the high half of
    // the row's hash in its high half: a name is compared only with rows whose hash
    // begins the same, and no other array is read to know.
    static std::uint64_t slot_for(std::size_t row_plus_1, std::size_t h) {
        return (static_cast<std::uint64_t>(h) >> 32 << 32) | static_cast<std::uint32_t>(row_plus_1);
    }
    static std::uint32_t row_in(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

    // The slot that holds `name`, or the free one where it would go.
    std::size_t slot_of(std::string_view name, std::size_t h) const {
        const std::size_t mask = slots_.size() - 1;
        const std::uint64_t tag = static_cast<std::uint64_t>(h) >> 32;
        for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t here = slots_[slot];
            const std::uint32_t at = row_in(here);
            if (at == 0 || ((here >> 32) == tag && same_name(rows_[at - 1].first, name))) return slot;
        }
    }

    void reindex(std::size_t length) {
        slots_.assign(length, 0);
        const std::size_t mask = length - 1;
        for (std::size_t k = 0; k < hashes_.size(); ++k) {
            std::size_t slot = hashes_[k] & mask;
            while (slots_[slot] != 0) slot = (slot + 1) & mask;
            slots_[slot] = slot_for(k + 1, hashes_[k]);
        }
    }

    std::vector<value_type> rows_;
    std::vector<std::size_t> hashes_;   // of each row's name
    std::vector<std::uint64_t> slots_;  // the row at each place (slot_for)
};

}  // namespace talvor
