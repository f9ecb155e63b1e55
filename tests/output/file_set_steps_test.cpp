// The output set's steps against a file system in memory: a run that dies at any step is
// finished or undone by the next; a step that fails leaves every earlier file as it was;
// a lock file that is not the user's own is never acted on; and the journal's format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/memory_files.h"
#include "output/file_set.h"
#include "output/set_journal.h"

namespace talvor {
namespace {

using namespace testing;

constexpr int boards = 1;  // the directory of the bulletins
constexpr int www = 2;     // another directory, for the web page

// A run's set: the two bulletins (with earlier files) and a web page elsewhere (none yet).
struct three_files {
    output_file plain, ansi, page;
    file_set set;  // declared last: given up before the files it names

    three_files(memory_files& fs, const std::string& run) {
        set.ops = &fs;
        name(plain, boards, "B.BBS", "plain " + run);
        name(ansi, boards, "B.CLR", "ansi " + run);
        name(page, www, "page.html", "page " + run);
    }
    static void name(output_file& f, int dir, const std::string& leaf, const std::string& text) {
        f.name = leaf;
        f.dir = dir;
        f.leaf = leaf;
        f.place = "/dir" + std::to_string(dir) + "/" + leaf;
        f.text = text;
    }
    // Joined and opened: what failed, or "".
    std::string open() {
        for (output_file* f : {&plain, &ansi, &page})
            if (file_failure failed = join_set(set, *f)) return "join " + failed.name;
        if (file_failure failed = open_file_set(set)) return "open " + failed.name;
        return "";
    }
    std::string run() {
        if (std::string failed = open(); !failed.empty()) return failed;
        written = replace_file_set(set);
        return written ? "write " + written.name : "";
    }
    file_failure written;  // what the replace gave
};

void earlier_files(memory_files& fs) {
    fs.put(boards, "B.BBS", "plain earlier");
    fs.put(boards, "B.CLR", "ansi earlier");
}

// Which run's files stand: "earlier", "A", "C", or the texts when they are mixed.
std::string standing(const memory_files& fs) {
    const std::string texts =
        fs.text_at(boards, "B.BBS") + " | " + fs.text_at(boards, "B.CLR") + " | " + fs.text_at(www, "page.html");
    if (texts == "plain earlier | ansi earlier | <none>") return "earlier";
    for (const char* run : {"A", "C"})
        if (texts == "plain " + std::string(run) + " | ansi " + run + " | page " + run) return run;
    return texts;
}

// Nothing but the outputs in either directory.
void expect_only_outputs(const memory_files& fs) {
    EXPECT_EQ(fs.names(boards), (std::vector<std::string>{"B.BBS", "B.CLR"}));
    EXPECT_EQ(fs.names(www), (std::vector<std::string>{"page.html"}));
}

// After a run that failed: the earlier files and nothing else.
void expect_only_outputs_or_earlier(const memory_files& fs, bool written) {
    if (written) return expect_only_outputs(fs);
    EXPECT_EQ(fs.names(boards), (std::vector<std::string>{"B.BBS", "B.CLR"}));
    EXPECT_EQ(fs.names(www), std::vector<std::string>{});
}

// The run after: every file new, nothing else left.
void expect_next_run_clean(memory_files& fs) {
    fs.fail_at = 0;
    three_files next(fs, "C");
    EXPECT_EQ(next.run(), "");
    EXPECT_EQ(standing(fs), "C");
    EXPECT_EQ(next.set.problems.size(), 0u);
    expect_only_outputs(fs);
}

TEST(FileSetSteps, ADeathAtAnyStepIsFinishedOrUndoneByTheNextRun) {
    bool reached_the_end = false;
    for (int step = 1; step < 400 && !reached_the_end; ++step) {
        SCOPED_TRACE("dies at step " + std::to_string(step));
        memory_files fs;
        earlier_files(fs);
        fs.die_at = step;
        {
            three_files dying(fs, "A");
            dying.run();
        }
        if (!fs.dead) {
            reached_the_end = true;
            EXPECT_EQ(standing(fs), "A");
            expect_only_outputs(fs);
            break;
        }
        fs.revive();
        {
            // Once the next run holds the locks, the dead run's set is whole: all earlier or all new.
            three_files next(fs, "C");
            ASSERT_EQ(next.open(), "");
            const std::string after_recovery = standing(fs);
            EXPECT_TRUE(after_recovery == "earlier" || after_recovery == "A") << after_recovery;
            ASSERT_FALSE(replace_file_set(next.set));
        }
        EXPECT_EQ(standing(fs), "C");
        expect_only_outputs(fs);
    }
    EXPECT_TRUE(reached_the_end) << "the run never got to its end";
}

TEST(FileSetSteps, AFailedStepLeavesEveryEarlierFileAsItWas) {
    bool reached_the_end = false;
    for (int step = 1; step < 400 && !reached_the_end; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " fails");
        memory_files fs;
        earlier_files(fs);
        fs.fail_at = step;
        std::string failed;
        std::vector<file_problem> problems;
        {
            three_files run(fs, "A");
            failed = run.run();
            problems = run.set.problems;
            EXPECT_EQ(run.written.earlier, file_failure::outcome::kept);  // one failure: every earlier file is put back
        }
        reached_the_end = fs.steps < step;
        if (failed.empty()) {
            EXPECT_EQ(standing(fs), "A");
        } else {
            EXPECT_FALSE(reached_the_end);
            EXPECT_EQ(standing(fs), "earlier") << failed;
        }
        // Whatever a failed step leaves behind is reported.
        if (problems.empty()) expect_only_outputs_or_earlier(fs, failed.empty());
        expect_next_run_clean(fs);
    }
    EXPECT_TRUE(reached_the_end) << "the run never got to its end";
}

// A record that would have the plain bulletin replaced by a planted temporary, were it
// acted on, in a lock file that may be anyone's.
set_journal planted_record() {
    set_journal j;
    j.token = "planted0";
    j.phase = set_phase::placing;
    j.files = {{place_digest("/dir1/B.BBS"), true}};
    return j;
}

TEST(FileSetSteps, OnlyTheUsersOwnLockFileIsActedOn) {
    struct lock_case {
        const char* what;
        void (*plant)(memory_files&, memory_files::node&);
        const char* plain_after_open;  // what the record made of the plain bulletin
        bool removed;                  // the run removed the lock file and said so
    } cases[] = {
        {"the user's own, 0600: a dead run's record, finished",
         [](memory_files&, memory_files::node& n) { n.mode = 0600; }, "planted", false},
        {"root's, 0600", [](memory_files&, memory_files::node& n) { n.mode = 0600, n.owner = 0; }, "planted", false},
        {"another user's", [](memory_files&, memory_files::node& n) { n.mode = 0600, n.owner = 2000; }, "plain earlier",
         true},
        {"the user's own, but others may write it", [](memory_files&, memory_files::node& n) { n.mode = 0662; },
         "plain earlier", true},
        {"a second link of another file",
         [](memory_files& fs, memory_files::node& n) {
             n.mode = 0600;
             fs.entries[{boards, "shadow"}] = fs.entries[{boards, ".B.BBS.talvor-lock"}];
             ++n.links;
         },
         "plain earlier", true},
        {"not a regular file", [](memory_files&, memory_files::node& n) { n.kind = file_info::type::other; },
         "plain earlier", true},
    };
    for (const lock_case& c : cases) {
        SCOPED_TRACE(c.what);
        memory_files fs;
        earlier_files(fs);
        fs.put(boards, ".talvor-B.BBS.planted0.new", "planted");
        c.plant(fs, *fs.put(boards, ".B.BBS.talvor-lock", format_journal(planted_record())));
        const auto* shadow_before = fs.at(boards, "shadow");
        three_files run(fs, "A");
        ASSERT_EQ(run.open(), "");
        EXPECT_EQ(fs.text_at(boards, "B.BBS"), c.plain_after_open);
        bool noted = false;
        for (const file_problem& p : run.set.problems)
            noted = noted || (p.action == "trust" && p.path == "/dir1/.B.BBS.talvor-lock");
        EXPECT_EQ(noted, c.removed);
        discard_file_set(run.set);
        if (shadow_before != nullptr) {
            EXPECT_EQ(fs.text_at(boards, "shadow"), format_journal(planted_record()));
        }
        EXPECT_EQ(fs.at(boards, ".B.BBS.talvor-lock"), nullptr);
    }
}

TEST(FileSetSteps, ALockFileThatCannotBeRemovedFailsTheRunWithItsReason) {
    memory_files fs;
    earlier_files(fs);
    fs.put(boards, ".B.BBS.talvor-lock", "", file_info::type::directory)->owner = 2000;  // another user's
    three_files run(fs, "A");
    EXPECT_EQ(run.open(), "open B.BBS");
    EXPECT_EQ(standing(fs), "earlier");
    EXPECT_EQ(fs.names(boards), (std::vector<std::string>{".B.BBS.talvor-lock", "B.BBS", "B.CLR"}));
}

TEST(FileSetSteps, ALockHeldByAnotherRunIsWaitedForThenReported) {
    memory_files fs;
    earlier_files(fs);
    three_files holder(fs, "A");
    ASSERT_EQ(holder.open(), "");
    three_files waiting(fs, "C");
    file_failure failed;
    for (output_file* f : {&waiting.plain, &waiting.ansi, &waiting.page}) ASSERT_FALSE(join_set(waiting.set, *f));
    failed = open_file_set(waiting.set);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed.problem.action, "lock");
    EXPECT_EQ(failed.problem.why, "another run has been writing these files for 5 seconds");
    EXPECT_GE(fs.now_ms(), lock_wait_ms);
    ASSERT_FALSE(replace_file_set(holder.set));  // the holder is undisturbed
    EXPECT_EQ(standing(fs), "A");
    expect_only_outputs(fs);
}

TEST(SetJournal, ReadsBackWhatItWritesAndNothingElse) {
    set_journal j;
    j.token = "k3f9x2ab";
    j.phase = set_phase::undoing;
    j.files = {{place_digest("/bbs/STATS.BBS"), true}, {0, false}, {~0ull, true}};
    const std::string text = format_journal(j);
    const std::optional<set_journal> back = parse_journal(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token, j.token);
    EXPECT_EQ(back->phase, j.phase);
    ASSERT_EQ(back->files.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back->files[k].digest, j.files[k].digest);
        EXPECT_EQ(back->files[k].existed, j.files[k].existed);
    }
    EXPECT_NE(place_digest("/bbs/STATS.BBS"), place_digest("/bbs/STATS.CLR"));
    const std::string not_records[] = {
        "",
        "talvor journal 1\nundoing\nn /etc/shadow\n",  // the earlier format, which named paths
        "talvor set journal 2\ntoken k3f9x2ab\nphase undoing\n" "file /etc/shadow new\n",
        "talvor set journal 2\ntoken ../../x\nphase placing\n",
        "talvor set journal 2\ntoken k3f9x2ab\nphase removing\n",
        "talvor set journal 2\ntoken k3f9x2ab\nphase placing\nfile 0123456789abcdef gone\n",
        "talvor set journal 2\ntoken k3f9x2ab\nphase placing\nfile 0123456789abcdef new",  // cut short
        text.substr(0, text.size() - 1),
    };
    for (const std::string& t : not_records) EXPECT_FALSE(parse_journal(t)) << t;
}

}  // namespace
}  // namespace talvor
