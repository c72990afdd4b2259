// The files kept at safe points of play (the game in progress, the
// progress), written on a thread of their own. Each is written as every
// file of the per-user folder is, whole or not at all: a temporary file
// flushed to the disk, renamed over the old one, the folder flushed. That
// takes the disk milliseconds that no frame waits for. Writes go in the
// order asked; a file asked for again before its turn is written once, with
// the newest bytes, in the place of the newer request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TSafeFile {
    std::string path;
    std::string bytes;
    bool remove = false;  // the file goes instead (a game that is over)
    std::string kept;     // logged once the file is on the disk; empty: nothing
};

// Writes (or removes) one file now, logging the outcome; true when done.
bool WriteSafeFile(const TSafeFile& file);
// Adds the files to the queue of writes to come: a file already queued
// leaves its place, the newer bytes going in behind the rest.
void QueueSafeFiles(std::deque<TSafeFile>& queue, std::vector<TSafeFile> files);

class TSafeWriter {
public:
    TSafeWriter();
    // Writes what is still queued, then stops.
    ~TSafeWriter();
    TSafeWriter(const TSafeWriter&) = delete;
    TSafeWriter& operator=(const TSafeWriter&) = delete;

    void Submit(std::vector<TSafeFile> files);
    // Returns once everything submitted before is written (or failed).
    void Flush();
    // Files written and writes that failed, since the start.
    int64_t Written() const { return written_.load(); }
    int64_t Failed() const { return failed_.load(); }

private:
    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<TSafeFile> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<int64_t> written_{0};
    std::atomic<int64_t> failed_{0};
    std::thread thread_;
};

// The writer the safe points use (the engine's); without one (tests of a
// single manager, tools) they write at once on the caller's thread.
void SetSafeWriter(TSafeWriter* writer);
void KeepAtSafePoint(std::vector<TSafeFile> files);
// Every write of a safe point done: called before the same files are
// written or removed another way, so an older write never lands after it.
void FlushSafePoints();
