/*
 * Joins a failure's parts into one line, skipping those left empty, with the usage hint after it
 * on request.
 */
#include "driver/reason.h"

#include <cstring>

#include "driver/usage.h"
#include "record/quoting.h"

namespace talvor {

std::string reason_text(const failure_reason& reason) {
    if (reason.action.empty()) return {};
    std::string text = "talvor: " + reason.action;
    if (!reason.path.empty()) {
        text += ' ';
        text += quoted_name(reason.path);
        // A nonzero errno takes precedence over `why`; without a path, neither is shown.
        const std::string why = reason.error != 0 ? std::strerror(reason.error) : reason.why;
        if (!why.empty()) text += ": " + why;
    }
    if (!reason.outcome.empty()) text += "; " + reason.outcome;
    text += '\n';
    if (reason.usage) text += usage_hint();
    return text;
}

}  // namespace talvor
