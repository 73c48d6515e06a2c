#include "tools/render/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zelta::render {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

std::string systemError() { return std::strerror(errno); }

// The temporary files being written, where a signal handler can read them
// at any moment: fixed storage, a slot counts only once its name is whole.
constexpr int kMaxPending = 4;
constexpr std::size_t kMaxPendingName = 4096;
char pendingNames[kMaxPending][kMaxPendingName];
volatile std::sig_atomic_t pendingUsed[kMaxPending];

int addPending(const std::string& name) {
    if (name.size() >= kMaxPendingName) return -1;
    for (int slot = 0; slot < kMaxPending; ++slot) {
        if (pendingUsed[slot]) continue;
        std::memcpy(pendingNames[slot], name.c_str(), name.size() + 1);
        pendingUsed[slot] = 1;
        return slot;
    }
    return -1;
}

void dropPending(int slot) {
    if (slot >= 0) pendingUsed[slot] = 0;
}

void removeAndEnd(int signal) {
    removeTemporaryFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The path a write to `path` really lands on: symlinks of the last
// component followed (dangling ones too, whose target a write would
// create), the folder part made canonical. `looped` reports a chain of
// links that never ends.
fs::path resolveTarget(const std::string& path, bool& looped) {
    std::error_code status;
    fs::path current = fs::absolute(path, status);
    if (status) current = path;
    looped = true;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(current, status))) {
            looped = false;
            break;
        }
        const fs::path link = fs::read_symlink(current, status);
        if (status) {
            looped = false;
            break;
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    const fs::path folder = fs::weakly_canonical(current.parent_path(), status);
    return (status ? current.parent_path() : folder) / current.filename();
}

}  // namespace

void removeTemporaryFiles() {
    for (int slot = 0; slot < kMaxPending; ++slot)
        if (pendingUsed[slot]) unlink(pendingNames[slot]);
}

void cleanUpOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, removeAndEnd);
    std::signal(SIGXFSZ, SIG_IGN);
}

FileIdentity identifyFile(const std::string& path) {
    FileIdentity identity;
    bool looped = false;
    identity.resolved = resolveTarget(path, looped).lexically_normal().string();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = static_cast<uint64_t>(info.st_dev);
        identity.inode = static_cast<uint64_t>(info.st_ino);
    }
    return identity;
}

bool isSameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::string& error) {
    bool looped = false;
    const fs::path target = resolveTarget(path, looped);
    if (looped) {
        error = "cannot write " + path + ": too many levels of symbolic links";
        return nullptr;
    }
    struct stat info {};
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return nullptr;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write " + path + ": " + systemError();
            return nullptr;
        }
        return std::unique_ptr<OutputFile>(new OutputFile(path, target.string(), {}, fd));
    }

    // A hidden name next to the target: same folder, so the same file
    // system and the rename is atomic.
    // (Built piecewise: GCC 12 warns falsely on "literal" + std::string chains.)
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".zelta-XXXXXX";
    const std::string pattern = (target.parent_path() / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + systemError();
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile(path, target.string(), name.data(), fd));
    file->pendingSlot = addPending(file->temporary);
    if (exists) {
        file->replacing = true;
        file->oldMode = static_cast<uint32_t>(info.st_mode & 07777);
        file->oldOwner = static_cast<uint32_t>(info.st_uid);
        file->oldGroup = static_cast<uint32_t>(info.st_gid);
    }
    return file;
}

OutputFile::OutputFile(std::string path_, std::string target_, std::string temporary_, int fd_)
    : path(std::move(path_)), target(std::move(target_)), temporary(std::move(temporary_)), fd(fd_) {}

OutputFile::~OutputFile() {
    if (fd >= 0) close(fd);
    if (!committed && !temporary.empty()) unlink(temporary.c_str());
    dropPending(pendingSlot);
}

bool OutputFile::commit(std::string& error) {
    if (committed) return true;
    if (temporary.empty()) {
        const int status = close(fd);
        fd = -1;
        if (status != 0) {
            error = "cannot write " + path + ": " + systemError();
            return false;
        }
        committed = true;
        return true;
    }

    mode_t mode = 0;
    if (replacing) {
        // Only the owner itself or root can keep a file's owner; anyone else
        // makes a file of their own, as any editor saving it would.
        [[maybe_unused]] const int kept = fchown(fd, static_cast<uid_t>(oldOwner), static_cast<gid_t>(oldGroup));
        mode = static_cast<mode_t>(oldMode);
    } else {
        // mkostemp made the file private; a new output gets the usual mode.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0 || fsync(fd) != 0) {
        error = "cannot write " + path + ": " + systemError();
        return false;
    }
    const int status = close(fd);
    fd = -1;
    if (status != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + systemError();
        return false;
    }
    dropPending(pendingSlot);
    pendingSlot = -1;
    committed = true;
    return true;
}

}  // namespace zelta::render
