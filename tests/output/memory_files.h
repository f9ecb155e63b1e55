// A file system in memory for the output set's steps: directories are small numbers,
// entries are names in them. Any step can be made to fail with an error, or to be the
// last the process makes (it dies there: every later step fails and changes nothing,
// as if the process were gone), after which the model is revived for the next run.
#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system/file_ops.h"

namespace talvor::testing {

// The model keeps two maps onto shared nodes: `entries` finds a node by directory and name, `fds_`
// by descriptor. Two names of one node are hard links, and a descriptor still reaches its node
// after the name is removed or replaced. The file operations go through `step()`, which counts
// them and decides whether one fails; the helpers for tests (`put`, `at`, `text_at`, `names`) take
// no step. A test plants entries, sets `fail_at` or `die_at`, lets a run work, and calls `revive`
// before the next run if that one died.
class memory_files final : public file_ops {
public:
    struct node {
        file_info::type kind = file_info::type::regular;
        std::string text;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0644;
        // Kept by hand as names come and go, so a test that adds a second name straight into
        // `entries` must raise it too.
        std::uint64_t links = 0;
        std::uint64_t inode = 0;
        // The descriptor that holds the lock, or -1 when it is free.
        int locked_by = -1;
    };

    uid_t uid = 1000;
    // Fails one step only: with 3, steps 1 and 2 work, the third fails, and the fourth works
    // again.
    int fail_at = 0;   // the step that fails with `fail_error` (0: none)
    int fail_error = EIO;
    int die_at = 0;    // the step at which the process dies (0: never)
    // Stands still once dead. After a run, a count below `fail_at` shows that the run ended before
    // the failure came.
    int steps = 0;     // steps taken so far
    bool dead = false;
    std::map<std::pair<int, std::string>, std::shared_ptr<node>> entries;

    // An entry made by the test.
    std::shared_ptr<node> put(int dir, const std::string& name, const std::string& text,
                              file_info::type kind = file_info::type::regular) {
        auto n = std::make_shared<node>();
        n->kind = kind;
        n->text = text;
        n->owner = uid;
        n->inode = ++inodes_;
        n->links = 1;
        // The node that loses this name may live on through another name or an open descriptor, so
        // its count must drop. For a new name the lookup inserts an empty entry, which the next
        // line fills.
        if (auto old = entries[{dir, name}]) --old->links;
        entries[{dir, name}] = n;
        return n;
    }
    // The pointer is borrowed: it holds only while a name or a descriptor keeps the node.
    const node* at(int dir, const std::string& name) const {
        auto it = entries.find({dir, name});
        return it == entries.end() ? nullptr : it->second.get();
    }
    std::string text_at(int dir, const std::string& name) const {
        const node* n = at(dir, name);
        return n == nullptr ? "<none>" : n->text;
    }
    // The names in `dir`, in order.
    std::vector<std::string> names(int dir) const {
        std::vector<std::string> found;
        // The map sorts by directory, then name, so the result is sorted and can be compared with
        // a literal list.
        for (const auto& [key, n] : entries)
            if (key.first == dir) found.push_back(key.second);
        return found;
    }
    // The next run: open descriptors and their locks gone with the dead process.
    void revive() {
        dead = false;
        // Both faults are cleared with the count, so the next run goes undisturbed unless a test
        // sets them again. Entries and the clock stay as the dead run left them.
        fail_at = die_at = steps = 0;
        for (auto& [fd, n] : fds_)
            if (n->locked_by == fd) n->locked_by = -1;
        fds_.clear();
    }

    int inspect(int dir, const std::string& name, file_info& info) override {
        if (int e = step()) return e;
        const node* n = at(dir, name);
        // A missing name is no error: the caller gets 0 and a default `file_info`.
        info = n == nullptr ? file_info{} : info_of(*n);
        return 0;
    }
    int inspect_open(int fd, file_info& info) override {
        if (int e = step()) return e;
        auto it = fds_.find(fd);
        if (it == fds_.end()) return EBADF;
        info = info_of(*it->second);
        return 0;
    }
    int create(int dir, const std::string& name, mode_t mode, int& fd) override {
        fd = -1;
        if (int e = step()) return e;
        if (at(dir, name) != nullptr) return EEXIST;
        auto n = put(dir, name, "");
        n->mode = mode;
        fd = open_node(n);
        return 0;
    }
    int open_existing(int dir, const std::string& name, int& fd) override {
        fd = -1;
        if (int e = step()) return e;
        auto it = entries.find({dir, name});
        if (it == entries.end()) return ENOENT;
        if (it->second->kind == file_info::type::link) return ELOOP;
        if (it->second->kind == file_info::type::directory) return EISDIR;
        fd = open_node(it->second);
        return 0;
    }
    int open_reading(int dir, const std::string& name, int& fd) override {
        auto it = entries.find({dir, name});
        // Only the read bits of group and others are looked at, and user 0 passes regardless.
        if (it != entries.end() && uid != 0 && it->second->owner != uid && (it->second->mode & 044) == 0) {
            fd = -1;
            return step() != 0 ? EIO : EACCES;
        }
        return open_existing(dir, name, fd);
    }
    int may_write(int, const std::string&) override { return step(); }
    int lock(int fd) override {
        if (int e = step()) return e;
        node& n = *fds_.at(fd);
        // The lock belongs to a descriptor, not a process, so two sets sharing one model shut each
        // other out, while locking again through the same descriptor succeeds.
        if (n.locked_by >= 0 && n.locked_by != fd) return EWOULDBLOCK;
        n.locked_by = fd;
        return 0;
    }
    int lock_held(int dir, const std::string& name, bool& held) override {
        held = false;
        if (int e = step()) return e;
        const node* n = at(dir, name);
        if (n == nullptr) return ENOENT;
        if (n->kind == file_info::type::link) return ELOOP;
        if (uid != 0 && n->owner != uid && (n->mode & 044) == 0) return EACCES;
        held = n->locked_by >= 0;
        return 0;
    }
    int read_all(int fd, std::string& text) override {
        if (int e = step()) return e;
        text = fds_.at(fd)->text;
        return 0;
    }
    int write_all(int fd, std::string_view text) override {
        if (int e = step()) return e;
        fds_.at(fd)->text = std::string(text);
        return 0;
    }
    int sync(int) override { return step(); }
    int close(int fd) override {
        auto it = fds_.find(fd);
        // Released before the step is counted, so a close that reports the injected failure has
        // still given up its descriptor and lock.
        if (it != fds_.end() && !dead) {  // a dead process's descriptors go only when it is revived
            if (it->second->locked_by == fd) it->second->locked_by = -1;
            fds_.erase(it);
        }
        return step();
    }
    int give(int fd, uid_t owner, gid_t group) override {
        if (int e = step()) return e;
        // Only user 0 may give a file to someone else; the group is not checked.
        if (uid != 0 && owner != uid) return EPERM;
        fds_.at(fd)->owner = owner;
        fds_.at(fd)->group = group;
        return 0;
    }
    int set_mode(int fd, mode_t mode) override {
        if (int e = step()) return e;
        fds_.at(fd)->mode = mode;
        return 0;
    }
    int link(int dir, const std::string& from, const std::string& to) override {
        if (int e = step()) return e;
        auto it = entries.find({dir, from});
        if (it == entries.end()) return ENOENT;
        if (at(dir, to) != nullptr) return EEXIST;
        ++it->second->links;
        entries[{dir, to}] = it->second;
        return 0;
    }
    int rename(int dir, const std::string& from, const std::string& to) override {
        if (int e = step()) return e;
        auto it = entries.find({dir, from});
        if (it == entries.end()) return ENOENT;
        auto n = it->second;
        // Looked up only after `from` is known to exist, since this inserts an empty entry for a
        // new name, which a failed rename must not leave behind.
        auto& target = entries[{dir, to}];
        // Also covers a rename onto the same name, where the erase below would otherwise lose the
        // file.
        if (target == n) return 0;  // two links of one file: nothing happens
        if (target) --target->links;
        target = n;
        entries.erase({dir, from});
        return 0;
    }
    int remove(int dir, const std::string& name) override {
        if (int e = step()) return e;
        auto it = entries.find({dir, name});
        if (it == entries.end()) return ENOENT;
        if (it->second->kind == file_info::type::directory) return EISDIR;
        --it->second->links;
        entries.erase(it);
        return 0;
    }
    int remove_directory(int dir, const std::string& name) override {
        if (int e = step()) return e;
        auto it = entries.find({dir, name});
        if (it == entries.end()) return ENOENT;
        if (it->second->kind != file_info::type::directory) return ENOTDIR;
        if (uid != 0 && it->second->owner != uid) return EPERM;  // another's, in a sticky directory
        if (!it->second->text.empty()) return ENOTEMPTY;  // a directory's text stands for what it holds
        entries.erase(it);
        return 0;
    }
    uid_t user() override { return uid; }
    mode_t new_file_mode() override { return 0644; }
    std::string token() override {
        // Padded on the right to eight characters: the first token is "run10000".
        std::string t = "run" + std::to_string(++tokens_);
        return t + std::string(8 - t.size(), '0');
    }
    std::int64_t now_ms() override { return clock_; }
    // Moves the clock without sleeping, so a test of a wait of several seconds ends at once.
    void pause_ms(int ms) override { clock_ += ms; }

private:
    // Called before an operation changes anything, so that a failure leaves the model as it was;
    // `close` is the exception. With `die_at` 3, the third step and all later ones give EIO and
    // the count stays at 3. The count is at least 1 when compared, so a setting of 0 never
    // matches, and death wins if both settings name one step.
    int step() {
        if (dead) return EIO;
        ++steps;
        if (steps == die_at) {
            dead = true;
            return EIO;
        }
        return steps == fail_at ? fail_error : 0;
    }
    int open_node(const std::shared_ptr<node>& n) {
        // Numbers start at 101 and are not reused, even after `revive`, so a descriptor left from
        // a dead run cannot reach a newer file.
        fds_[++last_fd_] = n;
        return last_fd_;
    }
    static file_info info_of(const node& n) {
        file_info info;
        info.kind = n.kind;
        info.owner = n.owner;
        info.group = n.group;
        info.mode = n.mode;
        info.links = n.links;
        // One device for all directories, so the inode alone tells files apart; two links of one
        // node show the same inode.
        info.device = 1;
        info.inode = n.inode;
        info.size = n.text.size();
        return info;
    }

    std::map<int, std::shared_ptr<node>> fds_;
    int last_fd_ = 100;
    std::uint64_t inodes_ = 0;
    int tokens_ = 0;
    std::int64_t clock_ = 0;
};

}  // namespace talvor::testing
