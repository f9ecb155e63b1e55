// The report page's own style sheet, after the bulletin's.
#pragma once

namespace talvor {

extern const char* const report_css;

}  // namespace talvor
