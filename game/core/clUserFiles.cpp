#include "clUserFiles.h"

#include "coreGameDiagnostics.h"
#include "osFiles.h"
#include "qz7core.h"
#include "qz7files.h"

#include <mutex>
#include <optional>

namespace os = plat::os;

namespace {
// More than this many kept copies of one file under one second's name is
// another program making them; the program gives up rather than loop.
constexpr int32_t kMaxSameSecond = 100;

std::mutex clockLock;
std::function<std::time_t()> clockSource;

std::time_t Now()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return clockSource ? clockSource() : std::time(nullptr);
}

std::string AsideName(const std::string& path, const std::string& why, int32_t n)
{
    const std::time_t t = Now();
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return path + "." + why + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
}

// Tries the names in turn with place(name) until one is free.
std::string FirstFreeName(const std::string& path, const std::string& why,
                          const std::function<os::NewNameResult(const std::string&)>& place)
{
    for (int32_t n = 1; n <= kMaxSameSecond; ++n) {
        const std::string name = AsideName(path, why, n);
        switch (place(name)) {
        case os::NewNameResult::Done: return name;
        case os::NewNameResult::Taken: continue;
        case os::NewNameResult::Failed: return std::string();
        }
    }
    return std::string();
}

// Reads a file of at most limit bytes (one byte more tells a file that grew
// since it was measured); nothing is moved. A result other than QZRES_OK
// leaves bytes empty.
int32_t ReadWithin(const std::string& path, int64_t limit, std::string& bytes)
{
    TQZFileHandle h;
    int32_t result = OpenFileHandle(path, true, false, h);
    char buffer[64 * 1024];
    while (result == QZRES_OK && int64_t(bytes.size()) <= limit) {
        const int64_t n = h.Read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) result = ErrorResult(QZRES_FILE_READ);
        else bytes.append(buffer, size_t(n));
    }
    if (result != QZRES_OK) bytes.clear();
    return result;
}

// What a copy is made of: a regular file within the data limit. Unlike
// ReadUserFile nothing is moved aside: a copy is kept because the file stays.
bool ReadCopySource(const std::string& path, std::string& bytes)
{
    const os::FileFacts facts = os::Facts(path);
    return facts.kind == os::FileKind::Regular && facts.size <= kUserDataFileLimit &&
           ReadWithin(path, kUserDataFileLimit, bytes) == QZRES_OK && int64_t(bytes.size()) <= kUserDataFileLimit;
}

// A copy made by writing, where the file system has no links: written in
// full under a temporary name first, so a half copy never takes the name.
os::NewNameResult WriteNoReplace(const std::string& bytes, const std::string& to)
{
    std::string temp;
    os::FileHandle h = os::CreateTempBeside(to, temp);
    if (!h.Valid()) return os::NewNameResult::Failed;
    bool written = bytes.empty() || h.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
    written = h.Close() && written;
    os::NewNameResult result = written ? os::RenameNoReplace(temp, to) : os::NewNameResult::Failed;
    if (result != os::NewNameResult::Done) (void)os::RemoveFile(temp);
    return result;
}

std::string SizeText(int64_t bytes)
{
    if (bytes >= (int64_t(1) << 20)) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (int64_t(1) << 10)) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

TUserFile Refuse(const std::string& path, const std::string& problem, const char* why)
{
    TUserFile file;
    file.state = TUserFileState::Refused;
    file.problem = problem;
    file.keptAs = KeepAside(path, why);
    WriteLog(ShownPath(path) + ": " + problem + "; not read" +
             (file.keptAs.empty() ? std::string(", and left where it is")
                                  : ", moved aside to " + ShownPath(file.keptAs)));
    return file;
}
}  // namespace

void SetKeepAsideClock(std::function<std::time_t()> now)
{
    std::lock_guard<std::mutex> guard(clockLock);
    clockSource = std::move(now);
}

TUserFile ReadUserFile(const std::string& path, int64_t limit)
{
    const os::FileFacts facts = os::Facts(path);
    if (!facts.exists) return TUserFile{};
    if (facts.kind != os::FileKind::Regular)
        return Refuse(path, std::string("it is ") + os::FileKindText(facts.kind) + ", not a file", kAsideNotAFile);
    const std::string tooLarge = "it is larger than " + SizeText(limit) + ", far more than the program ever writes there";
    if (facts.size > limit) return Refuse(path, tooLarge, kAsideTooLarge);
    TUserFile file;
    const int32_t result = ReadWithin(path, limit, file.bytes);
    if (result != QZRES_OK) {
        file.state = TUserFileState::Unreadable;
        file.problem = "it could not be read (" + ResultText(result) + ")";
        WriteLog(ShownPath(path) + ": " + file.problem);
        return file;
    }
    if (int64_t(file.bytes.size()) > limit) return Refuse(path, tooLarge, kAsideTooLarge);
    file.state = TUserFileState::Read;
    return file;
}

std::string KeepAside(const std::string& path, const std::string& why)
{
    std::string kept = FirstFreeName(path, why, [&](const std::string& name) { return os::RenameNoReplace(path, name); });
    if (kept.empty()) WriteLog("Unable to move " + ShownPath(path) + " aside");
    return kept;
}

std::string KeepCopyAside(const std::string& path, const std::string& why)
{
    // Without links the copy is written; its bytes are read once, at the
    // first name that needs them, and every later name is tried with them.
    std::optional<std::string> bytes;
    std::string kept = FirstFreeName(path, why, [&](const std::string& name) {
        const os::NewNameResult linked = os::LinkNoReplace(path, name);
        if (linked != os::NewNameResult::Failed) return linked;
        if (!bytes) {
            std::string read;
            if (!ReadCopySource(path, read)) return os::NewNameResult::Failed;
            bytes = std::move(read);
        }
        return WriteNoReplace(*bytes, name);
    });
    if (kept.empty()) WriteLog("Unable to keep a copy of " + ShownPath(path));
    else WriteLog("A copy of " + ShownPath(path) + " is kept as " + ShownPath(kept));
    return kept;
}

bool ClearWayFor(const std::string& path)
{
    const os::FileFacts facts = os::Facts(path);
    if (!facts.exists || facts.kind == os::FileKind::Regular) return true;
    const std::string kept = KeepAside(path, kAsideNotAFile);
    if (!kept.empty())
        WriteLog(ShownPath(path) + ": " + os::FileKindText(facts.kind) + " stood in the file's place; moved aside to " +
                 ShownPath(kept));
    return !kept.empty();
}
