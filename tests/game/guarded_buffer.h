// A buffer whose last byte sits just before a page that may not be touched:
// reading one byte past its end faults.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>

class GuardedBuffer {
public:
  GuardedBuffer(const void* bytes, size_t size) : m_size(size) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    m_span = (size + page - 1) / page * page + page;
    m_base = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, m_span, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + m_span - page, page, PAGE_NOACCESS, &old);
    m_data = m_base + m_span - page - size;
    if (size) std::memcpy(m_data, bytes, size);
  }
  ~GuardedBuffer() { VirtualFree(m_base, 0, MEM_RELEASE); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  const void* data() const { return m_data; }
  size_t size() const { return m_size; }

private:
  unsigned char* m_base = nullptr;
  unsigned char* m_data = nullptr;
  size_t m_size = 0;
  size_t m_span = 0;
};
