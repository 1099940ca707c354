#include "linux/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>

namespace tovirel::posix {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameAttempts = 16;

StoredSettings unreadable() { return {StoredSettings::Status::Unreadable, {}}; }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

StoredSettings readAll(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return unreadable();
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsFileSize) return unreadable();
    StoredSettings stored{StoredSettings::Status::Read, {}};
    stored.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable();
        if (n == 0) return stored;
        // The size said at the start need not hold (/proc, a growing file).
        if (stored.bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsFileSize) return unreadable();
        stored.bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a symbolic link leads to, through every link on the way, even
// when that file does not exist yet; the path itself when it is no link.
std::string linkTarget(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0) return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return path;
}

// Like `mkdir -p`; folders made for our settings are the user's alone.
bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A save holds a lock on its temporary file until the rename: one that
// can be locked was left by a writer that is gone. Only a regular file is
// ours; the name is checked to lead to it still when it goes.
void removeIfLeft(int folderFd, const char* name) {
    int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
        ::unlinkat(folderFd, name, 0);
    }
    ::close(fd);
}

void removeLeftTemporaries(const std::string& folder, const std::string& name) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryNameFor(name, entry->d_name)) removeIfLeft(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

// A new temporary file, locked; -1 when none could be made. A file another
// save's clean-up removed between the open and the lock is no longer at
// its name, and another name is tried.
int createTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = folder + "/" + temporaryNameFor(name, random());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return -1;
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::stat(temporary.c_str(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// A new file gets the mode any other program would give it; a replaced
// file keeps its own.
mode_t modeFor(const struct stat* existing) {
    if (existing != nullptr) return existing->st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

StoredSettings PosixSettingsStore::read() const {
    // Non-blocking, so that a FIFO at the path cannot hang the start.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno == ENOENT ? StoredSettings::Status::Missing : StoredSettings::Status::Unreadable, {}};
    StoredSettings stored = readAll(fd);
    ::close(fd);
    return stored;
}

// The new content goes to a temporary file beside the file it replaces in
// one rename: a full disk or a crash never leaves half a file. A link keeps
// leading where it led: its target is what gets replaced.
bool PosixSettingsStore::replace(const std::string& bytes) {
    const std::string target = linkTarget(path_);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || (existing.st_mode & S_IWUSR) == 0)) return false;
    const std::string folder = folderOf(target);
    if (!exists && !makeFolders(folder)) return false;
    removeLeftTemporaries(folder, nameOf(target));

    std::string temporary;
    const int fd = createTemporary(folder, nameOf(target), temporary);
    if (fd < 0) return false;
    const mode_t mode = access_ == Access::OwnerOnly ? 0600 : modeFor(exists ? &existing : nullptr);
    const bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 &&
                         ::fsync(fd) == 0;
    // Closed only after the rename: the lock marks the file as a live save's until then.
    const bool renamed = written && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!renamed) ::unlink(temporary.c_str());
    ::close(fd);
    if (!renamed) return false;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

}  // namespace tovirel::posix
