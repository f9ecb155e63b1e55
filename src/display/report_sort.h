// The report page's one script: it sorts the tables of class "sortable" by the column
// whose heading is pressed. The page reads whole without it (the rows are in the HTML in
// their own order); its policy lets no other script run and nothing be fetched.
#pragma once

namespace talvor {

extern const char* const report_sort_script;
extern const char* const report_sort_script_hash;  // "sha256-...", for the policy

}  // namespace talvor
