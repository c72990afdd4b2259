// The files of the per-user folder as the program reads them: only a regular
// file within a size limit is read; a folder, a named pipe, a device or a
// file far larger than the program ever writes is named in the log and moved
// aside, never lost. What the program will not read again, or replaces while
// it is damaged, is kept beside it under a name that says why and when, once
// (clAsideNames): the same thing again is not kept twice.
#pragma once

#include "clAsideNames.h"

#include <cstdint>
#include <string>
#include <vector>

// Far above what the program writes to each: a few kilobytes of settings,
// version, saved game and progress; recordings and thumbnail caches that
// grow with use but stay within megabytes.
constexpr int64_t kUserTextFileLimit = int64_t(64) << 10;
constexpr int64_t kUserDataFileLimit = int64_t(64) << 20;

enum class TUserFileState { Absent, Read, Refused, Unreadable };

struct TUserFile {
    TUserFileState state = TUserFileState::Absent;
    std::string bytes;    // Read: the whole file
    std::string problem;  // Refused, Unreadable: what is wrong, for a person ("it is a folder, not a file")
    std::string keptAs;   // Refused: where it went; empty when it could not be moved and stays
};

// Reads the file when it is a regular file of at most limit bytes; anything
// else is logged and moved aside (Refused). A file that cannot be read stays
// where it is (Unreadable).
TUserFile ReadUserFile(const std::string& path, int64_t limit);

// Moves what stands at path aside (MoveAside): where it is kept now, or the
// one kept before that it equals (it is then removed, not kept twice);
// empty (logged) when it could not be moved.
std::string KeepAside(const std::string& path, const std::string& why);
// The same for a copy of a regular file: the original stays in place.
std::string KeepCopyAside(const std::string& path, const std::string& why);
// Before a file is written: anything but a regular file at its name is moved
// aside first. False when something stays in the way.
bool ClearWayFor(const std::string& path);

// A file read damaged at the start is kept beside its replacement, once:
// before the first write (damaged is then cleared). False when it could not
// be kept; nothing may replace it then.
bool KeepDamagedFirst(const std::string& path, bool& damaged);
// Writes a per-user file whole in place of the old one: a damaged one is
// kept first, anything that is no file moved out of the way. False (the
// old file as it was) when either fails or the text cannot be written.
bool WriteUserFile(const std::string& path, const std::string& text, bool& damaged);

// "N lines that are no setting (2, 5, ...)": how many, and the numbers of
// the first ten; empty for none.
std::string DroppedLinesText(const std::vector<int32_t>& numbers, const std::string& what);
// Logs "<name> is damaged; dropped: <the parts that are not empty, joined
// by "; ">. The file is kept beside the new one when <saved>" (saved: "the
// settings are saved"); nothing when every part is empty.
void LogDamaged(const std::string& name, const std::vector<std::string>& parts, const std::string& saved);
