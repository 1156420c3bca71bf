// CRC-32 on a background thread that moves a progress bar.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "net/crc32.h"

// Posted to the progress window's parent when a job ends: wParam the job's
// thread handle, lParam the checksum.
constexpr UINT kMsgCrc32Done = 44465;
// Bytes checksummed between two progress posts.
constexpr size_t kCrc32JobPiece = 102400;

// 0 for null bytes or length 0. When progress names no window: the checksum,
// as the three-argument form. Otherwise a thread checksums a copy of the
// bytes, setting the window's range to 0..100 and its position to the percent
// done after each piece, and the thread's handle is returned (the caller
// closes it; the thread's exit code is the checksum); 0 when no thread starts.
uintptr_t ComputeCrc32(const uint32_t table[kCrc32TableSize], const uint8_t* bytes, size_t length,
                       HWND progress);
