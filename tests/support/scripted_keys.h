// A keyboard that plays back a script: each key becomes waiting at a given poll.
// Tests drive the real read loop with it instead of a terminal.
#pragma once

#include <deque>
#include <utility>

#include "console/console.h"

namespace talvor::testing {

struct scripted_keys final : key_source {
    struct key_press {
        int at_poll;  // the key is waiting from this poll on (0 is the first poll)
        int code;
    };
    std::deque<key_press> script;
    int polls = 0;

    explicit scripted_keys(std::deque<key_press> keys = {}) : script(std::move(keys)) {}

    bool key_waiting() override { return !script.empty() && script.front().at_poll <= polls++; }
    int read_key() override {
        if (script.empty()) return 0;
        int code = script.front().code;
        script.pop_front();
        return code;
    }
};

}  // namespace talvor::testing
