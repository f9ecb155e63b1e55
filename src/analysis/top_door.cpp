#include "analysis/top_door.h"

#include <cstdio>

namespace talvor {

void pick_top_door(call_stats& stats) {
    // B wins a tie with A, and every later letter one with the best so far.
    std::size_t best = stats.counts[door_counter(0)] > stats.counts[door_counter(1)] ? 0 : 1;
    for (std::size_t k = 2; k < door_letters.size(); ++k)
        if (stats.counts[door_counter(k)] >= stats.counts[door_counter(best)]) best = k;
    const char letter[2] = {door_letters[best], '\0'};
    stats.top_door.assign(std::string_view(letter, 1));
    stats.top_door_runs = stats.counts[door_counter(best)];
    char sentence[80];
    const int length = std::snprintf(sentence, sizeof sentence, "Most Used Door: Door %s, %d uses!", letter,
                                     static_cast<int>(stats.top_door_runs));
    stats.top_door_sentence.assign(std::string_view(sentence, static_cast<std::size_t>(length)));
}

}  // namespace talvor
