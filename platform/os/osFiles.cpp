/*
 * Wraps POSIX file operations behind paths given either way: every entry point first passes its
 * path through NativePath, which turns '\\' into '/' and, for a path that does not exist, corrects
 * the case of each missing part against its folder's entries. A save goes through a temporary
 * beside the target. CreateTempBeside makes "<target>.tmp.XXXXXX" with mkstemp and the caller
 * writes and syncs it through FileHandle. CommitTempFile then renames it over the target and syncs
 * the folder, and RemoveStaleTemporaryFiles clears leftovers by name and age. Atomic fault values
 * let tests make removing, linking and writing fail with a chosen errno.
 */
#include "osFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::os {
namespace {

bool Exists(const std::string& p)
{
    struct stat st;
    // lstat, so a link counts as present even when its target is missing.
    return ::lstat(p.c_str(), &st) == 0;
}

constexpr std::string_view kTempInfix = ".tmp.";
constexpr size_t kTempUniqueLength = 6;  // the XXXXXX of mkstemp

std::function<void(const std::string&)>& SyncObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Equal sizes first, then a comparison of that many bytes without regard to case.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The name of an entry of `folder` that equals `name` without regard to case.
bool FindNoCase(const std::string& folder, std::string_view name, std::string& found)
{
    // An empty folder means the current one. The first match in listing order wins, so of two
    // names differing only in case, which one is taken depends on that order.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool hit = false;
    while (dirent* e = ::readdir(dir)) {
        if (EqualNoCase(e->d_name, name)) {
            found = e->d_name;
            hit = true;
            break;
        }
    }
    ::closedir(dir);
    return hit;
}

}  // namespace

std::string NativePath(std::string_view path)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // An empty path, or one that exists as written, comes back unchanged apart from the slashes.
    if (p.empty() || Exists(p)) return p;

    // Walk component by component, correcting the case of each missing one.
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    // Once a part cannot be matched, it and everything after it are copied as they are. Example:
    // "Docs/readme.TXT", where "docs" holds "README.txt", gives "docs/README.txt".
    bool resolving = true;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string_view part(p.data() + i, j - i);
        if (!part.empty()) {
            std::string candidate = out + std::string(part);
            if (resolving && !Exists(candidate)) {
                std::string found;
                // "." and ".." are never matched by case; either one stops the correcting.
                if (part != "." && part != ".." && FindNoCase(out, part, found))
                    candidate = out + found;
                else
                    resolving = false;
            }
            out = candidate;
        }
        // Every separator is kept, so repeated and trailing slashes survive, while empty parts add
        // no name.
        if (j < p.size()) out += '/';
        i = j + 1;
    }
    return out;
}

namespace {
FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    if (S_ISLNK(mode)) return FileKind::Link;
    // Anything not matched above (character or block special files) counts as a device.
    return FileKind::Device;
}

FileFacts FactsOf(const struct stat& st)
{
    FileFacts f;
    f.exists = true;
    f.kind = KindOf(st.st_mode);
    f.folder = f.kind == FileKind::Folder;
    f.size = st.st_size;
    f.modified = st.st_mtime;
    // The device number is filled only for devices.
    if (f.kind == FileKind::Device) f.device = uint64_t(st.st_rdev);
    return f;
}
}  // namespace

FileFacts Facts(std::string_view path)
{
    struct stat st;
    std::string p = NativePath(path);
    // stat follows links, so this describes the link's target; a missing entry gives a default
    // FileFacts.
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return FileFacts{};
    return FactsOf(st);
}

FileFacts EntryFacts(std::string_view path)
{
    struct stat st;
    std::string p = NativePath(path);
    if (p.empty() || ::lstat(p.c_str(), &st) != 0) return FileFacts{};
    // Anything but a link gets the same facts as Facts would give.
    if (!S_ISLNK(st.st_mode)) return FactsOf(st);
    FileFacts f;
    f.exists = true;
    f.kind = FileKind::Link;
    f.size = st.st_size;
    f.modified = st.st_mtime;
    char text[PATH_MAX];
    // readlink adds no terminator, so the text is taken by the length it returns.
    const ssize_t n = ::readlink(p.c_str(), text, sizeof text);
    if (n > 0) f.linkText.assign(text, size_t(n));
    return f;
}

const char* FileKindText(FileKind kind)
{
    switch (kind) {
    case FileKind::None: return "nothing";
    case FileKind::Regular: return "a file";
    case FileKind::Folder: return "a folder";
    case FileKind::Pipe: return "a named pipe";
    case FileKind::Device: return "a device";
    case FileKind::Socket: return "a socket";
    case FileKind::Link: return "a symbolic link";
    }
    return "nothing";
}

bool ListFolder(std::string_view path, std::vector<FolderEntry>& out)
{
    out.clear();
    std::string p = NativePath(path);
    DIR* dir = ::opendir(p.empty() ? "." : p.c_str());
    if (!dir) return false;
    // The slash lets p + name form each entry's path for stat.
    if (!p.empty() && p.back() != '/') p += '/';
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = name;
        entry.hidden = name[0] == '.';
        struct stat st;
        // stat follows links, so a link to a folder lists as a folder; an entry that cannot be
        // stat'ed lists as not one.
        entry.folder = ::stat((p + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Sorted without regard to case; names equal that way fall back to byte order, so "A" sorts
    // before "a".
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
        int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

MakeFolderResult MakeFolder(std::string_view path)
{
    std::string p = NativePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return MakeFolderResult::Failed;
    if (::mkdir(p.c_str(), 0755) == 0) return MakeFolderResult::Created;
    // Any existing entry of that name, folder or not, gives Exists.
    return errno == EEXIST ? MakeFolderResult::Exists : MakeFolderResult::Failed;
}

namespace {
std::atomic<int> removeFault{0};
}

void SetRemoveFault(int error)
{
    removeFault = error;
}

bool RemoveFile(std::string_view path)
{
    std::string p = NativePath(path);
    // The test fault is checked after the path is made and before anything is removed; errno
    // carries it to the caller.
    if (int error = removeFault.load(); error != 0) {
        errno = error;
        return false;
    }
    return !p.empty() && ::unlink(p.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to)
{
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

NewNameResult RenameNoReplace(std::string_view from, std::string_view to)
{
    std::string f = NativePath(from), t = NativePath(to);
    if (f.empty() || t.empty()) return NewNameResult::Failed;
    // RENAME_NOREPLACE fails with EEXIST when the new name exists, leaving both names as they
    // were.
    if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return NewNameResult::Done;
    if (errno == EEXIST) return NewNameResult::Taken;
    // File systems without the no-replace rename: a name taken meanwhile
    // could still be replaced, which only another program racing us can do.
    if (errno != EINVAL && errno != ENOSYS) return NewNameResult::Failed;
    // Only EINVAL or ENOSYS reach this point; the name is checked and then renamed in two steps.
    struct stat st;
    if (::lstat(t.c_str(), &st) == 0) return NewNameResult::Taken;
    return ::rename(f.c_str(), t.c_str()) == 0 ? NewNameResult::Done : NewNameResult::Failed;
}

namespace {
std::atomic<int> linkFault{0};
}

void SetLinkFault(int error)
{
    linkFault = error;
}

NewNameResult LinkNoReplace(std::string_view from, std::string_view to)
{
    std::string f = NativePath(from), t = NativePath(to);
    if (f.empty() || t.empty()) return NewNameResult::Failed;
    if (int error = linkFault.load(); error != 0) {
        errno = error;
        return NewNameResult::Failed;
    }
    // link never replaces an existing name; EEXIST means the name is taken.
    if (::link(f.c_str(), t.c_str()) == 0) return NewNameResult::Done;
    return errno == EEXIST ? NewNameResult::Taken : NewNameResult::Failed;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        (void)Close();  // as the destructor: a caller that must know closes first
        // Takes the other's descriptor and leaves it at -1, so only one handle closes it.
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileHandle::Close()
{
    // A handle holding nothing counts as closed successfully.
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    // Cleared even when close fails, so the descriptor is never closed twice.
    fd_ = -1;
    return rc == 0;
}

int64_t FileHandle::Read(void* buffer, int64_t count)
{
    if (fd_ < 0 || count < 0) return -1;
    for (;;) {
        // At most INT_MAX bytes a call, so a result may be short; 0 means end of file; interrupted
        // reads are retried.
        ssize_t n = ::read(fd_, buffer, static_cast<size_t>(std::min<int64_t>(count, INT_MAX)));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

namespace {
std::atomic<int> writeFault{0};
}

void SetWriteFault(int error)
{
    writeFault = error;
}

int64_t FileHandle::Write(const void* buffer, int64_t count)
{
    if (fd_ < 0 || count < 0) return -1;
    // The fault hits only writes of at least one byte; zero-length writes still go through.
    if (int error = writeFault.load(); error != 0 && count > 0) {
        errno = error;
        return -1;
    }
    for (;;) {
        ssize_t n = ::write(fd_, buffer, static_cast<size_t>(std::min<int64_t>(count, INT_MAX)));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

bool FileHandle::Sync()
{
    // False for a closed handle.
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

int64_t FileHandle::Size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

FileHandle OpenFile(std::string_view path, OpenMode mode)
{
    std::string p = NativePath(path);
    if (p.empty()) return FileHandle();
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Write: flags |= O_WRONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // Append refuses a symbolic link as the last part of the path (O_NOFOLLOW).
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW; break;
    }
    // Not blocking while it opens: a named pipe would otherwise wait for
    // its other end. It is refused below with everything else not a file.
    int fd = ::open(p.c_str(), flags | O_NONBLOCK, 0644);
    if (fd < 0) return FileHandle();
    struct stat st{};
    // Anything that is not a regular file is closed and refused. When fstat fails, st stays zeroed
    // and errno becomes EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FileHandle();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return FileHandle(fd);
}

FileHandle CreateTempBeside(std::string_view target, std::string& tempPath)
{
    std::string t = NativePath(target);
    // Example: "notes.txt" gives "notes.txt.tmp.XXXXXX"; mkstemp replaces the six X's and creates
    // the file.
    std::string pattern = t + std::string(kTempInfix) + std::string(kTempUniqueLength, 'X');
    // mkstemp writes into its argument, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        tempPath.clear();
        return FileHandle();
    }
    ::fchmod(fd, 0644);
    tempPath.assign(buf.data());
    return FileHandle(fd);
}

bool SyncFolder(std::string_view folder)
{
    std::string p = NativePath(folder);
    if (p.empty()) p = ".";
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // The observer is told of every attempt, synced or not, with the folder as opened.
    if (SyncObserver()) SyncObserver()(p);
    return ok;
}

void SetFolderSyncObserver(std::function<void(const std::string& folder)> observer)
{
    SyncObserver() = std::move(observer);
}

bool CommitTempFile(std::string_view tempPath, std::string_view target)
{
    std::string to = NativePath(target);
    struct stat st;
    // An existing target that is neither a file nor a link is left alone; errno says which case.
    if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;  // the caller names the cause
        return false;
    }
    if (::rename(NativePath(tempPath).c_str(), to.c_str()) != 0) return false;
    // The rename is done either way; a folder that cannot be synced (some
    // file systems refuse) leaves the new file in place, not yet flushed.
    size_t slash = to.rfind('/');
    (void)SyncFolder(slash == std::string::npos ? std::string(".") : to.substr(0, slash + 1));
    return true;
}

bool IsTemporaryFileName(std::string_view name)
{
    // The name needs at least one byte before ".tmp." plus six: ".tmp.Ab3x9Z" (11 bytes) is
    // refused, "a.tmp.Ab3x9Z" passes.
    if (name.size() <= kTempInfix.size() + kTempUniqueLength) return false;
    size_t unique = name.size() - kTempUniqueLength;
    if (name.substr(unique - kTempInfix.size(), kTempInfix.size()) != kTempInfix) return false;
    // The last six characters must be ASCII letters or digits.
    for (char c : name.substr(unique))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

namespace {
// Stale temporaries in the folder; with a target name, only its own.
int32_t RemoveStaleTemporaries(std::string p, std::string_view target, int64_t minAgeSeconds)
{
    if (p.empty()) return 0;
    if (p.back() != '/') p += '/';
    DIR* dir = ::opendir(p.c_str());
    if (!dir) return 0;
    // Collected first and removed after the folder is closed, so the listing is not changed while
    // it is read.
    std::vector<std::string> stale;
    std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (!IsTemporaryFileName(name)) continue;
        // The name less its suffix must equal the target: "notes.txt.tmp.Ab3x9Z" belongs to
        // "notes.txt".
        if (!target.empty() && name.substr(0, name.size() - kTempInfix.size() - kTempUniqueLength) != target) continue;
        struct stat st;
        // Regular files only: a link or a folder of that name is not ours.
        if (::lstat((p + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A minimum age of 0 takes every match, whatever its age.
        if (int64_t(now) - int64_t(st.st_mtime) >= minAgeSeconds) stale.push_back(p + e->d_name);
    }
    ::closedir(dir);
    int32_t removed = 0;
    // Counts only files actually removed.
    for (const std::string& file : stale) removed += ::unlink(file.c_str()) == 0 ? 1 : 0;
    return removed;
}
}  // namespace

int32_t RemoveStaleTemporaryFiles(std::string_view folder, int64_t minAgeSeconds)
{
    return RemoveStaleTemporaries(NativePath(folder), {}, minAgeSeconds);
}

int32_t RemoveStaleTemporaryFilesOf(std::string_view target, int64_t minAgeSeconds)
{
    std::string t = NativePath(target);
    size_t slash = t.rfind('/');
    std::string name = slash == std::string::npos ? t : t.substr(slash + 1);
    // A target ending in '/' has no name, so nothing is removed.
    if (name.empty()) return 0;
    return RemoveStaleTemporaries(slash == std::string::npos ? std::string(".") : t.substr(0, slash + 1), name,
                                  minAgeSeconds);
}

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    // readlink adds no terminator; its length is used. When the link cannot be read, the fallback
    // is "./".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

}  // namespace plat::os
