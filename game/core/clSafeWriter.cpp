/*
 * Writes the files of safe points, either at once through WriteSafeFile or through a TSafeWriter
 * whose single thread drains a queue guarded by lock_. QueueSafeFiles keeps one request per path,
 * the newest at the back. Run pops a file, sets busy_ and writes with the lock released, so Submit
 * never waits on the disk. Flush waits on idle_ for an empty queue with no write in progress, and
 * the global pointer decides which way KeepAtSafePoint goes.
 */
#include "clSafeWriter.h"

#include "clUserFiles.h"
#include "coreGameDiagnostics.h"
#include "osFiles.h"
#include "qz7files.h"

#include <algorithm>

namespace {
// Null sends every safe point's write to the caller's thread; set and read through atomic
// operations.
std::atomic<TSafeWriter*> safeWriter{nullptr};
}

bool WriteSafeFile(const TSafeFile& file)
{
    bool done = false;
    int error = 0;
    if (file.remove) {
        // A path that is already gone counts as removed, so a second removal still succeeds.
        done = !IsFile(file.path) || RemoveFile(file.path) == QZRES_OK;
        // The folder is flushed so the removal reaches the disk; its result does not change done.
        if (done) (void)plat::os::SyncFolder(FolderOf(file.path));
    } else {
        // Anything but a file in its place is moved aside first (logged there).
        done = ClearWayFor(file.path) &&
               WriteFileAtomic(file.path, file.bytes.data(), int64_t(file.bytes.size()), &error) == QZRES_OK;
    }
    if (!done)
        WriteLog("Unable to keep " + ShownPath(file.path) + (file.remove ? " removed" : "") +
                 (error ? ": " + WriteProblem(file.path, error) : std::string()));
    else if (!file.kept.empty())
        WriteLog(file.kept);
    return done;
}

// thread_ is declared last, so the thread starts only after the mutex, queue and flags it uses are
// built.
TSafeWriter::TSafeWriter() : thread_([this] { Run(); }) {}

TSafeWriter::~TSafeWriter()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void QueueSafeFiles(std::deque<TSafeFile>& queue, std::vector<TSafeFile> files)
{
    for (TSafeFile& file : files) {
        // The older request of the same file is not written: the newer one
        // takes its turn behind what was asked for before it, so files asked
        // for together (the progress, then its statistics) stay in order.
        std::erase_if(queue, [&](const TSafeFile& queued) { return queued.path == file.path; });
        queue.push_back(std::move(file));
    }
}

void TSafeWriter::Submit(std::vector<TSafeFile> files)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        QueueSafeFiles(queue_, std::move(files));
    }
    wake_.notify_one();
}

void TSafeWriter::Flush()
{
    std::unique_lock<std::mutex> guard(lock_);
    // busy_ covers a file that has been popped but not yet written; an empty queue alone would
    // return while that write is still running.
    idle_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void TSafeWriter::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        // The wait ends with an empty queue only when stopping_ is set, so files queued before a
        // stop are still written.
        if (queue_.empty()) break;  // stopping, all written
        TSafeFile file = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        guard.unlock();
        const bool done = WriteSafeFile(file);
        (done ? written_ : failed_).fetch_add(1);
        guard.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    // Wakes any Flush still waiting as the thread ends.
    idle_.notify_all();
}

void SetSafeWriter(TSafeWriter* writer)
{
    safeWriter.store(writer);
}

void KeepAtSafePoint(std::vector<TSafeFile> files)
{
    if (TSafeWriter* writer = safeWriter.load()) {
        writer->Submit(std::move(files));
        return;
    }
    for (const TSafeFile& file : files) (void)WriteSafeFile(file);
}

void FlushSafePoints()
{
    if (TSafeWriter* writer = safeWriter.load()) writer->Flush();
}
