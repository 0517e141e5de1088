// The outputs of a run. What each output names is found first, through
// descriptors of folders rather than path strings, so that any name the
// system takes works in a folder of any depth. Then the regular files are
// staged in their folders and written; then the others (standard output,
// devices, FIFOs) are opened, written and closed one after another, in
// order, so that one reader can take them in turn; the staged files are
// renamed into place last. A failure, or a signal that ends gamec, removes
// the staged files, so that no regular file changes.

#include "outputs.h"

#include "diagnostics.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

bool closedAtStart[3];

// A regular file by its device and inode, or a file not made yet by its
// folder's device and inode and its name; outputs that are neither (a
// device, a pipe, a terminal) have no identity and clash with nothing.
struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool operator==(const Identity& other) const
    {
        return known && other.known && device == other.device && inode == other.inode
               && name == other.name;
    }
};

Identity identityOf(const struct stat& status, const std::string& name = "")
{
    return {true, status.st_dev, status.st_ino, name};
}

enum class Way {
    STANDARD_OUTPUT,
    STAGED,    // a regular file, new or written over
    IN_PLACE,  // a device, a FIFO, or a file open in gamec reached through /proc
};

struct Target {
    Way way = Way::STANDARD_OUTPUT;
    int folder = -1;       // the folder that holds the file, opened as a path
    std::string name;      // the file's name in that folder
    Identity identity;
    int staging = -1;      // the entry of its staged file in `staged`
};

// A staged file, as a signal handler can remove it.
struct Staged {
    int folder;
    char name[32];
};
Staged staged[3];
volatile sig_atomic_t stagedCount = 0;

const int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};

// Safe in a signal handler.
void unlinkStaged()
{
    for (int i = 0; i < stagedCount; ++i)
        unlinkat(staged[i].folder, staged[i].name, 0);
}

extern "C" void removeStagedAndEnd(int signal)
{
    unlinkStaged();
    // The handler was reset as it started: raised again, the signal ends
    // gamec as soon as the handler returns, as it would have without it.
    raise(signal);
}

// A signal that ends gamec removes the staged files first; one that was
// ignored when gamec started (under nohup, say) stays ignored.
void removeStagedOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = removeStagedAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigfillset(&action.sa_mask);
    for (int signal : ENDING_SIGNALS) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

// Holds the ending signals back while the list of staged files changes
// and while they are renamed, so that a signal finds the list whole and
// never ends gamec between two renames.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : ENDING_SIGNALS)
            sigaddset(&ending, signal);
        sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }

private:
    sigset_t before;
};

void removeStaged()
{
    SignalsHeld held;
    unlinkStaged();
    stagedCount = 0;
}

struct Split {
    std::string folder, name;
};

// "a/b" is "a" and "b", "b" is "." and "b", "/b" is "/" and "b".
Split split(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A link in /proc (where /dev/stdout and /dev/fd/N lead) stands for a file
// that is open, which its text need not name: it is opened, not followed.
bool inProc(int folder)
{
    struct statfs system;
    return fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// True for /proc/self/fd/N of a standard descriptor closed at the start.
bool closedStandardDescriptor(int folder, const std::string& name)
{
    struct stat own, here;
    if (stat("/proc/self/fd", &own) != 0 || fstat(folder, &here) != 0
        || !(identityOf(own) == identityOf(here)))
        return false;
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        if (closedAtStart[descriptor] && name == std::to_string(descriptor))
            return true;
    return false;
}

// The text of a link; false, with errno set, when it cannot be read.
bool readLink(int folder, const std::string& name, std::string& text)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t length = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (size_t(length) < buffer.size()) {
            text.assign(buffer.data(), size_t(length));
            return true;
        }
        buffer.resize(2 * buffer.size());
    }
}

// As many links as the system follows before it gives up.
const int MOST_LINKS = 40;

// Finds where an output goes, following the links of its last name to the
// file they name, so that a link stays a link: 0, or the reason the output
// cannot be written.
int findTarget(const Output& output, Target& target)
{
    struct stat status;
    if (output.path == "-") {
        if (closedAtStart[STDOUT_FILENO])
            return EBADF;
        if (fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode))
            target.identity = identityOf(status);
        return 0;
    }
    Split place = split(output.path);
    target.folder = open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int links = 0;; ++links) {
        if (target.folder < 0)
            return errno;
        target.name = place.name;
        if (place.name.empty() || place.name == "." || place.name == "..")
            return EISDIR;
        const char* name = place.name.c_str();
        if (fstatat(target.folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || fstat(target.folder, &status) != 0)
                return errno;
            target.way = Way::STAGED;
            target.identity = identityOf(status, place.name);
            return 0;
        }
        bool opened = S_ISLNK(status.st_mode) && inProc(target.folder);
        if (S_ISLNK(status.st_mode) && !opened) {
            std::string text;
            if (links == MOST_LINKS)
                return ELOOP;
            if (!readLink(target.folder, place.name, text))
                return errno;
            place = split(text);
            int next =
                openat(target.folder, place.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            int reason = errno;
            close(target.folder);
            target.folder = next;
            errno = reason;
            continue;
        }
        if (opened && closedStandardDescriptor(target.folder, place.name))
            return EBADF;
        if (opened && fstatat(target.folder, name, &status, 0) != 0)
            return errno;
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        bool regular = S_ISREG(status.st_mode);
        target.way = regular && !opened ? Way::STAGED : Way::IN_PLACE;
        if (regular)
            target.identity = identityOf(status);
        return 0;
    }
}

std::string describe(const Output& output)
{
    return output.path == "-" ? "standard output" : output.option + (" " + quoted(output.path));
}

bool cannotWrite(const Output& output, int reason)
{
    std::cerr << "gamec: cannot write "
              << (output.path == "-" ? "standard output" : quoted(output.path)) << ": "
              << std::strerror(reason) << '\n';
    return false;
}

// False, after the message, when an output would write over a game file
// that was read, or two outputs would write one file, for the second would
// replace the first. Standard output named twice takes both outputs one
// after the other.
bool landApart(const std::vector<Output>& outputs, const std::vector<Target>& targets,
               const std::vector<std::string>& gameFiles)
{
    std::vector<Identity> games;
    for (const std::string& gameFile : gameFiles) {
        struct stat status;
        bool regular = stat(gameFile.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        games.push_back(regular ? identityOf(status) : Identity());
    }
    for (size_t later = 0; later < outputs.size(); ++later) {
        for (size_t game = 0; game < gameFiles.size(); ++game)
            if (targets[later].identity == games[game]) {
                std::cerr << "gamec: " << describe(outputs[later]) << " is the same file as"
                          << " the game file " << quoted(gameFiles[game]) << '\n';
                return false;
            }
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (targets[later].identity == targets[earlier].identity
                && (outputs[later].path != "-" || outputs[earlier].path != "-")) {
                std::cerr << "gamec: " << describe(outputs[later]) << " is the same file as "
                          << describe(outputs[earlier]) << '\n';
                return false;
            }
    }
    return true;
}

// 0 once the whole text is written, or the reason it could not be.
int writeAll(int descriptor, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t count = write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno != EINTR)
            return errno;
        if (count > 0)
            done += size_t(count);
    }
    return 0;
}

// Writes the text and closes the file: 0, or the reason it failed.
int writeAndClose(int descriptor, const std::string& text)
{
    int reason = writeAll(descriptor, text);
    if (close(descriptor) != 0 && reason == 0 && errno != EINTR)
        reason = errno;
    return reason;
}

// Makes a new file with a short name of its own in the target's folder,
// with the mode of any new file; its descriptor, or -1 with errno set.
int createStaged(Target& target)
{
    SignalsHeld held;
    Staged& entry = staged[stagedCount];
    entry.folder = target.folder;
    for (int attempt = 0;; ++attempt) {
        std::snprintf(entry.name, sizeof entry.name, ".gamec-%ld-%d", long(getpid()), attempt);
        int descriptor = openat(target.folder, entry.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                0666);
        if (descriptor >= 0) {
            target.staging = stagedCount;
            stagedCount = stagedCount + 1;
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
}

bool writeStaged(const std::vector<Output>& outputs, std::vector<Target>& targets)
{
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (targets[i].way != Way::STAGED)
            continue;
        int descriptor = createStaged(targets[i]);
        int reason = descriptor < 0 ? errno : writeAndClose(descriptor, outputs[i].text);
        if (reason != 0)
            return cannotWrite(outputs[i], reason);
    }
    return true;
}

bool writeInPlace(const std::vector<Output>& outputs, const std::vector<Target>& targets)
{
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Target& target = targets[i];
        int reason = 0;
        if (target.way == Way::STANDARD_OUTPUT) {
            reason = writeAll(STDOUT_FILENO, outputs[i].text);
        } else if (target.way == Way::IN_PLACE) {
            // The one regular file written in place, a file open in gamec
            // reached through /proc, takes the text at its end.
            int flags = O_WRONLY | O_CLOEXEC | (target.identity.known ? O_APPEND : 0);
            int descriptor = openat(target.folder, target.name.c_str(), flags);
            reason = descriptor < 0 ? errno : writeAndClose(descriptor, outputs[i].text);
        }
        if (reason != 0)
            return cannotWrite(outputs[i], reason);
    }
    return true;
}

bool renameStaged(const std::vector<Output>& outputs, const std::vector<Target>& targets)
{
    SignalsHeld held;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Target& target = targets[i];
        if (target.staging >= 0
            && renameat(target.folder, staged[target.staging].name, target.folder,
                        target.name.c_str())
                   != 0)
            return cannotWrite(outputs[i], errno);
    }
    stagedCount = 0;
    return true;
}

} // namespace

bool holdStandardDescriptors()
{
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[descriptor] = true;
        // The lowest free number is this one, for those below it are open.
        if (open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY) != descriptor)
            return false;
    }
    return true;
}

bool writeOutputs(const std::vector<Output>& outputs, const std::vector<std::string>& gameFiles)
{
    std::vector<Target> targets(outputs.size());
    bool fine = true;
    for (size_t i = 0; i < outputs.size() && fine; ++i)
        if (int reason = findTarget(outputs[i], targets[i]))
            fine = cannotWrite(outputs[i], reason);
    if (fine && landApart(outputs, targets, gameFiles)) {
        removeStagedOnSignals();
        fine = writeStaged(outputs, targets) && writeInPlace(outputs, targets)
               && renameStaged(outputs, targets);
    } else {
        fine = false;
    }
    removeStaged();
    for (const Target& target : targets)
        if (target.folder >= 0)
            close(target.folder);
    return fine;
}
