/*
 * Reads and replaces per-user files and moves aside what will not be read, logging each outcome in
 * words for a person. ReadUserFile checks the entry's kind and size before reading and the length
 * after, and sends every refusal through Refuse, which moves the entry via KeepAside.
 * WriteUserFile chains KeepDamagedFirst, ClearWayFor and the write, stopping at the first that
 * fails, so a damaged file is copied aside before anything replaces it.
 */
#include "clUserFiles.h"

#include "coreGameDiagnostics.h"
#include "osFiles.h"
#include "qz7core.h"
#include "qz7files.h"

namespace os = plat::os;

namespace {
std::string SizeText(int64_t bytes)
{
    // Rounds down to whole units: 65536 gives "64 KiB", and 1536 gives "1 KiB".
    if (bytes >= (int64_t(1) << 20)) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (int64_t(1) << 10)) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

TUserFile Refuse(const std::string& path, const std::string& problem, const char* why)
{
    TUserFile file;
    file.state = TUserFileState::Refused;
    file.problem = problem;
    // keptAs is empty when the move failed, and the log line then says the file is left where it
    // is.
    file.keptAs = KeepAside(path, why);
    WriteLog(ShownPath(path) + ": " + problem + "; not read" +
             (file.keptAs.empty() ? std::string(", and left where it is")
                                  : ", moved aside to " + ShownPath(file.keptAs)));
    return file;
}
}  // namespace

TUserFile ReadUserFile(const std::string& path, int64_t limit)
{
    const os::FileFacts facts = os::Facts(path);
    // Absent carries no problem, and nothing is logged.
    if (!facts.exists) return TUserFile{};
    if (facts.kind != os::FileKind::Regular)
        return Refuse(path, std::string("it is ") + os::FileKindText(facts.kind) + ", not a file", kAsideNotAFile);
    const std::string tooLarge = "it is larger than " + SizeText(limit) + ", far more than the program ever writes there";
    // facts.size is the size when measured; the length read is checked again below in case the
    // file grew since.
    if (facts.size > limit) return Refuse(path, tooLarge, kAsideTooLarge);
    TUserFile file;
    const int32_t result = ReadFileWithin(path, limit, file.bytes);
    // An unreadable file is logged but never moved aside.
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
    const TAside aside = MoveAside(path, why);
    if (aside.result == TAsideResult::Failed) WriteLog("Unable to move " + ShownPath(path) + " aside");
    // AlreadyKept still returns the earlier name, so a caller gets a non-empty path although
    // nothing new was kept.
    if (aside.result == TAsideResult::AlreadyKept)
        WriteLog(ShownPath(path) + " equals " + ShownPath(aside.keptAs) + ", kept before: removed, not kept twice");
    return aside.keptAs;
}

std::string KeepCopyAside(const std::string& path, const std::string& why)
{
    const TAside aside = CopyAside(path, why, kUserDataFileLimit);
    switch (aside.result) {
    case TAsideResult::Failed: WriteLog("Unable to keep a copy of " + ShownPath(path)); break;
    case TAsideResult::Kept: WriteLog("A copy of " + ShownPath(path) + " is kept as " + ShownPath(aside.keptAs)); break;
    case TAsideResult::AlreadyKept:
        WriteLog(ShownPath(path) + " equals " + ShownPath(aside.keptAs) + ", kept before: no second copy");
        break;
    }
    return aside.keptAs;
}

bool ClearWayFor(const std::string& path)
{
    const os::FileFacts facts = os::Facts(path);
    // An absent name or a regular file needs nothing moved.
    if (!facts.exists || facts.kind == os::FileKind::Regular) return true;
    const std::string kept = KeepAside(path, kAsideNotAFile);
    if (!kept.empty())
        WriteLog(ShownPath(path) + ": " + os::FileKindText(facts.kind) + " stood in the file's place; moved aside to " +
                 ShownPath(kept));
    return !kept.empty();
}

bool KeepDamagedFirst(const std::string& path, bool& damaged)
{
    // If the copy fails, damaged stays set so the next write tries again. A file that no longer
    // exists clears it, since nothing is left to keep.
    if (damaged && IsFile(path) && KeepCopyAside(path, kAsideDamaged).empty()) return false;
    damaged = false;
    return true;
}

bool WriteUserFile(const std::string& path, const std::string& text, bool& damaged)
{
    // The order matters: the damaged file is copied before ClearWayFor or the write can change
    // what stands at path.
    return KeepDamagedFirst(path, damaged) && ClearWayFor(path) && WriteTextFile(path, text) == QZRES_OK;
}

std::string DroppedLinesText(const std::vector<int32_t>& numbers, const std::string& what)
{
    if (numbers.empty()) return std::string();
    std::string text = std::to_string(numbers.size()) + " lines " + what + " (";
    // Only the first ten numbers are listed: twelve numbers 1..12 with what "x" give "12 lines x
    // (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)".
    for (size_t i = 0; i < numbers.size() && i < 10; ++i) text += (i ? ", " : "") + std::to_string(numbers[i]);
    return text + (numbers.size() > 10 ? ", ...)" : ")");
}

void LogDamaged(const std::string& name, const std::vector<std::string>& parts, const std::string& saved)
{
    std::string text;
    for (const std::string& part : parts)
        if (!part.empty()) text += (text.empty() ? "" : "; ") + part;
    if (!text.empty())
        WriteLog(name + " is damaged; dropped: " + text + ". The file is kept beside the new one when " + saved);
}
