/*
 * Turns problem records of the output set into failure_reason values, which are either appended to
 * the notes or carried by the exception that ends the run.
 */
#include "driver/file_problems.h"

namespace talvor {

failure_reason reason_of(const file_problem& problem) {
    return {.action = "cannot " + problem.action, .path = problem.path, .error = problem.error, .why = problem.why};
}

void note_file_problems(const std::vector<file_problem>& problems, std::vector<failure_reason>& notes) {
    for (const file_problem& p : problems) notes.push_back(reason_of(p));
}

void fail_on_files(console& con, const file_failure& failure, const std::vector<file_problem>& problems,
                   std::vector<failure_reason>& notes) {
    // Must come first: fail_on_file throws, and notes added after it would be lost.
    note_file_problems(problems, notes);
    const char* message = failure.what == file_failure::kind::cannot_open ? "Cannot open: " : "Cannot write: ";
    failure_reason reason = reason_of(failure.problem);
    // The outcome tells the user which files to expect; any value other than kept or next_run gets
    // the last text.
    reason.outcome = failure.earlier == file_failure::outcome::kept       ? "the earlier files are kept"
                     : failure.earlier == file_failure::outcome::next_run ? "the next run puts back the rest"
                                                                          : "the other files were written";
    fail_on_file(con, message, failure.name, reason);
}

}  // namespace talvor
