// The real program writing its output set in directories that other users share or own.
// Whatever another user plants under the names a run uses (a lock file, a record in one,
// a link, a FIFO, a directory) is never acted on or written through; no output may be
// the log; a stream named for an extra file is written after what it already holds;
// runs that share a file take turns; a finished run leaves only its outputs.
//
// Other users are fixed uids with no passwd entry, taken on with setpriv: nothing is
// made or removed on the machine. The tests that need them run only as root.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "output/set_journal.h"
#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr uid_t root = 0;
constexpr uid_t evil = 64301;  // plants things in the directories it may write
constexpr uid_t bbs = 64302;   // owns the bulletin directory and runs the program itself

const char* const needs_root = "needs root: runs the program beside files of other users (setpriv)";

bool running_as_root() { return ::geteuid() == 0; }

// Every name a C library may give the call (arm64 has only the *at forms).
const std::string renames = "rename,renameat,renameat2";

// `command` as `user` runs it.
std::vector<std::string> as_user(uid_t user, const std::vector<std::string>& command) {
    if (user == ::geteuid()) return command;
    std::vector<std::string> args{"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                                  "--clear-groups", "--"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// The program where every user may run it: the build tree may be in a directory that
// others cannot enter (a home of mode 0700, a mktemp -d). When the program is started
// through a launcher (an emulator's, cmake/launcher.cmake), the launcher is copied beside
// the program's copy and made to run that copy.
const std::string& program() {
    static temp_dir place;
    static const std::string path = [] {
        fs::permissions(place.path, fs::perms(0755));
        const std::string started = place / "talvor";
        if (fs::equivalent(TALVOR_BINARY, TALVOR_PROGRAM_FILE)) {
            fs::copy_file(TALVOR_PROGRAM_FILE, started);
        } else {
            const std::string copy = place / "talvor.program", named = "'" + std::string(TALVOR_PROGRAM_FILE) + "'";
            fs::copy_file(TALVOR_PROGRAM_FILE, copy);
            fs::permissions(copy, fs::perms(0755));
            std::string launcher = read_file(TALVOR_BINARY);
            const std::size_t at = launcher.find(named);
            EXPECT_NE(at, std::string::npos) << "the launcher does not name the program:\n" << launcher;
            if (at != std::string::npos) launcher.replace(at, named.size(), "'" + copy + "'");
            write_file(started, launcher);
        }
        fs::permissions(started, fs::perms(0755));
        return started;
    }();
    return path;
}

struct stat status_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) ADD_FAILURE() << path << " is not there";
    return st;
}

// Everything under `dir` as it stands: each entry's kind, owner, mode and links, a
// file's bytes, a link's target. Equal snapshots: nothing in it changed.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string path = entry.path().string();
        const struct stat st = status_of(path);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string state = "uid " + std::to_string(st.st_uid) + " mode " + mode + " links " +
                            std::to_string(st.st_nlink);
        if (S_ISREG(st.st_mode))
            state = "file " + state + ": " + read_file(path);
        else if (S_ISLNK(st.st_mode))
            state = "link " + state + " -> " + fs::read_symlink(path).string();
        else
            state = (S_ISDIR(st.st_mode) ? "directory " : "other ") + state;
        entries[fs::relative(entry.path(), dir).string()] = state;
    }
    return entries;
}

// The names in `dir`, dot files too, sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> bulletins_only{"BULL.BBS", "BULL.CLR"};

// The note of a lock file the run did not trust and removed.
std::string removed_note(const std::string& lock, const std::string& why) {
    return "talvor: cannot trust '" + lock + "': " + why + "; it was removed\n";
}

std::string belongs_to(uid_t user) { return "a file that belongs to another user (uid " + std::to_string(user) + ")"; }

// A tree every user may enter, a log in it every user may read, and what a clean run
// writes from that log.
struct shared_tree {
    temp_dir top_dir, scratch;
    std::string top, logs;
    std::string plain, ansi;

    shared_tree() {
        fs::permissions(top_dir.path, fs::perms(0755));
        top = fs::canonical(top_dir.path).string();
        logs = directory("logs", 0755);
        write_file(logs + "/CALLERS.LOG", plain_calls(3));
        const program_result clean = run_program({program(), logs, scratch / "CLEAN"}, scratch);
        EXPECT_EQ(clean.status, 0) << clean.err;
        plain = read_file(scratch / "CLEAN.BBS");
        ansi = read_file(scratch / "CLEAN.CLR");
    }
    // The directory `name` in the tree, with `mode`, of `owner`'s.
    std::string directory(const std::string& name, mode_t mode, uid_t owner = ::geteuid()) const {
        const std::string path = top + "/" + name;
        fs::create_directory(path);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
        return path;
    }
    program_result talvor(uid_t user, const std::string& base, const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args{program(), logs, base};
        args.insert(args.end(), more.begin(), more.end());
        return run_program(as_user(user, args), scratch);
    }
    // The program under strace with `injection`.
    std::vector<std::string> traced(const std::string& injection, const std::string& base,
                                    const std::vector<std::string>& more = {}) const {
        std::vector<std::string> command{program(), logs, base};
        command.insert(command.end(), more.begin(), more.end());
        return under_strace(trace(), {"-f", "-e", injection}, command);
    }
    std::string trace() const { return scratch / "trace.txt"; }
    // `script` run by `user`'s shell with `args` as $1, $2...; its exit status.
    int shell_as(uid_t user, const std::string& script, const std::vector<std::string>& args = {}) const {
        std::vector<std::string> command{"sh", "-c", script, "sh"};
        command.insert(command.end(), args.begin(), args.end());
        const program_result r = run_program(as_user(user, command), scratch);
        EXPECT_EQ(r.err, "") << script;
        return r.status;
    }
    bool fresh(const std::string& base) const {
        return read_file(base + ".BBS") == plain && read_file(base + ".CLR") == ansi;
    }
};

// Another user's process holding a shared lock on `path` (flock -s) until it is dropped.
struct held_lock {
    std::string path;
    pid_t pid = -1;

    held_lock(uid_t user, const std::string& lock_path, const temp_dir& scratch) : path(lock_path) {
        pid = start_program(as_user(user, {"sh", "-c", "exec 9<\"$1\" && flock -s 9 && exec sleep 3600", "sh", path}),
                            scratch)
                  .pid;
        for (int waited = 0; waited < 10000 && !held(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~held_lock() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    held_lock(const held_lock&) = delete;
    held_lock& operator=(const held_lock&) = delete;

    // An exclusive lock cannot be had meanwhile.
    bool held() const {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }
};

struct umask_while_alive {
    mode_t before;
    explicit umask_while_alive(mode_t mask) : before(::umask(mask)) {}
    ~umask_while_alive() { ::umask(before); }
    umask_while_alive(const umask_while_alive&) = delete;
    umask_while_alive& operator=(const umask_while_alive&) = delete;
};

// Where another user may put something under the name of the first lock file of root's
// set, nothing in it is acted on, whatever record it holds: it is removed, the run says
// so and writes its files. A record naming the set's own files in a lock file of root's
// own is acted on (its temporary removed): the record planted is one the run would follow.
TEST(SharedDirectory, ALockFileAnotherUserPlantedIsNeverActedOn) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct place_case {
        const char* what;
        mode_t mode;
        uid_t owner, planter;
    };
    const place_case places[] = {
        {"a directory of the bbs user's that it and root have written to before", 0755, bbs, bbs},
        {"a sticky directory every user may write", 01777, root, evil},
        {"a directory every user may write, not sticky", 0777, root, evil},
    };
    // Run with the lock file as $1, a root-only file as $2 and a record of the set as $3.
    struct plant_case {
        const char* what;
        const char* script;
        bool by_root;
        const char* why;  // the note's when it is not trusted; "" for the one naming its owner
        bool left = false;  // a record of another user's, left for that user's next run
    };
    const plant_case plants[] = {
        {"a record of an earlier version naming a root-only file",
         "printf 'talvor journal 1\\nundoing\\nn %s\\n' \"$2\" > \"$1\"", false, ""},
        {"a record of the set's own files, 0600", "umask 077 && printf %s \"$3\" > \"$1\"", false, "", true},
        {"a link to a root-only file", "ln -s \"$2\" \"$1\"", false, "not a regular file"},
        {"the same record in a lock file of root's own", "umask 077 && printf %s \"$3\" > \"$1\"", true, ""},
    };
    for (const place_case& place : places)
        for (const plant_case& plant : plants) {
            SCOPED_TRACE(std::string(plant.what) + " in " + place.what);
            shared_tree t;
            const std::string root_only = t.directory("root-only", 0700);
            write_file(root_only + "/x", "root's own file\n");
            const auto root_only_before = snapshot(root_only);
            const std::string d = t.directory("bulletins", place.mode, place.owner), base = d + "/BULL";
            if (place.owner == bbs) {
                ASSERT_EQ(t.talvor(bbs, base).status, 0);
                ASSERT_EQ(t.talvor(root, base).status, 0);
            }
            const std::string lock = d + "/.BULL.BBS.talvor-lock", temporary = d + "/.talvor-BULL.BBS.aaaaaaaa.new";
            set_journal record;
            record.token = "aaaaaaaa";
            record.phase = set_phase::writing;  // a run that trusts it removes the temporary
            record.files = {{place_digest(base + ".BBS"), true}, {place_digest(base + ".CLR"), true}};
            ASSERT_EQ(t.shell_as(place.planter, "printf 'planted temporary\\n' > \"$1\"", {temporary}), 0);
            ASSERT_EQ(t.shell_as(plant.by_root ? root : place.planter, plant.script,
                                 {lock, root_only + "/x", format_journal(record)}),
                      0);

            const program_result r = t.talvor(root, base);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(t.fresh(base));
            EXPECT_EQ(snapshot(root_only), root_only_before);
            if (plant.by_root) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(names_in(d), bulletins_only);
                continue;
            }
            const std::string why = *plant.why != '\0' ? plant.why : belongs_to(place.planter);
            EXPECT_EQ(read_file(temporary), "planted temporary\n");
            if (plant.left) {
                EXPECT_NE(r.err.find("talvor: cannot finish '" + lock + "': it holds the record of an unfinished run "
                                     "of uid " + std::to_string(place.planter) + "'s, which this run does not act "
                                     "on: it is left for that user's next run, with its temporaries "
                                     ".talvor-*.aaaaaaaa.*"),
                          std::string::npos)
                    << r.err;
                EXPECT_EQ(read_file(lock), format_journal(record));
                EXPECT_EQ(names_in(d), (std::vector<std::string>{".BULL.BBS.talvor-lock", ".talvor-BULL.BBS.aaaaaaaa.new",
                                                                 "BULL.BBS", "BULL.CLR"}));
                continue;
            }
            EXPECT_NE(r.err.find(removed_note(lock, why)), std::string::npos) << r.err;
            EXPECT_EQ(names_in(d), (std::vector<std::string>{".talvor-BULL.BBS.aaaaaaaa.new", "BULL.BBS", "BULL.CLR"}));
        }
}

// Root's lock files in a directory of another user's are 0600 and root's whatever the
// umask: a clean run leaves none, a run killed while it holds them leaves them so, and
// the next run removes them, so that the directory's owner is not shut out.
TEST(SharedDirectory, RootsLockFilesAreItsOwnWhateverTheUmask) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    for (const mode_t mask : {mode_t{002}, mode_t{000}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        shared_tree t;
        const std::string d = t.directory("bulletins", 0755, bbs), base = d + "/BULL";
        ASSERT_EQ(t.talvor(bbs, base).status, 0);
        const umask_while_alive umask(mask);
        const program_result clean = t.talvor(root, base);
        EXPECT_EQ(clean.status, 0) << clean.err;
        EXPECT_EQ(names_in(d), bulletins_only);

        const program_result killed = run_program(t.traced("inject=" + renames + ":signal=SIGKILL:when=1", base), t.scratch);
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        for (const char* name : {".BULL.BBS.talvor-lock", ".BULL.CLR.talvor-lock"}) {
            SCOPED_TRACE(name);
            const struct stat st = status_of(d + "/" + name);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_EQ(st.st_uid, root);
            EXPECT_EQ(st.st_nlink, 1u);
        }
        const program_result next = t.talvor(root, base);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(names_in(d), bulletins_only);
        const program_result owners = t.talvor(bbs, base);
        EXPECT_EQ(owners.status, 0) << owners.err;
        EXPECT_TRUE(t.fresh(base));
        EXPECT_EQ(names_in(d), bulletins_only);
    }
}

// Root's run in a directory of the bbs user's fails to place its files, and every rename
// that would put an earlier file back fails too; meanwhile the directory's owner puts a
// link to a root-only file in the plain bulletin's place. The earlier file is neither
// renamed over the link nor copied through it: the root-only file is untouched and the
// earlier bulletin is still kept. The next run does not follow the owner's link; once it
// is gone, the run after puts the earlier file back and writes its own.
TEST(SharedDirectory, PuttingBackNeverWritesThroughALinkPlantedMeanwhile) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    shared_tree t;
    const std::string root_only = t.directory("root-only", 0700), victim = root_only + "/victim";
    write_file(victim, "root's own file\n");
    const auto root_only_before = snapshot(root_only);
    const std::string d = t.directory("bulletins", 0755, bbs), base = d + "/BULL";
    earlier_files(base);
    ASSERT_EQ(::chown((base + ".BBS").c_str(), bbs, bbs), 0);
    ASSERT_EQ(::chown((base + ".CLR").c_str(), bbs, bbs), 0);

    // Every rename from the ANSI file's fails, and the run is stopped after each: after
    // the first, its earlier file is kept and nothing is put back yet.
    const program_run run = start_program(
        t.traced("inject=" + renames + ":error=EIO:signal=SIGSTOP:when=2+", base), t.scratch);
    const auto stops = [&] {
        const std::string trace = read_file(t.trace());
        int found = 0;
        for (std::size_t at = trace.find("stopped by SIGSTOP"); at != std::string::npos;
             at = trace.find("stopped by SIGSTOP", at + 1))
            ++found;
        return found;
    };
    ASSERT_TRUE(wait_until([&] { return stops() >= 1; }, std::chrono::seconds(30))) << read_file(t.trace());
    bool planted = false;
    for (const std::string& name : names_in(d))
        if (name.rfind(".talvor-BULL.CLR.", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".old") {
            const std::string link = d + "/.planted";
            ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
            ASSERT_EQ(::lchown(link.c_str(), bbs, bbs), 0);
            ASSERT_EQ(::rename(link.c_str(), (base + ".BBS").c_str()), 0);
            planted = true;
        }
    // Each stop let go on until the run ends.
    const pid_t talvor = child_that_ran_exec(run.pid);
    const auto running = [&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    for (int continued = 0; running() && continued < 1000;) {
        if (stops() > continued) {
            ::kill(talvor, SIGCONT);
            ++continued;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const program_result r = finish_program(run);
    ASSERT_TRUE(planted) << "the run never kept the ANSI file's earlier file";
    EXPECT_TRUE(trace_shows_injected(t.trace()));
    EXPECT_EQ(r.status, 255) << r.err;
    // The link was in the place when the plain file was to be put back.
    EXPECT_NE(r.err.find("talvor: cannot put back '" + base + ".BBS': "), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(root_only), root_only_before);
    EXPECT_TRUE(S_ISLNK(status_of(base + ".BBS").st_mode));
    bool kept = false;
    for (const std::string& name : names_in(d))
        if (name.rfind(".talvor-BULL.BBS.", 0) == 0 && read_file(d + "/" + name) == earlier_plain_bulletin) kept = true;
    EXPECT_TRUE(kept) << "the earlier plain bulletin is lost";

    const program_result refused = t.talvor(root, base);
    EXPECT_EQ(refused.status, 255) << refused.err;
    EXPECT_NE(refused.err.find("a link that belongs to another user (uid " + std::to_string(bbs) + ")"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(snapshot(root_only), root_only_before);

    ASSERT_EQ(::unlink((base + ".BBS").c_str()), 0);
    const program_result next = t.talvor(root, base);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(t.fresh(base));
    EXPECT_EQ(names_in(d), bulletins_only);
    EXPECT_EQ(snapshot(root_only), root_only_before);
}

// What a run leaves when it cannot put the plain bulletin back and its place is then
// emptied (the link planted in it above removed): its record, 0600 root's, and the earlier
// file under its kept name. The next run puts that file back and replaces it like any
// earlier file: the new bulletin keeps its owner and mode, so that the directory's owner
// can still write it.
TEST(SharedDirectory, AnEarlierFileTheNextRunPutsBackKeepsItsOwnerAndMode) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    shared_tree t;
    const std::string d = t.directory("bulletins", 0755, bbs), base = d + "/BULL";
    earlier_files(base);
    for (const char* ext : {".BBS", ".CLR"}) {
        ASSERT_EQ(::chown((base + ext).c_str(), bbs, bbs), 0);
        ASSERT_EQ(::chmod((base + ext).c_str(), 0664), 0);
    }
    set_journal record;
    record.token = "k3f9x2ab";
    record.phase = set_phase::undoing;
    record.files = {{place_digest(base + ".BBS"), true}, {place_digest(base + ".CLR"), true}};
    const std::string lock = d + "/.BULL.BBS.talvor-lock";
    {
        const umask_while_alive umask(077);
        write_file(lock, format_journal(record));
    }
    ASSERT_EQ(::rename((base + ".BBS").c_str(), (d + "/.talvor-BULL.BBS.k3f9x2ab.old").c_str()), 0);

    const program_result r = t.talvor(root, base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(t.fresh(base));
    EXPECT_EQ(names_in(d), bulletins_only);
    for (const char* ext : {".BBS", ".CLR"}) {
        SCOPED_TRACE(ext);
        const struct stat st = status_of(base + ext);
        EXPECT_EQ(st.st_uid, bbs);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
    const program_result owners = t.talvor(bbs, base);
    EXPECT_EQ(owners.status, 0) << owners.err;
}

// No output may be the log, through any name: the run fails before anything is written,
// says which output is the log, and the directory is as it was, the log byte for byte.
TEST(SharedDirectory, NoOutputMayBeTheLog) {
    struct log_case {
        const char* what;
        const char* setup;  // shell commands in the directory
        const char* args;
        const char* log;      // as the reason names it
        const char* refused;  // the output that is the log
    };
    const log_case cases[] = {
        {"the JSON file named as the log in its directory", ":", "logs OUT --json logs/CALLERS.LOG",
         "logs/CALLERS.LOG", "logs/CALLERS.LOG"},
        {"the log copied to X.BBS and read from there", "cp logs/CALLERS.LOG X.BBS", "X.BBS X", "X.BBS", "X.BBS"},
        {"the JSON file a link to the log", "cp logs/CALLERS.LOG S.log && ln -s S.log s.json",
         "S.log OUT --json s.json", "S.log", "s.json"},
        {"the ANSI file a hard link of the log", "cp logs/CALLERS.LOG S.log && ln S.log OUT.CLR", "S.log OUT",
         "S.log", "OUT.CLR"},
        {"the web page the log by another path", ":", "logs OUT --html ./logs/../logs/CALLERS.LOG",
         "logs/CALLERS.LOG", "./logs/../logs/CALLERS.LOG"},
    };
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir d, scratch;
        fs::create_directory(d / "logs");
        write_file(d / "logs/CALLERS.LOG", plain_calls(3));
        ASSERT_EQ(shell(d, c.setup), 0);
        for (const char* name : {"OUT.BBS", "X.BBS"})
            if (!fs::exists(d / name)) write_file(d / name, earlier_plain_bulletin);
        for (const char* name : {"OUT.CLR", "X.CLR"})
            if (!fs::exists(d / name)) write_file(d / name, earlier_ansi_bulletin);
        const auto before = snapshot(d.str());
        const std::string out = scratch / "out", err = scratch / "err";
        EXPECT_EQ(shell(d, "\"$T\" " + std::string(c.args) + " </dev/null >" + out + " 2>" + err), 255);
        EXPECT_NE(read_file(out).find("Cannot open: \"" + upper(c.refused) + "\"\n"), std::string::npos)
            << read_file(out);
        EXPECT_NE(read_file(err).find("talvor: cannot write '" + std::string(c.refused) +
                                      "': the same file as the log '" + c.log + "'"),
                  std::string::npos)
            << read_file(err);
        EXPECT_EQ(snapshot(d.str()), before);
    }
}

// A lock file that is a hard link of another file (root's, or the user's own: protected
// hard links keep others from making one) is only unlinked: the other file keeps its
// bytes, owner and mode, whether the lock file would have held the record or not.
TEST(SharedDirectory, ALockFileThatIsAHardLinkIsOnlyUnlinked) {
    for (const char* name : {".BULL.BBS.talvor-lock", ".BULL.CLR.talvor-lock"}) {
        SCOPED_TRACE(name);
        shared_tree t;
        const std::string secrets = t.directory("secrets", 0700), shadow = secrets + "/shadow";
        write_file(shadow, "root:*:19000:0:99999:7:::\n");
        ASSERT_EQ(::chmod(shadow.c_str(), 0600), 0);
        const auto secrets_before = snapshot(secrets);
        const std::string d = t.directory("bulletins", 0755), base = d + "/BULL";
        earlier_files(base);
        fs::create_hard_link(shadow, d + "/" + name);

        const program_result r = t.talvor(::geteuid(), base);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(removed_note(d + "/" + name, "a file with more than one link")), std::string::npos)
            << r.err;
        EXPECT_EQ(snapshot(secrets), secrets_before);
        EXPECT_TRUE(t.fresh(base));
        EXPECT_EQ(names_in(d), bulletins_only);
    }
}

// A bulletin name that is a link is followed only when the link is the running user's or
// root's. Another user's link (planted in a sticky directory) fails the run before
// anything is made where it points: no file, no lock file, no temporary.
TEST(SharedDirectory, OnlyTheUsersOwnLinksAndRootsAreFollowed) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct link_case {
        const char* what;
        uid_t link_owner, runner;
        bool target_there;
        bool followed;
    };
    // The link points into a root-only directory when root runs, else into the runner's.
    const link_case cases[] = {
        {"another user's link, root running, to a root-only file", evil, root, true, false},
        {"another user's link, root running, to a name not yet in a root-only directory", evil, root, false, false},
        {"another user's link, a user running, to the user's own file", bbs, evil, true, false},
        {"root's link, root running", root, root, true, true},
        {"the user's own link", evil, evil, true, true},
        {"root's link, a user running", root, evil, true, true},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string shared = t.directory("shared", 01777), link = shared + "/BULL.BBS";
        const std::string target_dir = t.directory("target", c.runner == root ? 0700 : 0755, c.runner);
        const std::string target = target_dir + "/BULL.BBS";
        if (c.target_there) {
            write_file(target, "the target's own bytes\n");
            ASSERT_EQ(::chown(target.c_str(), c.runner, c.runner), 0);
        }
        ASSERT_EQ(t.shell_as(c.link_owner, "ln -s \"$1\" \"$2\"", {target, link}), 0);
        const auto target_before = snapshot(target_dir);

        const program_result r = t.talvor(c.runner, shared + "/BULL");
        const struct stat link_status = status_of(link);
        EXPECT_TRUE(S_ISLNK(link_status.st_mode));
        EXPECT_EQ(link_status.st_uid, c.link_owner);
        EXPECT_EQ(fs::read_symlink(link).string(), target);
        if (c.followed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(target), t.plain);
            EXPECT_EQ(read_file(shared + "/BULL.CLR"), t.ansi);
            EXPECT_EQ(names_in(target_dir), std::vector<std::string>{"BULL.BBS"});
            EXPECT_EQ(names_in(shared), bulletins_only);
        } else {
            EXPECT_EQ(r.status, 255) << r.err;
            EXPECT_NE(r.out.find("Cannot open: \"" + upper(link) + "\"\n"), std::string::npos) << r.out;
            EXPECT_NE(r.err.find("talvor: cannot open '" + link + "': a link that belongs to another user (uid " +
                                 std::to_string(c.link_owner) +
                                 "); only the user's own links and root's are followed"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(snapshot(target_dir), target_before);
            EXPECT_EQ(names_in(shared), std::vector<std::string>{"BULL.BBS"});
        }
    }
}

// What another user plants in a sticky directory under the names root's run uses does
// not hold the run up: a lock file with a lock held on it and a FIFO are removed (with a
// note), directories under the temporaries' earlier fixed names are names the run no
// longer uses.
TEST(SharedDirectory, WhatAnotherUserPlantsDoesNotHoldUpRoot) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    // Run by the other user with the plain file's lock file as $1 and the directory as $2.
    struct plant_case {
        const char* what;
        const char* script;
        bool held;        // a shared lock is held on the planted file meanwhile
        std::string why;  // the note's; "" when none is due
        std::vector<std::string> left;
    };
    const plant_case cases[] = {
        {"a lock file of another user's with a shared lock held on it", "umask 077 && : > \"$1\"", true,
         belongs_to(evil), bulletins_only},
        {"a FIFO as the lock file", "mkfifo \"$1\"", false, "not a regular file", bulletins_only},
        {"directories under the temporaries' earlier fixed names",
         "mkdir \"$2/.talvor-BULL.BBS.old\" \"$2/.talvor-BULL.CLR.new\"", false, "",
         {".talvor-BULL.BBS.old", ".talvor-BULL.CLR.new", "BULL.BBS", "BULL.CLR"}},
    };
    for (const plant_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", 01777), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
        ASSERT_EQ(t.shell_as(evil, c.script, {lock, d}), 0);
        std::optional<held_lock> holder;
        if (c.held) {
            holder.emplace(evil, lock, t.scratch);
            ASSERT_TRUE(holder->held()) << "the other user's lock was never taken";
        }
        const program_result r = t.talvor(root, base);
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.why.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(removed_note(lock, c.why)), std::string::npos) << r.err;
        }
        EXPECT_TRUE(t.fresh(base));
        EXPECT_EQ(names_in(d), c.left);
    }
}

// A user who is not root cannot remove what another user planted under the name of one
// of its lock files in a sticky directory: the run fails at once, naming that file and
// why, not as though another run were writing the files, and leaves nothing of its own.
TEST(SharedDirectory, AUserIsToldWhichPlantedLockFileStopsItsRun) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct plant_case {
        const char* what;
        const char* file;  // whose lock file is planted
        const char* script;  // run by the other user with that lock file as $1
        bool held;
        std::string why;
    };
    const plant_case cases[] = {
        {"a lock file of another user's with a shared lock held on it", "BULL.BBS", "umask 077 && : > \"$1\"", true,
         belongs_to(evil)},
        {"a FIFO as the lock file", "BULL.BBS", "mkfifo \"$1\"", false, "not a regular file"},
        {"a link as the lock file", "BULL.BBS", "ln -s nowhere \"$1\"", false, "not a regular file"},
        {"the ANSI file's lock file, after the plain file's is taken", "BULL.CLR", "umask 077 && : > \"$1\"", false,
         belongs_to(evil)},
    };
    for (const plant_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", 01777), lock_name = "." + std::string(c.file) + ".talvor-lock";
        ASSERT_EQ(t.shell_as(evil, c.script, {d + "/" + lock_name}), 0);
        std::optional<held_lock> holder;
        if (c.held) {
            holder.emplace(evil, d + "/" + lock_name, t.scratch);
            ASSERT_TRUE(holder->held()) << "the other user's lock was never taken";
        }
        const program_result r = t.talvor(bbs, d + "/BULL");
        EXPECT_EQ(r.status, 255) << r.err;
        EXPECT_NE(r.out.find("Cannot open: \"" + upper(d + "/" + c.file) + "\"\n"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("talvor: cannot lock '" + d + "/" + lock_name + "': " + c.why +
                             " that this user cannot remove (Operation not permitted)"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("another run"), std::string::npos) << r.err;
        EXPECT_EQ(names_in(d), std::vector<std::string>{lock_name});
    }
}

// A directory with a log and the JSON record a run writes from it to a file.
// JSON text with the time of its run blotted out, so that records of two runs compare.
std::string timeless_text(const std::string& text) {
    return std::regex_replace(text, std::regex("\"generated_at\": \"[^\"]*\""), "\"generated_at\": \"\"");
}

struct json_reference {
    temp_dir d;
    std::string record;

    json_reference() {
        fs::create_directory(d / "logs");
        write_file(d / "logs/CALLERS.LOG", plain_calls(3));
        EXPECT_EQ(shell(d, "\"$T\" logs REF --json ref.json </dev/null >/dev/null 2>&1"), 0);
        record = read_file(d / "ref.json");
        EXPECT_TRUE(nlohmann::json::accept(record)) << record;
    }
};

// A stream named for the JSON file (cron's log of the job, a descriptor the caller
// opened for appending) keeps what it holds: the record follows it.
TEST(SharedDirectory, AStreamForTheJsonFileKeepsWhatItHolds) {
    struct stream_case {
        const char* json;
        const char* redirections;  // stream.log is the stream
    };
    const stream_case cases[] = {
        {"/dev/stdout", ">>stream.log 2>err.txt"},
        {"/dev/stderr", ">out.txt 2>>stream.log"},
        {"/dev/fd/3", ">out.txt 2>err.txt 3>>stream.log"},
        {"/proc/self/fd/3", ">out.txt 2>err.txt 3>>stream.log"},
    };
    const std::string history = "Dec 25 03:00:01 the nightly job's earlier output\n";
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.json);
        json_reference ref;
        write_file(ref.d / "stream.log", history);
        EXPECT_EQ(shell(ref.d, "\"$T\" logs OUT --json " + std::string(c.json) + " </dev/null " + c.redirections), 0)
            << read_file(ref.d / "err.txt");
        EXPECT_EQ(timeless_text(read_file(ref.d / "stream.log")), timeless_text(history + ref.record));
        EXPECT_EQ(read_file(ref.d / "OUT.BBS"), read_file(ref.d / "REF.BBS"));
    }
}

TEST(SharedDirectory, AFifoForTheJsonFileIsWrittenToNotReplaced) {
    json_reference ref;
    ASSERT_EQ(::mkfifo((ref.d / "record.fifo").c_str(), 0644), 0);
    EXPECT_EQ(shell(ref.d, "{ timeout 10 cat record.fifo >got.json & } && \"$T\" logs OUT --json record.fifo "
                           "</dev/null >out.txt 2>err.txt; s=$?; wait; exit $s"),
              0)
        << read_file(ref.d / "err.txt");
    EXPECT_EQ(timeless_text(read_file(ref.d / "got.json")), timeless_text(ref.record));
    EXPECT_TRUE(S_ISFIFO(status_of(ref.d / "record.fifo").st_mode));
    EXPECT_EQ(read_file(ref.d / "OUT.BBS"), read_file(ref.d / "REF.BBS"));
}

// Two runs with different bases and one JSON file, started together round after round:
// they take turns at the shared file, both succeed, and the file is always one whole
// record, the one run's or the other's.
TEST(SharedDirectory, RunsSharingTheJsonFileTakeTurns) {
    temp_dir logs_a, logs_b, out, scratch;
    write_file(logs_a / "CALLERS.LOG", plain_calls(3));
    write_file(logs_b / "CALLERS.LOG", plain_calls(5));
    ASSERT_EQ(run_program({TALVOR_BINARY, logs_a.str(), scratch / "A", "--json", scratch / "a.json"}, scratch).status, 0);
    ASSERT_EQ(run_program({TALVOR_BINARY, logs_b.str(), scratch / "B", "--json", scratch / "b.json"}, scratch).status, 0);
    // A record without the time it was written: the same for every run on one log.
    auto timeless = [](const std::string& text) {
        nlohmann::json j = nlohmann::json::parse(text);
        j.erase("generated_at");
        return j.dump();
    };
    const std::string record_a = timeless(read_file(scratch / "a.json"));
    const std::string record_b = timeless(read_file(scratch / "b.json"));
    ASSERT_NE(record_a, record_b);
    const std::string shared = out / "shared.json";
    const std::vector<std::string> outputs{"A.BBS", "A.CLR", "B.BBS", "B.CLR", "shared.json"};
    for (int round = 1; round <= 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const program_run a = start_program({TALVOR_BINARY, logs_a.str(), out / "A", "--json", shared}, scratch);
        const program_run b = start_program({TALVOR_BINARY, logs_b.str(), out / "B", "--json", shared}, scratch);
        const program_result ra = finish_program(a), rb = finish_program(b);
        ASSERT_EQ(ra.status, 0) << ra.err;
        ASSERT_EQ(rb.status, 0) << rb.err;
        const std::string text = read_file(shared);
        ASSERT_TRUE(nlohmann::json::accept(text)) << text;
        ASSERT_TRUE(timeless(text) == record_a || timeless(text) == record_b) << text;
        ASSERT_EQ(names_in(out.str()), outputs);
    }
}

// A finished run leaves nothing beside its outputs, whether it succeeded or failed, and
// wherever it failed: no lock file, no temporary. A failed run leaves the earlier files.
TEST(SharedDirectory, AFinishedRunLeavesOnlyItsOutputs) {
    struct finish_case {
        const char* what;
        std::function<void(const std::string& d)> setup;
        std::function<std::vector<std::string>(const std::string& d)> more;
        std::string injection;  // under strace, when not empty
        int status;
        std::vector<std::string> left;
    };
    const auto nothing = [](const std::string&) {};
    const auto no_more = [](const std::string&) { return std::vector<std::string>{}; };
    const finish_case cases[] = {
        {"a run that succeeds, with a JSON file and a web page", nothing,
         [](const std::string& d) { return std::vector<std::string>{"--json", d + "/BULL.json", "--html", d + "/BULL.html"}; },
         "", 0, {"BULL.BBS", "BULL.CLR", "BULL.html", "BULL.json"}},
        {"the ANSI file a directory: nothing is written",
         [](const std::string& d) {
             fs::remove(d + "/BULL.CLR");
             fs::create_directory(d + "/BULL.CLR");
         },
         no_more, "", 255, bulletins_only},
        {"the JSON file in a directory that is not there", nothing,
         [](const std::string& d) { return std::vector<std::string>{"--json", d + "/none/BULL.json"}; }, "", 255,
         bulletins_only},
        {"the plain file's temporary failing to be stored", nothing, no_more, "inject=fsync:error=EIO:when=1", 255,
         bulletins_only},
        {"the plain file's rename failing", nothing, no_more, "inject=" + renames + ":error=EIO:when=1", 255,
         bulletins_only},
        {"the ANSI file's rename failing, after the plain file is placed", nothing, no_more,
         "inject=" + renames + ":error=EIO:when=2", 255, bulletins_only},
        {"every rename after the plain file's failing: the ANSI file, never replaced, has nothing to put back",
         nothing, no_more, "inject=" + renames + ":error=EIO:when=2+", 255, bulletins_only},
    };
    bool traced_skipped = false;
    for (const finish_case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.injection.empty() && !strace_installed()) {
            traced_skipped = true;
            continue;
        }
        shared_tree t;
        const std::string d = t.directory("bulletins", 0755), base = d + "/BULL";
        earlier_files(base);
        c.setup(d);
        const auto before = snapshot(d);
        const program_result r = c.injection.empty() ? t.talvor(::geteuid(), base, c.more(d))
                                                     : run_program(t.traced(c.injection, base, c.more(d)), t.scratch);
        if (!c.injection.empty()) {
            EXPECT_TRUE(trace_shows_injected(t.trace())) << "no call failed";
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(names_in(d), c.left);
        if (c.status == 0) {
            EXPECT_TRUE(t.fresh(base));
        } else {
            EXPECT_EQ(snapshot(d), before) << "a failed run changed its earlier files";
        }
    }
    if (traced_skipped) GTEST_SKIP() << "strace is not installed: the cases under it were not run";
}

// A directory on the way to an output that is a link is followed only when it is the
// user's own, root's, or the sole writer's of the directory it is in: another user's
// link in a shared directory fails root's run before anything is made where it points,
// whichever output it is on the way to.
TEST(SharedDirectory, ALinkOnTheWayIsFollowedOnlyWhenTrusted) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct way_case {
        const char* what;
        mode_t dir_mode;
        uid_t dir_owner, link_owner, runner;
        const char* option;  // the output through the link ("" for the base name)
        const char* leaf;    // the output's name below the link
        bool followed;
    };
    const way_case cases[] = {
        {"another user's link in a sticky directory, as the CSV directory", 01777, root, evil, root, "--csv", "", false},
        {"another user's link in a sticky directory, on the way to the report", 01777, root, evil, root, "--report",
         "r.html", false},
        {"another user's link in a directory all may write, on the way to the JSON file", 0777, root, evil, root,
         "--json", "s.json", false},
        {"another user's link in a sticky directory, on the way to the web page", 01777, root, evil, root, "--html",
         "p.html", false},
        {"another user's link on the way to the bulletins", 01777, root, evil, root, "", "STATS", false},
        {"root's link in a sticky directory", 01777, root, root, root, "--csv", "", true},
        {"the user's own link in a sticky directory", 01777, root, bbs, bbs, "--json", "s.json", true},
        {"the link of the directory's owner, its sole writer", 0755, bbs, bbs, root, "", "STATS", true},
    };
    for (const way_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", c.dir_mode, c.dir_owner);
        const std::string target = t.directory("target", c.runner == root ? 0700 : 0755, c.runner);
        write_file(target + "/callers.csv", "ROOTDATA\n");
        const auto target_before = snapshot(target);
        const std::string link = d + "/way";
        ASSERT_EQ(t.shell_as(c.link_owner, "ln -s \"$1\" \"$2\"", {target, link}), 0);
        ASSERT_EQ(status_of(link).st_uid, c.link_owner);  // the planted link is the owner's
        const std::string through = *c.leaf != '\0' ? link + "/" + c.leaf : link;
        std::vector<std::string> more;
        std::string base = d + "/BULL";
        if (*c.option != '\0')
            more = {c.option, through};
        else
            base = through;

        const program_result r = t.talvor(c.runner, base, more);
        if (c.followed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("on the way"), std::string::npos) << r.err;
            EXPECT_NE(snapshot(target), target_before);
        } else {
            EXPECT_EQ(r.status, 255) << r.err;
            EXPECT_NE(r.err.find("talvor: cannot open '" + link +
                                 "': a directory on the way that is a link of another user's (uid " +
                                 std::to_string(c.link_owner) +
                                 "); only links of the user's own, root's or the directory's sole writer's are "
                                 "followed"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(snapshot(target), target_before);
            EXPECT_TRUE(S_ISLNK(status_of(link).st_mode));
        }
    }
}

// Whether a process holds a lock on `path` now: an exclusive one cannot be had at once.
bool lock_held_now(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

// A second log, of five calls, and what a run writes from it.
struct other_log {
    std::string logs, plain, json;
    explicit other_log(const shared_tree& t) {
        logs = t.directory("logs5", 0755);
        write_file(logs + "/CALLERS.LOG", plain_calls(5));
        const program_result r =
            run_program({program(), logs, t.scratch / "FIVE", "--json", t.scratch / "five.json"}, t.scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        plain = read_file(t.scratch / "FIVE.BBS");
        json = timeless_text(read_file(t.scratch / "five.json"));
    }
};

// Runs of two users on one set take turns, whoever's lock file it is: a run that meets a
// lock another user's run holds waits for it (root does not remove it, a user does not
// fail for want of opening root's), and the set is the later run's, whole. The first run
// is slowed down at its first rename, with its lock held, while the second starts.
TEST(SharedDirectory, RunsOfTwoUsersOnOneSetTakeTurns) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    struct turn_case {
        const char* what;
        mode_t dir_mode;
        uid_t dir_owner, first, second;
    };
    const turn_case cases[] = {
        {"the board user's run first, root's while it places its files", 01777, root, bbs, root},
        {"root's run first, the board user's while it places its files", 0755, bbs, root, bbs},
    };
    for (const turn_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const other_log five(t);
        const std::string d = t.directory("shared", c.dir_mode, c.dir_owner), base = d + "/BULL";
        const std::string json = d + "/s.json", lock = d + "/.BULL.BBS.talvor-lock";
        if (c.dir_owner == bbs) {
            ASSERT_EQ(t.talvor(bbs, base, {"--json", json}).status, 0);
        }
        const std::vector<std::string> slowed =
            under_strace(t.trace(), {"-f", "-e", "inject=" + renames + ":delay_enter=3000000:when=1"},
                         as_user(c.first, {program(), t.logs, base, "--json", json}));
        const program_run first = start_program(slowed, t.scratch);
        bool held = false;
        for (int waited = 0; waited < 10000 && !(held = lock_held_now(lock)); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(held) << "the first run never held its lock";
        const program_result second =
            run_program(as_user(c.second, {program(), five.logs, base, "--json", json}), t.scratch);
        const program_result r = finish_program(first);
        EXPECT_TRUE(trace_shows_delayed(t.trace())) << "the first run was never slowed down";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.err.find("cannot"), std::string::npos) << second.err;
        EXPECT_EQ(read_file(base + ".BBS"), five.plain);
        EXPECT_EQ(timeless_text(read_file(json)), five.json);
        EXPECT_EQ(names_in(d), (std::vector<std::string>{"BULL.BBS", "BULL.CLR", "s.json"}));
    }
}

// A user's run that meets root's lock file held all along waits the usual time, then
// fails naming root's uid, with nothing of its own left; the control: root's run waits
// for the user's lock held all along, then removes it and writes the files.
TEST(SharedDirectory, ALockHeldAllAlongIsWaitedForThenNamed) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct held_case {
        const char* what;
        uid_t holder, runner;
        int status;
        std::string message;
    };
    const held_case cases[] = {
        {"root's lock, the board user running", root, bbs, 255,
         "a lock file of uid 0's that this user may not open (Permission denied); waited 5 seconds for the run of "
         "uid 0 that may hold it"},
        {"the board user's lock, root running", bbs, root, 0, belongs_to(bbs) + "; it was removed"},
    };
    for (const held_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", 0755, bbs), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
        ASSERT_EQ(t.shell_as(c.holder, "umask 077 && : > \"$1\"", {lock}), 0);
        const held_lock holder(c.holder, lock, t.scratch);
        ASSERT_TRUE(holder.held()) << "the lock was never taken";
        const auto started = std::chrono::steady_clock::now();
        const program_result r = t.talvor(c.runner, base);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5000));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_TRUE(t.fresh(base));
        } else {
            EXPECT_EQ(names_in(d), std::vector<std::string>{".BULL.BBS.talvor-lock"});
            EXPECT_EQ(status_of(lock).st_uid, c.holder);
        }
    }
}

// Root's run killed at its second rename leaves its record and the ANSI file's
// temporary. Whatever another user then plants under a temporary's name (its token is
// in plain sight) is not put in place by the next run's recovery: it is left, and said
// so, and the bulletins are root's. The control: with nothing planted, the recovery
// finishes the set without a word.
TEST(SharedDirectory, RecoveryPutsInPlaceOnlyTheTemporariesTheDeadRunMade) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    for (const bool plant : {true, false}) {
        SCOPED_TRACE(plant ? "a temporary planted" : "nothing planted");
        shared_tree t;
        const std::string d = t.directory("shared", 01777), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
        earlier_files(base);
        const program_result killed =
            run_program(t.traced("inject=" + renames + ":signal=SIGKILL:when=2", base), t.scratch);
        ASSERT_TRUE(trace_shows_killed(t.trace())) << "the run was never killed at a traced call";
        ASSERT_NE(killed.status, 0);
        const std::optional<set_journal> record = parse_journal(read_file(lock));
        ASSERT_TRUE(record) << read_file(lock);
        ASSERT_EQ(record->phase, set_phase::placing);
        const std::string planted = d + "/.talvor-BULL.BBS." + record->token + ".new";
        ASSERT_FALSE(fs::exists(planted));  // placed before the run was killed
        if (plant) {
            ASSERT_EQ(t.shell_as(evil, "printf 'PWNED\\r\\n' > \"$1\"", {planted}), 0);
            ASSERT_EQ(status_of(planted).st_uid, evil);
        }

        const program_result r = t.talvor(root, base);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(t.fresh(base));
        for (const char* ext : {".BBS", ".CLR"}) EXPECT_EQ(status_of(base + ext).st_uid, root) << ext;
        if (plant) {
            EXPECT_NE(r.err.find("talvor: cannot recover '" + planted +
                                 "': not the temporary the unfinished run made (uid " + std::to_string(evil) +
                                 "'s); it was left"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(read_file(planted), "PWNED\r\n");
            EXPECT_EQ(names_in(d), (std::vector<std::string>{".talvor-BULL.BBS." + record->token + ".new",
                                                             "BULL.BBS", "BULL.CLR"}));
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(names_in(d), bulletins_only);
        }
    }
}

// A FIFO named for an extra file is a stream only when it is the user's own or root's:
// another user's (planted in a shared directory, or put in place of an earlier report)
// is not written to and holds nothing up, and a FIFO no process reads fails the run
// after the usual wait instead of hanging it. The control: the user's own FIFO with a
// reader gets the record.
TEST(SharedDirectory, AFifoIsAStreamOnlyWhenItIsTheUsersOwnOrRoots) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct fifo_case {
        const char* what;
        mode_t dir_mode;
        uid_t fifo_owner, runner;
        const char* option;
        bool reader;
        int status;
        std::string message;  // on standard error
    };
    const std::string others = "a FIFO that belongs to another user (uid " + std::to_string(evil) +
                               "); only the user's own FIFOs and root's are written to";
    const fifo_case cases[] = {
        {"another user's FIFO in a sticky directory as the JSON file", 01777, evil, root, "--json", true, 255, others},
        {"another user's FIFO in a directory all may write as the report", 0777, evil, root, "--report", true, 255,
         others},
        {"another user's FIFO as the web page, no reader", 01777, evil, root, "--html", false, 255, others},
        {"root's own FIFO that no process reads", 01777, root, root, "--json", false, 255,
         "a FIFO that no process read for 5 seconds"},
        {"the user's own FIFO with a reader", 01777, bbs, bbs, "--json", true, 0, ""},
    };
    for (const fifo_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", c.dir_mode), fifo = d + "/new.out", got = d + "/got";
        ASSERT_EQ(t.shell_as(c.fifo_owner, "mkfifo -m622 \"$1\"", {fifo}), 0);
        ASSERT_EQ(status_of(fifo).st_uid, c.fifo_owner);
        std::optional<program_run> reader;
        if (c.reader)
            reader = start_program(as_user(c.fifo_owner, {"sh", "-c", "timeout 20 cat \"$1\" > \"$2\"", "sh", fifo, got}),
                                   t.scratch);
        const auto started = std::chrono::steady_clock::now();
        const program_result r = run_program(
            as_user(c.runner, {"timeout", "60", program(), t.logs, d + "/BULL", c.option, fifo}), t.scratch);
        const auto took = std::chrono::steady_clock::now() - started;
        if (reader) {
            if (c.status != 0) ::kill(reader->pid, SIGTERM);
            finish_program(*reader);
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
        if (c.status == 0) {
            EXPECT_TRUE(nlohmann::json::accept(read_file(got))) << read_file(got);
            EXPECT_TRUE(t.fresh(d + "/BULL"));
        } else {
            EXPECT_NE(r.err.find("talvor: cannot open '" + fifo + "': " + c.message), std::string::npos) << r.err;
            if (c.reader) {
                EXPECT_EQ(read_file(got), "");  // the reader got nothing of root's
            }
            if (c.message == others) {
                EXPECT_LT(took, std::chrono::seconds(5));
            } else {
                EXPECT_GE(took, std::chrono::seconds(5));
            }
        }
    }
}

// A directory another user makes under the name of one of root's lock files never stops
// root's runs: an empty one is removed, one with something in it moved aside under a
// name of the run's own, each with a note, and the next run goes without a word. A user
// who may not remove it is told so.
TEST(SharedDirectory, ADirectoryAtALockNameDoesNotStopRootForGood) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    struct obstacle_case {
        const char* what;
        const char* lock;    // below the shared directory
        const char* script;  // the other user's, with the lock name as $1
        uid_t runner;
        int status;
        std::string message;
        bool aside;
    };
    const obstacle_case cases[] = {
        {"an empty directory at the ANSI file's lock", ".BULL.CLR.talvor-lock", "mkdir \"$1\"", root, 0,
         "a directory; it was removed", false},
        {"a directory holding a file at the plain file's lock", ".BULL.BBS.talvor-lock",
         "mkdir \"$1\" && : > \"$1/x\"", root, 0, "a directory; it was moved aside as ", true},
        {"an empty directory at a lock in the shared CSV directory", "csv/.callers.csv.talvor-lock", "mkdir \"$1\"",
         root, 0, "a directory; it was removed", false},
        {"an empty directory, the board user running", ".BULL.CLR.talvor-lock", "mkdir \"$1\"", bbs, 255,
         "a directory that this user cannot remove (Operation not permitted)", false},
    };
    for (const obstacle_case& c : cases) {
        SCOPED_TRACE(c.what);
        shared_tree t;
        const std::string d = t.directory("shared", 01777), lock = d + "/" + c.lock;
        ASSERT_EQ(::mkdir((d + "/csv").c_str(), 01777), 0);
        ASSERT_EQ(::chmod((d + "/csv").c_str(), 01777), 0);
        ASSERT_EQ(t.shell_as(evil, c.script, {lock}), 0);
        ASSERT_EQ(status_of(lock).st_uid, evil);
        const std::vector<std::string> more{"--csv", d + "/csv"};

        const program_result r = t.talvor(c.runner, d + "/BULL", more);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string prefix = c.status == 0 ? "talvor: cannot trust '" : "talvor: cannot lock '";
        EXPECT_NE(r.err.find(prefix + lock + "': " + c.message), std::string::npos) << r.err;
        if (c.status != 0) {
            EXPECT_TRUE(fs::is_directory(lock));
            continue;
        }
        EXPECT_TRUE(t.fresh(d + "/BULL"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        std::vector<std::string> aside;
        for (const std::string& name : names_in(fs::path(lock).parent_path().string()))
            if (name.rfind(fs::path(lock).filename().string() + ".", 0) == 0) aside.push_back(name);
        EXPECT_EQ(aside.size(), c.aside ? 1u : 0u);
        if (c.aside && aside.size() == 1) {
            const std::string moved = fs::path(lock).parent_path().string() + "/" + aside[0];
            EXPECT_NE(r.err.find(c.message + "'" + moved + "'"), std::string::npos) << r.err;
            EXPECT_EQ(status_of(moved).st_uid, evil);
            EXPECT_TRUE(fs::exists(moved + "/x"));
        }
        const program_result next = t.talvor(c.runner, d + "/BULL", more);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.err, "");
    }
}

// The record that the set is being put in place is on the disk before the first file is:
// written to the first lock file, then flushed, then the renames. (Without the flush, a
// crash could leave files placed and a record that says they were still being written,
// which the next run would act on by removing the rest.)
TEST(SharedDirectory, TheRecordIsOnTheDiskBeforeTheFirstRename) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    shared_tree t;
    const std::string d = t.directory("bulletins", 0755), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
    earlier_files(base);
    const program_result r =
        run_program(under_strace(t.trace(),
                                 {"-f", "-y", "-s", "256", "-e", "trace=pwrite64,write,fsync,fdatasync," + renames},
                                 {program(), t.logs, base}),
                    t.scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    {
        std::istringstream in(read_file(t.trace()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    const auto first = [&](std::size_t from, const std::function<bool(const std::string&)>& match) {
        for (std::size_t k = from; k < lines.size(); ++k)
            if (match(lines[k])) return k;
        return lines.size();
    };
    const auto on_lock = [&](const std::string& line) { return line.find("<" + lock + ">") != std::string::npos; };
    const std::size_t recorded = first(0, [&](const std::string& l) {
        return on_lock(l) && l.find("pwrite64(") != std::string::npos && l.find("phase placing") != std::string::npos;
    });
    ASSERT_LT(recorded, lines.size()) << "the record of the placing was never written";
    const std::size_t flushed = first(recorded, [&](const std::string& l) {
        return on_lock(l) && (l.find("fsync(") != std::string::npos || l.find("fdatasync(") != std::string::npos);
    });
    const std::size_t renamed = first(0, [&](const std::string& l) { return l.find("rename") != std::string::npos; });
    ASSERT_LT(renamed, lines.size()) << "nothing was renamed";
    EXPECT_LT(recorded, renamed);
    EXPECT_LT(flushed, renamed) << "the record was not flushed before the first rename";
    EXPECT_TRUE(t.fresh(base));
}

// The log's identity, which tells an output that is the log, cannot be had (its fstat
// made to fail): the run writes nothing and says why, rather than let an output replace
// the log. The call that fails is found from a run under strace first. The control: the
// same run without the failure is refused as the log.
TEST(SharedDirectory, WithoutTheLogsIdentityNothingIsWritten) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    for (const bool fail_it : {true, false}) {
        SCOPED_TRACE(fail_it ? "the log's fstat failing" : "the control");
        temp_dir d, scratch;
        fs::create_directory(d / "logs");
        write_file(d / "logs/CALLERS.LOG", plain_calls(3));
        const std::string log = fs::canonical(d / "logs/CALLERS.LOG").string();
        const std::vector<std::string> args{program(), "logs", "OUT", "--threads", "1", "--json", "logs/CALLERS.LOG"};
        const std::string trace = scratch / "trace.txt";
        // The last look at the open log before it is closed is the one that takes its identity.
        const std::vector<std::string> dry =
            under_strace(trace, {"-y", "-e", "trace=fstat,newfstatat,statx,close"}, args);
        ASSERT_EQ(shell(d, "cd " + d.str() + " && exec " + [&] {
                      std::string line;
                      for (const std::string& a : dry) line += "'" + a + "' ";
                      return line + "</dev/null >/dev/null 2>&1";
                  }()),
                  255);
        std::string call;
        int nth = 0;
        {
            std::map<std::string, int> counts;
            std::istringstream in(read_file(trace));
            for (std::string line; std::getline(in, line);) {
                const std::string name = line.substr(0, line.find('('));
                if (name == "close") {
                    if (line.find("<" + log + ">") != std::string::npos) break;
                    continue;
                }
                ++counts[name];
                if (line.find("(3<" + log + ">") != std::string::npos || line.find("<" + log + ">, \"\"") != std::string::npos) {
                    call = name;
                    nth = counts[name];
                }
            }
        }
        ASSERT_NE(nth, 0) << "no look at the open log was found";
        const auto before = snapshot(d.str());
        const std::vector<std::string> run =
            fail_it ? under_strace(trace, {"-y", "-e", "inject=" + call + ":error=EIO:when=" + std::to_string(nth)},
                                   args)
                    : args;
        std::string line = "cd " + d.str() + " && exec ";
        for (const std::string& a : run) line += "'" + a + "' ";
        const std::string out = scratch / "out", err = scratch / "err";
        EXPECT_EQ(shell(d, line + "</dev/null >" + out + " 2>" + err), 255);
        EXPECT_EQ(snapshot(d.str()), before);  // the log byte for byte, nothing made
        if (fail_it) {
            EXPECT_TRUE(trace_shows_injected(trace)) << "no call failed";
            EXPECT_NE(read_file(out).find("Cannot read: \"LOGS/CALLERS.LOG\"\n"), std::string::npos) << read_file(out);
            EXPECT_NE(read_file(err).find("talvor: cannot read 'logs/CALLERS.LOG': Input/output error; no output "
                                          "could be told from the log: none is written"),
                      std::string::npos)
                << read_file(err);
        } else {
            EXPECT_NE(read_file(err).find("the same file as the log 'logs/CALLERS.LOG'"), std::string::npos)
                << read_file(err);
        }
    }
}

// A character device as the log (which never ends: /dev/zero behind a link named like a
// compressed log) is refused at once with the reason; a pipe, a FIFO and - are streams
// the user asked for, and are read.
TEST(SharedDirectory, ACharacterDeviceIsNoLog) {
    struct log_case {
        const char* what;
        const char* line;  // in a directory with the log in logs/, $T the program
        int status;
        const char* named;  // the log as the messages name it
    };
    const log_case cases[] = {
        {"a link to /dev/zero named like a compressed log", "ln -s /dev/zero z.gz && timeout 20 \"$T\" z.gz OUT", 255,
         "z.gz"},
        {"/dev/zero itself", "timeout 20 \"$T\" /dev/zero OUT", 255, "/dev/zero"},
        {"a log directory whose CALLERS.LOG is /dev/zero",
         "mkdir z && ln -s /dev/zero z/CALLERS.LOG && timeout 20 \"$T\" z OUT", 255, "z/CALLERS.LOG"},
        {"the log through a pipe on standard input", "cat logs/CALLERS.LOG | timeout 20 \"$T\" - OUT", 0, ""},
        {"the log through a FIFO", "mkfifo f && { cat logs/CALLERS.LOG >f & } && timeout 20 \"$T\" f OUT", 0, ""},
    };
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.what);
        json_reference ref;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(shell(ref.d, std::string(c.line) + " >out.txt 2>err.txt"), c.status) << read_file(ref.d / "err.txt");
        if (c.status == 0) {
            EXPECT_EQ(read_file(ref.d / "OUT.BBS"), read_file(ref.d / "REF.BBS"));
            continue;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_NE(read_file(ref.d / "out.txt").find("Cannot open: \"" + upper(c.named) + "\"\n"), std::string::npos)
            << read_file(ref.d / "out.txt");
        EXPECT_NE(read_file(ref.d / "err.txt")
                      .find("talvor: cannot open '" + std::string(c.named) +
                            "': a character device, which never ends (a log is a file, a pipe, a FIFO or -)"),
                  std::string::npos)
            << read_file(ref.d / "err.txt");
        EXPECT_FALSE(fs::exists(ref.d / "OUT.BBS"));
    }
}

// Names from the log that a spreadsheet would run as formulas go into the CSV tables
// with a leading ' (text, not a formula); the JSON record keeps them as they are, and a
// name that begins otherwise is written as before.
TEST(SharedDirectory, ACsvFieldThatWouldBeAFormulaIsWrittenAsText) {
    temp_dir d, scratch;
    fs::create_directories(d / "logs");
    fs::create_directories(d / "csv");
    const auto call = [](const std::string& name, int minute, const std::string& more) {
        return "CALLER #1\r\n" + name + " called at 18:" + std::to_string(10 + minute) +
               ":11 on 11-02-93\r\nat 2400 baud using Node 1\r\n" + more;
    };
    write_file(d / "logs/CALLERS.LOG",
               call("=cmd|' /C calc'!A0", 0, "Downloaded +HYPERLINK(\"http://x\")\r\nDownloaded PLAIN.ZIP\r\n") +
                   call("@SUM(1+1)", 1, "Uploaded -2+3\r\n") + call("John Doe", 2, ""));
    const program_result r = run_program(
        {TALVOR_BINARY, d / "logs", d / "OUT", "--csv", d / "csv", "--json", d / "o.json"}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "csv/callers.csv"),
              "period_start,period_end,name,calls,days,first_call,last_call,minutes,node_1,node_2,node_3,node_4,"
              "node_5,node_6,node_7,node_8,no_node\r\n"
              "1993-11-02,1993-11-02,\"'=cmd|' /C calc'!A0\",1,1,1993-11-02T18:10:11,1993-11-02T18:10:11,0,1,0,0,0,0,0,0,0,0\r\n"
              "1993-11-02,1993-11-02,\"'@SUM(1+1)\",1,1,1993-11-02T18:11:11,1993-11-02T18:11:11,0,1,0,0,0,0,0,0,0,0\r\n"
              "1993-11-02,1993-11-02,\"John Doe\",1,1,1993-11-02T18:12:11,1993-11-02T18:12:11,0,1,0,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(read_file(d / "csv/files.csv"),
              "period_start,period_end,name,downloads,uploads\r\n"
              "1993-11-02,1993-11-02,\"'+HYPERLINK(\"\"http://x\"\")\",1,0\r\n"
              "1993-11-02,1993-11-02,\"PLAIN.ZIP\",1,0\r\n"
              "1993-11-02,1993-11-02,\"'-2+3\",0,1\r\n");
    const nlohmann::json record = nlohmann::json::parse(read_file(d / "o.json"));
    EXPECT_EQ(record["report"]["callers"]["top"][0]["name"], "=cmd|' /C calc'!A0");
    EXPECT_EQ(record["report"]["files"]["top_downloads"][0]["name"], "+HYPERLINK(\"http://x\")");
    EXPECT_EQ(record["report"]["files"]["top_uploads"][0]["name"], "-2+3");
}

// The message on standard output keeps its form (upper case, double quotes) when it is
// not a terminal, but a byte in the name that a terminal would obey is shown as an
// escape, as on standard error: piped on to a terminal, it sets no title and clears
// nothing. Shown characters are written as they are.
TEST(SharedDirectory, TheStdoutMessageShowsControlBytesEscaped) {
    struct name_case {
        std::string name, shown;
    };
    const name_case cases[] = {
        {"x\x1b]0;PWNED\a\x1b[2J", "X\\033]0;PWNED\\a\\033[2J"},
        {"c\xc2\x9b" "2J", "C\\302\\2332J"},  // a C1 control, which some terminals obey
        {"caf\xc3\xa9", "CAF\xc3\xa9"},
        {"nosuch", "NOSUCH"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.shown);
        temp_dir scratch;
        const program_result r = run_program({TALVOR_BINARY, c.name, scratch / "OUT"}, scratch);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "Cannot open: \"" + c.shown + "/CALLERS.LOG\"\n");
        EXPECT_EQ(r.out.find_first_of("\x1b\a"), std::string::npos);
    }
}

// A recovery that fails keeps the dead run's record: run after failing run, it stays with
// what it names, and the first run whose recovery goes through finishes the set and
// leaves only the outputs, nothing orphaned.
TEST(SharedDirectory, ARecoveryThatFailsKeepsItsRecord) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    shared_tree t;
    const std::string d = t.directory("bulletins", 0755), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
    earlier_files(base);
    const program_result killed = run_program(t.traced("inject=" + renames + ":signal=SIGKILL:when=2", base), t.scratch);
    ASSERT_TRUE(trace_shows_killed(t.trace())) << "the run was never killed at a traced call";
    ASSERT_NE(killed.status, 0);
    const std::string record = read_file(lock);
    const std::optional<set_journal> dead = parse_journal(record);
    ASSERT_TRUE(dead) << record;
    ASSERT_EQ(dead->phase, set_phase::placing);
    const std::string left = d + "/.talvor-BULL.CLR." + dead->token + ".new";
    ASSERT_TRUE(fs::exists(left));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("failing run " + std::to_string(round));
        // The recovery's rename of the ANSI file's temporary fails.
        const program_result r =
            run_program(t.traced("inject=" + renames + ":error=EACCES:when=1", base), t.scratch);
        EXPECT_TRUE(trace_shows_injected(t.trace())) << "no call failed";
        EXPECT_EQ(r.status, 255) << r.err;
        EXPECT_NE(r.err.find("talvor: cannot recover '" + base + ".CLR': Permission denied"), std::string::npos)
            << r.err;
        EXPECT_EQ(read_file(lock), record);
        EXPECT_TRUE(fs::exists(left));
    }
    const program_result r = t.talvor(::geteuid(), base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(t.fresh(base));
    EXPECT_EQ(names_in(d), bulletins_only);
}

// The record a board user's killed run leaves is that user's to finish: root's run does
// not act on it nor remove it, says what is left, and writes its own files; the user's
// next run finishes the record and leaves only the outputs.
TEST(SharedDirectory, AnotherUsersRecordIsLeftForItsOwnersNextRun) {
    if (!running_as_root()) GTEST_SKIP() << needs_root;
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    shared_tree t;
    const std::string d = t.directory("shared", 01777), base = d + "/BULL", lock = d + "/.BULL.BBS.talvor-lock";
    ASSERT_EQ(t.talvor(bbs, base).status, 0);
    const std::vector<std::string> killed_run =
        under_strace(t.trace(), {"-f", "-e", "inject=" + renames + ":signal=SIGKILL:when=2"},
                     as_user(bbs, {program(), t.logs, base}));
    run_program(killed_run, t.scratch);
    ASSERT_TRUE(trace_shows_killed(t.trace())) << "the run was never killed at a traced call";
    const std::string record = read_file(lock);
    const std::optional<set_journal> dead = parse_journal(record);
    ASSERT_TRUE(dead) << record;
    ASSERT_EQ(status_of(lock).st_uid, bbs);
    const std::string left = d + "/.talvor-BULL.CLR." + dead->token + ".new";
    ASSERT_TRUE(fs::exists(left));

    const program_result r = t.talvor(root, base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(t.fresh(base));
    EXPECT_NE(r.err.find("talvor: cannot finish '" + lock + "': it holds the record of an unfinished run of uid " +
                         std::to_string(bbs) + "'s, which this run does not act on: it is left for that user's "
                         "next run, with its temporaries .talvor-*." + dead->token + ".*"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(lock), record);
    EXPECT_TRUE(fs::exists(left));

    const program_result owners = t.talvor(bbs, base);
    EXPECT_EQ(owners.status, 0) << owners.err;
    EXPECT_EQ(owners.err, "");
    EXPECT_TRUE(t.fresh(base));
    EXPECT_EQ(names_in(d), bulletins_only);
}

}  // namespace
}  // namespace talvor
