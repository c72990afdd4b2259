/*
 * Puts the platform layer's file calls behind the framework's result codes, with every failure
 * passing through ErrorResult. Path strings are split and joined with either separator accepted,
 * and folders are listed through case-insensitive wildcard masks. File handles are opened, read,
 * written and closed, and whole files are read as text or written whole. A write goes to a
 * temporary file beside the target and is committed only after write, sync and close all succeed,
 * keeping the first system error. ReadProblem and WriteProblem turn codes and those errors into
 * messages.
 */
#include "qz7files.h"

#include "osDesktop.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace os = plat::os;

namespace {
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}
}  // namespace

std::string ProgramFolder()
{
    return os::ExecutableFolder();
}

std::string AppDataFolder(int32_t* result)
{
    std::string folder = os::UserDataHome();
    // The result is optional; an empty folder from the platform is the only failure.
    if (result) *result = folder.empty() ? ErrorResult(QZRES_FAILED) : QZRES_OK;
    return folder;
}

std::string AddTrailingBackslash(const std::string& path)
{
    // Either separator already counts as trailing; otherwise a forward slash is added, so "a"
    // gives "a/" and an empty path gives "/".
    if (!path.empty() && IsSeparator(path.back())) return path;
    return path + '/';
}

std::string ShownPath(const std::string& path)
{
    std::string shown = path;
    for (char& c : shown)
        if (c == '\\') c = '/';
    return shown;
}

int32_t CreateFolder(const std::string& path)
{
    switch (os::MakeFolder(path)) {
    case os::MakeFolderResult::Created: return QZRES_OK;
    // An existing folder has its own code, so a caller can tell it from other failures.
    case os::MakeFolderResult::Exists: return ErrorResult(QZRES_FOLDER_EXISTS);
    default: return ErrorResult(QZRES_FAILED);
    }
}

bool IsFolder(const std::string& path)
{
    os::FileFacts f = os::Facts(path);
    return f.exists && f.folder;
}

bool IsFile(const std::string& path)
{
    // Only a regular file counts, so RemoveFile and OpenFileHandle answer QZRES_NOFILE for folders
    // and any other kind.
    return os::Facts(path).kind == os::FileKind::Regular;
}

int32_t RemoveFile(const std::string& path)
{
    if (!IsFile(path)) return ErrorResult(QZRES_NOFILE);
    return os::RemoveFile(path) ? QZRES_OK : ErrorResult(QZRES_FAILED);
}

int32_t FileDate(const std::string& path)
{
    os::FileFacts f = os::Facts(path);
    if (!f.exists) return -1;
    std::tm t{};
    localtime_r(&f.modified, &t);
    // Packed as DOS date-time: the year from 1980 in 7 bits (clamped to 0..127), then month, day,
    // hour and minute, then seconds halved (59 s stores 29). From a year offset of 64 the top bit
    // is set and the int32 is negative. -1 cannot come from a real time, since the month field
    // never reaches 15.
    int year = t.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    uint32_t packed = (uint32_t(year) << 25) | (uint32_t(t.tm_mon + 1) << 21) | (uint32_t(t.tm_mday) << 16) |
                      (uint32_t(t.tm_hour) << 11) | (uint32_t(t.tm_min) << 5) | uint32_t(t.tm_sec / 2);
    return static_cast<int32_t>(packed);
}

int64_t FileSizeOf(const std::string& path, int32_t* result)
{
    if (result) *result = QZRES_OK;
    os::FileFacts f = os::Facts(path);
    // Anything that is not a regular file, a missing one included, reads as size 0 with QZRES_OK.
    // The size comes from the facts; the open only checks that the file can be read.
    if (f.kind != os::FileKind::Regular) return 0;
    TQZFileHandle h = os::OpenFile(path, os::OpenMode::Read);
    if (!h.Valid()) {
        if (result) *result = ErrorResult(QZRES_FILE_SIZE);
        return 0;
    }
    return f.size;
}

std::string FolderOf(const std::string& path)
{
    // The folder keeps its trailing separator ("a/b.txt" gives "a/"); a bare name has an empty
    // folder.
    size_t i = path.find_last_of("\\/");
    return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}

std::string FileNameOf(const std::string& path)
{
    size_t i = path.find_last_of("\\/");
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::string FileExtOf(const std::string& name)
{
    // The dot is sought in the whole string, a folder part included; "x.tar.gz" gives "GZ".
    size_t i = name.rfind('.');
    if (i == std::string::npos) return std::string();
    std::string ext = name.substr(i + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    // "*.*" matches every name, with or without a dot, as on Windows.
    if (mask == "*.*" || mask == "*" || mask.empty()) return true;
    // Case-insensitive wildcards, '?' for one character and '*' for any run. starM and starN
    // remember the last star and where its match began, and a mismatch retries with that star
    // taking one more character. For "a*c" against "abdc", the star takes "b", then "bd", then the
    // final 'c' matches.
    size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<std::string> ListFiles(const std::string& folderMask, bool files, bool folders, bool hidden)
{
    std::vector<std::string> out;
    std::string fm = folderMask;
    // An empty mask part or a trailing separator lists everything; an empty folder means the
    // current one.
    if (fm.empty() || IsSeparator(fm.back())) fm += "*.*";
    std::string folder = FolderOf(fm);
    std::string mask = FileNameOf(fm);
    std::vector<os::FolderEntry> entries;
    if (!os::ListFolder(folder.empty() ? "." : folder, entries)) return out;
    for (const auto& e : entries) {
        if (e.hidden && !hidden) continue;
        if (e.folder ? !folders : !files) continue;
        if (!MatchesMask(e.name, mask)) continue;
        // Names only, without the folder; folders get a trailing '/', in the order the platform
        // listed them.
        out.push_back(e.folder ? e.name + '/' : e.name);
    }
    return out;
}

std::vector<std::string> ListFilesByMasks(const std::string& folder, const std::vector<std::string>& masks,
                                          bool files, bool folders, bool hidden)
{
    std::vector<std::string> out;
    std::string base = AddTrailingBackslash(folder);
    for (const auto& m : masks) {
        // Nothing is de-duplicated: a name matching two masks appears twice.
        auto part = ListFiles(base + m, files, folders, hidden);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

int32_t CreateFileHandle(const std::string& path, TQZFileHandle& handle)
{
    (void)handle.Close();  // a handle being reused: what it held is given up
    if (path.empty()) return ErrorResult(QZRES_BADARG);
    // An existing file is truncated; an empty path still leaves the handle closed.
    handle = os::OpenFile(path, os::OpenMode::CreateTruncate);
    return handle.Valid() ? QZRES_OK : ErrorResult(QZRES_FILE_WRITE);
}

int32_t OpenFileHandle(const std::string& path, bool read, bool write, TQZFileHandle& handle)
{
    (void)handle.Close();  // a handle being reused: what it held is given up
    if (path.empty() || (!read && !write)) return ErrorResult(QZRES_BADARG);
    if (!IsFile(path)) return ErrorResult(QZRES_NOFILE);
    // Only an existing regular file opens, in the mode the two flags pick.
    os::OpenMode mode = read && write ? os::OpenMode::ReadWrite : (read ? os::OpenMode::Read : os::OpenMode::Write);
    handle = os::OpenFile(path, mode);
    return handle.Valid() ? QZRES_OK : ErrorResult(QZRES_FILE_OPEN);
}

int32_t ReadFileHandle(TQZFileHandle& handle, void* buffer, int64_t count)
{
    if (!handle.Valid() || count <= 0 || !buffer) return ErrorResult(QZRES_BADARG);
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    bool first = true;
    while (done < count) {
        // Short reads continue until count bytes arrive. An error on the first read is
        // QZRES_FILE_FIRSTREAD and later ones are QZRES_FILE_READ. Ending early is QZRES_FILE_READ
        // as well, and the buffer may then be partly filled.
        int64_t n = handle.Read(p + done, count - done);
        if (n < 0) return ErrorResult(first ? QZRES_FILE_FIRSTREAD : QZRES_FILE_READ);
        if (n == 0) return ErrorResult(QZRES_FILE_READ);
        done += n;
        first = false;
    }
    return QZRES_OK;
}

int32_t WriteFileHandle(TQZFileHandle& handle, const void* buffer, int64_t count)
{
    if (!handle.Valid() || count <= 0 || !buffer) return ErrorResult(QZRES_BADARG);
    auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        int64_t n = handle.Write(p + done, count - done);
        // A write that makes no progress fails rather than looping forever.
        if (n <= 0) return ErrorResult(QZRES_FILE_WRITE);
        done += n;
    }
    return QZRES_OK;
}

int32_t CloseFileHandle(TQZFileHandle& handle)
{
    // A failed close is reported as a write failure.
    return handle.Close() ? QZRES_OK : ErrorResult(QZRES_FILE_WRITE);
}

std::string ReadTextFile(const std::string& path)
{
    TQZFileHandle h;
    if (OpenFileHandle(path, true, false, h) != QZRES_OK) return std::string();
    std::string raw;
    char buf[65536];
    for (;;) {
        int64_t n = h.Read(buf, sizeof buf);
        // A read error ends the text like end of file. A file that cannot be opened gives the same
        // empty string as an empty file.
        if (n <= 0) break;
        raw.append(buf, static_cast<size_t>(n));
    }
    return TextWithCrLf(raw);
}

std::string TextWithCrLf(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size() + raw.size() / 32);
    // CR, LF and CRLF each become CRLF, so "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n". The reservation
    // adds a thirty-second of the size for the growth.
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

int32_t WriteFileAtomic(const std::string& path, const void* data, int64_t size, int* systemError)
{
    int error = 0;
    if (systemError) *systemError = 0;
    if (path.empty() || size < 0 || (size > 0 && !data)) return ErrorResult(QZRES_BADARG);
    // The error of the first step that fails, before cleaning up changes it.
    auto step = [&error](bool ok) {
        // errno is cleared before each stage so a stale value is not taken; a failure that leaves
        // it at zero is recorded as EIO.
        if (!ok && error == 0) error = errno ? errno : EIO;
        return ok;
    };
    std::string temp;
    errno = 0;
    TQZFileHandle h = os::CreateTempBeside(path, temp);
    if (!step(h.Valid())) {
        if (systemError) *systemError = error;
        return ErrorResult(QZRES_FILE_WRITE);
    }
    errno = 0;
    // A size of 0 skips WriteFileHandle and commits an empty file.
    bool ok = step(size == 0 || WriteFileHandle(h, data, size) == QZRES_OK);
    ok = ok && step(h.Sync());
    // Close is evaluated before ok, so the handle is closed even after a failed write or sync. The
    // commit runs only when every earlier step succeeded.
    ok = step(h.Close()) && ok;
    ok = ok && step(os::CommitTempFile(temp, path));
    if (!ok) {
        (void)os::RemoveFile(temp);  // the failure is reported; a leftover temp file is swept at start-up
        if (systemError) *systemError = error;
        return ErrorResult(QZRES_FILE_WRITE);
    }
    return QZRES_OK;
}

std::string ReadProblem(const std::string& path, int32_t result)
{
    switch (result) {
    // The codes listed here get fixed wording; any other code asks the system why the file cannot
    // be opened.
    case QZRES_OK: return std::string();
    case QZRES_NOFILE: return IsFolder(path) ? "it is a folder, not a file" : "the file does not exist";
    case QZRES_FAILED: return "the file is empty";
    case QZRES_ALLOC: return "it is too large to read";
    default: break;
    }
    // Open it again for the system's own reason.
    errno = 0;
    TQZFileHandle h = os::OpenFile(path, os::OpenMode::Read);
    // If the file opens now, the message uses EIO; otherwise it uses the errno of the failed open.
    const int error = h.Valid() ? EIO : errno;
    return "it cannot be read: " + std::string(std::strerror(error ? error : EIO));
}

std::string WriteProblem(const std::string& path, int systemError)
{
    std::string folder = ShownPath(FolderOf(path));
    // A path without a folder is shown as being in "./".
    if (folder.empty()) folder = "./";
    switch (systemError) {
    case EACCES:
    case EPERM: return "the folder " + folder + " is read-only: there is no permission to write in it";
    case EROFS: return "the folder " + folder + " is read-only: it is on a read-only file system";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case ENOENT: return "the folder " + folder + " does not exist";
    case ENOTDIR: return "a part of the path " + folder + " is not a folder";
    case EISDIR: return ShownPath(path) + " is a folder";
    case EEXIST: return ShownPath(path) + " is not a file (a pipe or device stands there)";
    case ENAMETOOLONG: return "the name is too long";
    // WriteFileAtomic leaves 0 when it fails on a bad argument.
    case 0: return "the system gave no reason";
    default: return std::strerror(systemError);
    }
}

int32_t RemoveStaleTemporariesOf(const std::string& path)
{
    return os::RemoveStaleTemporaryFilesOf(path);
}

int32_t WriteTextFile(const std::string& path, const std::string& text)
{
    // The bytes go out as they are, without TextWithCrLf, and no system error is asked for, so
    // only the code comes back.
    return WriteFileAtomic(path, text.data(), static_cast<int64_t>(text.size()));
}
