/*
 * Runs the CRC-32 on a thread of its own when a progress window is given. The calling side copies
 * the table and bytes into a Crc32Job, starts the thread and returns its handle. The thread
 * checksums the copy in pieces, posts progress and then kMsgCrc32Done to the window's parent, and
 * frees the job itself.
 */
#include "net/crc32_job.h"

#include <commctrl.h>

#include <cstring>
#include <new>

namespace {

struct Crc32Job {
    uint32_t table[kCrc32TableSize];
    uint8_t* bytes = nullptr;
    size_t length = 0;
    HWND progress = nullptr;
    HANDLE thread = nullptr;
};

void PostProgress(HWND progress, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window may be destroyed while the thread runs, and posting is then skipped.
    if (IsWindow(progress)) PostMessageA(progress, message, wParam, lParam);
}

DWORD WINAPI Crc32Thread(void* parameter)
{
    Crc32Job* job = static_cast<Crc32Job*>(parameter);
    PostProgress(job->progress, PBM_SETPOS, 0, 0);
    PostProgress(job->progress, PBM_SETRANGE32, 0, 100);
    uint32_t running = 0xFFFFFFFFu;
    for (size_t done = 0; done < job->length;) {
        size_t piece = job->length - done < kCrc32JobPiece ? job->length - done : kCrc32JobPiece;
        UpdateCrc32(job->table, job->bytes + done, piece, &running);
        done += piece;
        // The product is taken in 64 bits so large lengths cannot overflow. For example, 204800
        // done of 409600 posts 50.
        PostProgress(job->progress, PBM_SETPOS, WPARAM(uint64_t(done) * 100 / job->length), 0);
    }
    const uint32_t crc = ~running;
    if (IsWindow(job->progress)) {
        HWND parent = GetParent(job->progress);
        if (parent) PostMessageA(parent, kMsgCrc32Done, WPARAM(job->thread), LPARAM(crc));
    }
    delete[] job->bytes;
    delete job;
    return crc;
}

}  // namespace

uintptr_t ComputeCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length,
                       HWND progress)
{
    if (!bytes || length == 0) return 0;
    if (!progress || !IsWindow(progress)) return ComputeCrc32(table, bytes, length);
    Crc32Job* job = new (std::nothrow) Crc32Job;
    if (!job) return 0;
    job->bytes = new (std::nothrow) uint8_t[length];
    if (!job->bytes) {
        delete job;
        return 0;
    }
    // The job keeps its own copies: the caller's table and bytes may be gone
    // before it ends.
    std::memcpy(job->table, table, sizeof job->table);
    std::memcpy(job->bytes, bytes, length);
    job->length = length;
    job->progress = progress;
    // The thread starts suspended so that job->thread is set before the thread reads it for the
    // done message.
    job->thread = CreateThread(nullptr, 0, Crc32Thread, job, CREATE_SUSPENDED, nullptr);
    if (!job->thread) {
        delete[] job->bytes;
        delete job;
        return 0;
    }
    // The handle is read before resuming because the running thread deletes the job.
    HANDLE thread = job->thread;
    ResumeThread(thread);
    return uintptr_t(thread);
}
