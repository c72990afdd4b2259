#include "coreGameDiagnostics.h"

#include "clAsideNames.h"
#include "qz7core.h"
#include "qz7files.h"
#include "osDesktop.h"
#include "osFiles.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {
const char* kPerUserFolder = "VantorelQar/";

struct LogState {
    std::mutex fileLock;  // one writer at a time, so a full file is moved aside once
    std::string overridePath;
    TAdminConsoleCallback console;
    std::vector<std::string> backlog;
};

LogState& L()
{
    static LogState s;
    return s;
}

std::string LogPath()
{
    if (!L().overridePath.empty()) return L().overridePath;
    std::string home = AppDataFolder();
    if (home.empty()) return std::string();
    std::string folder = home + kPerUserFolder;
    // The log never creates the per-user folder: that is the settings' job.
    if (!IsFolder(folder)) return std::string();
    return folder + kLogFileName;
}

bool LogToStderr()
{
    const char* v = std::getenv(kLogToStderrVariable);
    return v && *v && std::string(v) != "0";
}

}  // namespace

std::string PreviousLogFile(const std::string& path)
{
    size_t slash = path.find_last_of("/\\"), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".1";
    return path.substr(0, dot) + ".1" + path.substr(dot);
}

namespace {
// Moves what stands at the log's name aside, for a note in the new log.
void MoveAsideForLog(const std::string& path, const plat::os::FileFacts& found, std::vector<std::string>& notes)
{
    const std::string what = std::string(plat::os::FileKindText(found.kind)) +
                             (found.kind == plat::os::FileKind::Link ? " to " + found.linkText : std::string());
    const TAside aside = MoveAside(path, kAsideNotAFile);
    switch (aside.result) {
    case TAsideResult::Kept:
        notes.push_back(ShownPath(path) + ": " + what + " stood in the log's place; moved aside to " +
                        ShownPath(aside.keptAs) + ", the log goes on in a new file");
        break;
    case TAsideResult::AlreadyKept:
        notes.push_back(ShownPath(path) + ": " + what + " stood in the log's place, the same as " +
                        ShownPath(aside.keptAs) + " kept before; removed, the log goes on in a new file");
        break;
    case TAsideResult::Failed: break;
    }
}

// The log opened once for appending: never through a link, never waiting
// for a pipe's other end; what was opened is checked, not the name before.
// Anything but a file in its place is moved aside and a new file begun.
plat::os::FileHandle OpenLog(const std::string& path, std::vector<std::string>& notes)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        plat::os::FileHandle h = plat::os::OpenFile(path, plat::os::OpenMode::Append);
        if (h.Valid()) return h;
        const plat::os::FileFacts found = plat::os::EntryFacts(path);
        // A folder on the way, no permission, a full disk: nothing to move.
        if (!found.exists || found.kind == plat::os::FileKind::Regular) return h;
        MoveAsideForLog(path, found, notes);
        if (plat::os::EntryFacts(path).exists) return h;
    }
    return plat::os::FileHandle();
}

// The previous log takes the full one's name; a folder or anything else but
// a file or link in its place is moved aside first (a rename replaces a
// file or a link itself, never what a link points to).
void RotateLog(const std::string& path, std::vector<std::string>& notes)
{
    const std::string previous = PreviousLogFile(path);
    const plat::os::FileFacts found = plat::os::EntryFacts(previous);
    if (found.exists && found.kind != plat::os::FileKind::Regular && found.kind != plat::os::FileKind::Link)
        MoveAsideForLog(previous, found, notes);
    // A log that cannot be moved aside keeps growing: the line still
    // matters more than the limit.
    if (!plat::os::RenameFile(path, previous)) notes.push_back("Unable to move " + ShownPath(path) + " to " + ShownPath(previous));
}

// The lines go out through the C library, as before the log was opened
// with care: a test's failing writes of file handles leave the log alone.
void AppendLines(plat::os::FileHandle h, const std::vector<std::string>& notes, const std::string& text)
{
    const int fd = h.Release();
    std::FILE* f = ::fdopen(fd, "ab");
    if (!f) {
        plat::os::FileHandle closing(fd);
        return;
    }
    for (const std::string& note : notes) std::fprintf(f, "%s\r\n", note.c_str());
    std::fprintf(f, "%s\r\n", text.c_str());
    std::fclose(f);
}
}  // namespace

bool WriteLog(const std::string& text)
{
    if (LogToStderr()) std::fprintf(stderr, "%s\n", text.c_str());
    std::lock_guard<std::mutex> lock(L().fileLock);
    const std::string path = LogPath();
    if (path.empty()) return true;
    std::vector<std::string> notes;
    plat::os::FileHandle h = OpenLog(path, notes);
    // The previous log is replaced; a line longer than the limit still gets
    // a file of its own.
    const int64_t size = h.Valid() ? h.Size() : 0;
    if (size > 0 && size + int64_t(text.size()) + 2 > kLogFileLimit) {
        (void)h.Close();
        RotateLog(path, notes);
        h = OpenLog(path, notes);
    }
    if (h.Valid()) AppendLines(std::move(h), notes, text);
    return true;
}

void SetLogFileForTesting(const std::string& path)
{
    L().overridePath = path;
}

void FatalError(const std::string& text)
{
    WriteLog("Fatal error: " + text);
    // Nothing is drawn under the last box: what draws may be what failed.
    plat::os::SetBoxWaitHook(nullptr);
    plat::os::ShowMessageBox({"Vantorel Qar - Fatal Error", text, plat::os::BoxIcon::Error, plat::os::BoxButtons::Ok, {}});
    WriteLog("Fatal error done");
    FrameworkStop();
    std::exit(kFatalExitCode);
}

void ShowWarning(const std::string& text)
{
    WriteLog("WARNING: " + text);
    ShowWarningBox(text);
}

void ShowWarningBox(const std::string& text)
{
    plat::os::ShowMessageBox({"Vantorel Qar - Warning", text, plat::os::BoxIcon::Warning, plat::os::BoxButtons::Ok, {}});
}

void AdminLog(const std::string& text)
{
    WriteLog("ADMIN: " + text);
    // A copy, so a console that detaches itself while it prints stays alive
    // until its call is over.
    TAdminConsoleCallback console = L().console;
    if (console) console(text);
    else L().backlog.push_back(text);
}

void SetAdminConsole(TAdminConsoleCallback callback)
{
    LogState& s = L();
    s.console = callback;
    std::vector<std::string> backlog;
    backlog.swap(s.backlog);
    if (callback) {
        callback("Clearing " + std::to_string(backlog.size()) + " messages.");
        for (const auto& line : backlog) callback(line);
    }
}
