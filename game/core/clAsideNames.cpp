#include "clAsideNames.h"

#include "osFiles.h"
#include "qz7core.h"
#include "qz7files.h"

#include <mutex>
#include <optional>
#include <vector>

namespace os = plat::os;

namespace {
// More than this many kept copies of one file under one second's name is
// another program making them; the program gives up rather than loop.
constexpr int32_t kMaxSameSecond = 100;
constexpr int64_t kCompareChunk = 64 * 1024;

std::mutex clockLock;
std::function<std::time_t()> clockSource;

std::time_t Now()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return clockSource ? clockSource() : std::time(nullptr);
}

// "<base>-YYYY-MM-DD-hhmmss", and "-<n>" from the second on.
std::string DatedName(const std::string& base, int32_t n)
{
    const std::time_t t = Now();
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return base + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
}

// Tries the names in turn with place(name) until one is free.
std::string FirstFreeName(const std::string& base, const std::function<os::NewNameResult(const std::string&)>& place)
{
    for (int32_t n = 1; n <= kMaxSameSecond; ++n) {
        const std::string name = DatedName(base, n);
        switch (place(name)) {
        case os::NewNameResult::Done: return name;
        case os::NewNameResult::Taken: continue;
        case os::NewNameResult::Failed: return std::string();
        }
    }
    return std::string();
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

bool SameBytes(const std::string& a, const std::string& b)
{
    os::FileHandle ha = os::OpenFile(a, os::OpenMode::Read), hb = os::OpenFile(b, os::OpenMode::Read);
    if (!ha.Valid() || !hb.Valid()) return false;
    std::vector<char> ba(kCompareChunk), bb(kCompareChunk);
    for (;;) {
        const int64_t na = ha.Read(ba.data(), kCompareChunk), nb = hb.Read(bb.data(), kCompareChunk);
        if (na < 0 || nb < 0 || na != nb) return false;
        if (na == 0) return true;
        if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    }
}

// Two entries that keep the same thing: the same bytes, the same link, a
// pipe or socket as another (they hold nothing), the same device. Folders
// are never taken for each other.
bool SameEntry(const std::string& a, const os::FileFacts& fa, const std::string& b, const os::FileFacts& fb)
{
    if (!fa.exists || fa.kind != fb.kind) return false;
    switch (fa.kind) {
    case os::FileKind::Regular: return fa.size == fb.size && SameBytes(a, b);
    case os::FileKind::Link: return fa.linkText == fb.linkText;
    case os::FileKind::Pipe:
    case os::FileKind::Socket: return true;
    case os::FileKind::Device: return fa.device == fb.device;
    case os::FileKind::None:
    case os::FileKind::Folder: return false;
    }
    return false;
}
}  // namespace

int32_t ReadFileWithin(const std::string& path, int64_t limit, std::string& bytes)
{
    TQZFileHandle h;
    int32_t result = OpenFileHandle(path, true, false, h);
    char buffer[kCompareChunk];
    while (result == QZRES_OK && int64_t(bytes.size()) <= limit) {
        const int64_t n = h.Read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) result = ErrorResult(QZRES_FILE_READ);
        else bytes.append(buffer, size_t(n));
    }
    if (result != QZRES_OK) bytes.clear();
    return result;
}

std::string MakeDatedFolder(const std::string& folder, const std::string& name)
{
    return FirstFreeName(folder + name, [](const std::string& path) {
        switch (os::MakeFolder(path)) {
        case os::MakeFolderResult::Created: return os::NewNameResult::Done;
        case os::MakeFolderResult::Exists: return os::NewNameResult::Taken;
        case os::MakeFolderResult::Failed: break;
        }
        return os::NewNameResult::Failed;
    });
}

void SetKeepAsideClock(std::function<std::time_t()> now)
{
    std::lock_guard<std::mutex> guard(clockLock);
    clockSource = std::move(now);
}

std::string EqualKeptEntry(const std::string& path, const std::string& why)
{
    const os::FileFacts facts = os::EntryFacts(path);
    if (!facts.exists || facts.kind == os::FileKind::Folder) return std::string();
    const std::string native = os::NativePath(path);
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : native.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const std::string prefix = name + "." + why + "-";
    std::vector<os::FolderEntry> entries;
    if (!os::ListFolder(folder, entries)) return std::string();
    for (const os::FolderEntry& e : entries) {
        if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string kept = folder + e.name;
        if (SameEntry(native, facts, kept, os::EntryFacts(kept))) return path + e.name.substr(name.size());
    }
    return std::string();
}

TAside MoveAside(const std::string& path, const std::string& why)
{
    const std::string equal = EqualKeptEntry(path, why);
    // What is kept already need not be kept twice; one that will not go is
    // still moved.
    if (!equal.empty() && os::RemoveFile(path)) return {TAsideResult::AlreadyKept, equal};
    std::string kept = FirstFreeName(path + "." + why, [&](const std::string& name) { return os::RenameNoReplace(path, name); });
    return {kept.empty() ? TAsideResult::Failed : TAsideResult::Kept, kept};
}

TAside CopyAside(const std::string& path, const std::string& why, int64_t limit)
{
    const os::FileFacts facts = os::Facts(path);
    if (facts.kind != os::FileKind::Regular || facts.size > limit) return {};
    if (std::string equal = EqualKeptEntry(path, why); !equal.empty()) return {TAsideResult::AlreadyKept, equal};
    // Without links the copy is written; its bytes are read once, at the
    // first name that needs them, and every later name is tried with them.
    std::optional<std::string> bytes;
    std::string kept = FirstFreeName(path + "." + why, [&](const std::string& name) {
        const os::NewNameResult linked = os::LinkNoReplace(path, name);
        if (linked != os::NewNameResult::Failed) return linked;
        if (!bytes) {
            std::string read;
            if (ReadFileWithin(path, limit, read) != QZRES_OK || int64_t(read.size()) > limit)
                return os::NewNameResult::Failed;
            bytes = std::move(read);
        }
        return WriteNoReplace(*bytes, name);
    });
    return {kept.empty() ? TAsideResult::Failed : TAsideResult::Kept, kept};
}
