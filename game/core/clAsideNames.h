// Where the program keeps what it will not read again, or replaces while it
// is damaged: beside it, as "<name>.<why>-YYYY-MM-DD-hhmmss" ("-2", "-3", ...
// when that is taken), never replacing anything kept before, and never the
// same twice: what equals one kept before for the same reason (the same
// bytes, the same link, a named pipe as one before) is not kept again.
// Nothing here writes the log, which uses it for its own file.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// Why a file was kept aside: the word in its new name.
inline constexpr const char* kAsideFailedToLoad = "failed-to-load";
inline constexpr const char* kAsideDamaged = "damaged";
inline constexpr const char* kAsideTooLarge = "too-large";
inline constexpr const char* kAsideNotAFile = "not-a-file";

// The local time the names are made from; tests fix it (empty: the clock).
void SetKeepAsideClock(std::function<std::time_t()> now);

enum class TAsideResult {
    Kept,        // keptAs is the new name
    AlreadyKept, // keptAs is the earlier one it equals; a moved entry is removed
    Failed,      // nothing changed (or, for a copy, nothing was kept)
};
struct TAside {
    TAsideResult result = TAsideResult::Failed;
    std::string keptAs;
};

// Moves what stands at path aside: a symbolic link itself, never what it
// points to. One equal to an entry kept before for the same reason is
// removed instead.
TAside MoveAside(const std::string& path, const std::string& why);
// Keeps a copy of the regular file at path (of at most limit bytes), which
// stays in place: a hard link where the file system has them, else a copy
// written in full under a temporary name first. Nothing new when an equal
// copy is kept already.
TAside CopyAside(const std::string& path, const std::string& why, int64_t limit);

// A new folder in folder (with its trailing separator), named
// "<name>-YYYY-MM-DD-hhmmss" ("-2", ... when taken); empty when none could
// be made.
std::string MakeDatedFolder(const std::string& folder, const std::string& name);

// Reads a file of at most limit bytes; one byte more tells a file that grew
// since it was measured. A result other than QZRES_OK leaves bytes empty.
int32_t ReadFileWithin(const std::string& path, int64_t limit, std::string& bytes);

// An entry kept before for why beside path that equals what stands at path
// now; empty when there is none.
std::string EqualKeptEntry(const std::string& path, const std::string& why);
