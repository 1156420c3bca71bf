/*
 * Implements a reference-counted, copy-on-write string of ANSI or double-byte text. Each non-empty
 * string's m_pchData points at the text of a heap block from Alloc: a header with refs, length and
 * capacity, then capacity+1 bytes. Copies share one block and raise refs, and every write first
 * goes through Reserve, CopyBeforeWrite or GetBuffer, which clone a shared block. Empty strings
 * point at one static block whose refs is -1, so it is never counted or freed. The scanning
 * members step one character at a time with CharWidth, so the trail byte of a double-byte
 * character is never matched or changed as if it stood alone.
 */
#include "platform/classlib/cstring.h"
#include "platform/classlib/afx_core.h"
#include <stdio.h>
#include <string.h>
#include <new>

namespace {
// Longest string-table entry LoadString reads (a string resource holds at most 65535 UTF-16 units).
const int kMaxLoadStringBytes = 2 * 65535 + 1;

// Laid out like the Data header so EmptyData can hand it out; zero supplies the zero bytes the
// shared empty text reads as.
struct EmptyBlock {
    LONG refs;
    int length;
    int capacity;
    char zero[8];
};
// refs -1 marks the static block: Release, the copy paths and GetRefCount all test refs < 0, so it
// is never counted or deleted.
EmptyBlock g_empty = {-1, 0, 0, {0}};

// Space, tab, LF, VT, FF and CR only; bytes of 0x80 and above never count as space, so lead bytes
// stop a trim.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Only ASCII letters change, so bytes of a double-byte character pass through untouched.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

// Width in bytes of the character at s[i] of a text of length n: 2 for a lead
// byte followed by a byte, else 1 (a lead byte at the very end stands alone).
static inline int CharWidth(const char* s, int i, int n)
{
    return (i + 1 < n && CString::IsLeadByte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}

CString::Data* CString::EmptyData() { return reinterpret_cast<Data*>(&g_empty); }

// Negative capacity is clamped to 0. The block holds the header, capacity bytes and one more for
// the terminator, and starts with a single owner and empty text.
CString::Data* CString::Alloc(int capacity)
{
    if (capacity < 0) capacity = 0;
    void* block = ::operator new(sizeof(Data) + size_t(capacity) + 1);
    Data* d = static_cast<Data*>(block);
    d->refs = 1;
    d->length = 0;
    d->capacity = capacity;
    d->chars()[0] = 0;
    return d;
}

// The static empty block is skipped; any other block is freed by whichever owner's atomic
// decrement brings refs to 0.
void CString::Release(Data* d)
{
    if (d->refs < 0) return;
    if (InterlockedDecrement(&d->refs) == 0) ::operator delete(d);
}

CString::CString() : m_pchData(EmptyData()->chars()) {}

CString::CString(const CString& s) : m_pchData(s.m_pchData)
{
    if (data()->refs >= 0) InterlockedIncrement(&data()->refs);
}

// The source is left on the static empty block, so no count changes hands.
CString::CString(CString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = EmptyData()->chars(); }

CString::CString(const char* s) : m_pchData(EmptyData()->chars())
{
    if (s) Assign(s, int(strlen(s)));
}

// Exactly length bytes are copied, embedded zeros included; a null pointer or length <= 0 gives an
// empty string.
CString::CString(const char* s, int length) : m_pchData(EmptyData()->chars())
{
    if (s && length > 0) Assign(s, length);
}

CString::CString(char ch, int repeat) : m_pchData(EmptyData()->chars())
{
    if (repeat > 0) {
        Data* d = Alloc(repeat);
        memset(d->chars(), ch, size_t(repeat));
        d->length = repeat;
        d->chars()[repeat] = 0;
        m_pchData = d->chars();
    }
}

CString::CString(const wchar_t* s) : m_pchData(EmptyData()->chars()) { *this = s; }

CString::~CString() { Release(data()); }

// Equal pointers mean the same block, two empties included, so nothing happens. The new block is
// counted before the old one is released, so an old block this string alone owns is freed last.
CString& CString::operator=(const CString& s)
{
    if (m_pchData != s.m_pchData) {
        Data* old = data();
        m_pchData = s.m_pchData;
        if (data()->refs >= 0) InterlockedIncrement(&data()->refs);
        Release(old);
    }
    return *this;
}

CString& CString::operator=(CString&& s) noexcept
{
    if (this != &s) {
        Release(data());
        m_pchData = s.m_pchData;
        s.m_pchData = EmptyData()->chars();
    }
    return *this;
}

CString& CString::operator=(const char* s)
{
    if (!s) {
        Empty();
        return *this;
    }
    Assign(s, int(strlen(s)));
    return *this;
}

CString& CString::operator=(char ch)
{
    Assign(&ch, 1);
    return *this;
}

// The first call measures bytes including the terminator: for L"ab" n = 3, so the buffer gets 3
// bytes and the length is set to 2. n <= 1 covers both a failed conversion (0) and an empty
// result.
CString& CString::operator=(const wchar_t* s)
{
    if (!s || !*s) {
        Empty();
        return *this;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        Empty();
        return *this;
    }
    char* p = GetBuffer(n);
    WideCharToMultiByte(CP_ACP, 0, s, -1, p, n, nullptr, nullptr);
    ReleaseBuffer(n - 1);
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    // keep holds a counted reference, so the source bytes outlive Reserve even when Reserve frees
    // this string's own block.
    CString keep(s);  // s may be *this
    Append(keep.m_pchData, keep.GetLength());
    return *this;
}

CString& CString::operator+=(const char* s)
{
    if (s) {
        CString keep(s);  // s may point into this string's buffer
        Append(keep.m_pchData, keep.GetLength());
    }
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

// A fresh block is filled before the old one is released, so s may point into this string's
// current text.
void CString::Assign(const char* s, int length)
{
    if (length <= 0) {
        Empty();
        return;
    }
    Data* d = Alloc(length);
    memcpy(d->chars(), s, size_t(length));
    d->chars()[length] = 0;
    d->length = length;
    Release(data());
    m_pchData = d->chars();
}

// Returns early only when this string alone owns a block with enough room. A sole owner grows to
// at least double: capacity 10, need 11, gives 20. A shared or static block is cloned at the size
// asked for, never below the current length.
void CString::Reserve(int capacity)
{
    Data* d = data();
    if (d->refs == 1 && d->capacity >= capacity) return;
    int newCap = capacity;
    if (d->refs == 1 && newCap < d->capacity * 2) newCap = d->capacity * 2;  // amortised growth
    if (newCap < d->length) newCap = d->length;
    Data* n = Alloc(newCap);
    memcpy(n->chars(), d->chars(), size_t(d->length) + 1);
    n->length = d->length;
    Release(d);
    m_pchData = n->chars();
}

// Empty text is left on its block, so the static empty block is never cloned here.
void CString::CopyBeforeWrite()
{
    if (data()->refs != 1 && data()->length > 0) Reserve(data()->length);
}

// Reserve may free the current block, so s must not point into this string; the += operators copy
// their source first for that reason.
void CString::Append(const char* s, int length)
{
    if (length <= 0) return;
    int old = GetLength();
    Reserve(old + length);
    memcpy(m_pchData + old, s, size_t(length));
    data()->length = old + length;
    m_pchData[old + length] = 0;
}

void CString::Empty()
{
    Release(data());
    m_pchData = EmptyData()->chars();
}

char CString::GetAt(int index) const { return (index >= 0 && index < GetLength()) ? m_pchData[index] : 0; }

void CString::SetAt(int index, char ch)
{
    if (index < 0 || index >= GetLength()) return;
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

long CString::GetRefCount() const { return data()->refs < 0 ? 0 : data()->refs; }

int CString::Compare(const char* s) const { return strcmp(m_pchData, s ? s : ""); }

// Character widths come from this string only. For "abc" against "ABD", a/A and b/B fold equal,
// then c < d gives -1. When one string is a prefix of the other, the shorter sorts first.
int CString::CompareNoCase(const char* s) const
{
    if (!s) s = "";
    const char* a = m_pchData;
    int na = GetLength(), nb = int(strlen(s)), i = 0;
    while (i < na && i < nb) {
        int w = CharWidth(a, i, na);
        for (int k = 0; k < w; ++k) {
            // only single-byte characters fold; both bytes of a double-byte one compare as they are
            char ca = w == 1 ? LowerAscii(a[i + k]) : a[i + k];
            char cb = w == 1 ? LowerAscii(s[i + k]) : s[i + k];
            if (ca != cb) return (unsigned char)ca < (unsigned char)cb ? -1 : 1;
        }
        i += w;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int CString::Collate(const char* s) const
{
    int r = CompareStringA(LOCALE_USER_DEFAULT, 0, m_pchData, -1, s ? s : "", -1);
    // CompareStringA returns 1, 2 or 3 for less, equal or greater, so r - 2 yields -1, 0 or 1; 0
    // means the call failed, and byte order is used instead.
    return r == 0 ? Compare(s) : r - 2;
}

CString CString::Mid(int first) const { return Mid(first, GetLength() - first); }

// first and count are clamped into the text: "hello".Mid(3, 10) gives count 2 and "lo". Asking for
// the whole string returns a shared copy without allocating.
CString CString::Mid(int first, int count) const
{
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    int n = GetLength();
    if (first > n) first = n;
    if (count > n - first) count = n - first;
    if (first == 0 && count == n) return *this;
    return CString(m_pchData + first, count);
}

CString CString::Left(int count) const { return Mid(0, count); }

// "hello".Right(2) becomes Mid(3, 2), which is "lo".
CString CString::Right(int count) const
{
    int n = GetLength();
    if (count < 0) count = 0;
    if (count > n) count = n;
    return Mid(n - count, count);
}

// Stops at the first double-byte character, since only single-byte characters can match set; a
// null set gives an empty string.
CString CString::SpanIncluding(const char* set) const
{
    if (!set) return CString();
    int n = GetLength(), i = 0;
    while (i < n && CharWidth(m_pchData, i, n) == 1 && strchr(set, m_pchData[i])) ++i;
    return Left(i);
}

// Double-byte characters are always kept; a null set returns the whole string.
CString CString::SpanExcluding(const char* set) const
{
    if (!set) return *this;
    int n = GetLength(), i = 0;
    while (i < n) {
        int w = CharWidth(m_pchData, i, n);
        if (w == 1 && strchr(set, m_pchData[i])) break;
        i += w;
    }
    return Left(i);
}

void CString::MakeUpper()
{
    CopyBeforeWrite();
    int n = GetLength();
    // Only the first byte of each character is passed to UpperAscii, and a lead byte is never an
    // ASCII letter, so double-byte characters stay as they are.
    for (int i = 0; i < n; i += CharWidth(m_pchData, i, n)) m_pchData[i] = UpperAscii(m_pchData[i]);
}

void CString::MakeLower()
{
    CopyBeforeWrite();
    int n = GetLength();
    for (int i = 0; i < n; i += CharWidth(m_pchData, i, n)) m_pchData[i] = LowerAscii(m_pchData[i]);
}

void CString::MakeReverse()
{
    // reverses characters, keeping each double-byte character's byte order
    int n = GetLength();
    if (n < 2) return;
    CString out;
    char* o = out.GetBuffer(n);
    int i = 0;
    while (i < n) {
        int w = CharWidth(m_pchData, i, n);
        // Each character is copied to its mirrored slot. For "a" followed by a two-byte character
        // XY (n = 3), "a" lands at 2 and XY at 0, giving XY then "a".
        memcpy(o + n - i - w, m_pchData + i, size_t(w));
        i += w;
    }
    out.ReleaseBuffer(n);
    *this = out;
}

int CString::Replace(char oldCh, char newCh)
{
    if (oldCh == newCh) return 0;
    int n = GetLength(), count = 0;
    for (int i = 0; i < n; i += CharWidth(m_pchData, i, n)) {
        if (m_pchData[i] == oldCh && CharWidth(m_pchData, i, n) == 1) {
            // The string is unshared only once, at the first match, and only single-byte
            // occurrences are changed.
            if (count == 0) CopyBeforeWrite();
            m_pchData[i] = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText) return 0;
    if (!newText) newText = "";
    int oldLen = int(strlen(oldText)), newLen = int(strlen(newText));
    int n = GetLength(), count = 0, i = 0;
    CString out;
    int copied = 0;
    // Matches are tried only at character starts and do not overlap. "aaa" with "aa" replaced by
    // "b" matches at 0, jumps to 2, then stops since 2 + 2 > 3: the result is "ba", count 1.
    while (i + oldLen <= n) {
        if (memcmp(m_pchData + i, oldText, size_t(oldLen)) == 0) {
            out.Append(m_pchData + copied, i - copied);
            out.Append(newText, newLen);
            i += oldLen;
            copied = i;
            ++count;
        } else {
            i += CharWidth(m_pchData, i, n);
        }
    }
    // With no match the string is left as it was, shared block included.
    if (count == 0) return 0;
    out.Append(m_pchData + copied, n - copied);
    *this = out;
    return count;
}

int CString::Remove(char ch)
{
    int n = GetLength(), count = 0;
    CString out;
    char* o = out.GetBuffer(n);
    int j = 0;
    for (int i = 0; i < n;) {
        int w = CharWidth(m_pchData, i, n);
        if (w == 1 && m_pchData[i] == ch)
            ++count;
        else {
            memcpy(o + j, m_pchData + i, size_t(w));
            j += w;
        }
        i += w;
    }
    out.ReleaseBuffer(j);
    // Only single-byte occurrences of ch are dropped; the rebuilt copy replaces this text only
    // when something was removed.
    if (count) *this = out;
    return count;
}

int CString::Insert(int index, char ch)
{
    char s[2] = {ch, 0};
    return Insert(index, s);
}

// index is clamped into 0..length. keep copies s because Reserve may free a buffer s points into.
// The move includes the terminator. For "abc", Insert(1, "XY") gives "aXYbc" and returns 5.
int CString::Insert(int index, const char* s)
{
    int n = GetLength();
    if (index < 0) index = 0;
    if (index > n) index = n;
    int add = s ? int(strlen(s)) : 0;
    if (add == 0) return n;
    CString keep(s);
    Reserve(n + add);
    memmove(m_pchData + index + add, m_pchData + index, size_t(n - index) + 1);
    memcpy(m_pchData + index, keep.m_pchData, size_t(add));
    data()->length = n + add;
    return n + add;
}

// Returns the new length. An index past the end or count <= 0 changes nothing, and count is cut to
// the characters that remain.
int CString::Delete(int index, int count)
{
    int n = GetLength();
    if (index < 0) index = 0;
    if (count <= 0 || index >= n) return n;
    if (count > n - index) count = n - index;
    CopyBeforeWrite();
    memmove(m_pchData + index, m_pchData + index + count, size_t(n - index - count) + 1);
    data()->length = n - count;
    return n - count;
}

void CString::TrimLeft()
{
    int n = GetLength(), i = 0;
    while (i < n && IsSpace((unsigned char)m_pchData[i])) ++i;
    if (i) Delete(0, i);
}

void CString::TrimLeft(char target)
{
    char set[2] = {target, 0};
    TrimLeft(set);
}

// Stops at the first double-byte character; a null or empty target set leaves the text unchanged.
void CString::TrimLeft(const char* targets)
{
    if (!targets || !*targets) return;
    int n = GetLength(), i = 0;
    while (i < n && CharWidth(m_pchData, i, n) == 1 && strchr(targets, m_pchData[i])) ++i;
    if (i) Delete(0, i);
}

void CString::TrimRight()
{
    // walk forward so a trail byte is never taken for a single-byte character
    int n = GetLength(), end = 0;
    for (int i = 0; i < n;) {
        int w = CharWidth(m_pchData, i, n);
        // end is the position just past the last character kept: for "ab  " it ends at 2, and
        // Delete(2, 2) trims the spaces.
        if (w == 2 || !IsSpace((unsigned char)m_pchData[i])) end = i + w;
        i += w;
    }
    if (end < n) Delete(end, n - end);
}

void CString::TrimRight(char target)
{
    char set[2] = {target, 0};
    TrimRight(set);
}

void CString::TrimRight(const char* targets)
{
    if (!targets || !*targets) return;
    int n = GetLength(), end = 0;
    for (int i = 0; i < n;) {
        int w = CharWidth(m_pchData, i, n);
        if (w == 2 || !strchr(targets, m_pchData[i])) end = i + w;
        i += w;
    }
    if (end < n) Delete(end, n - end);
}

// Walks whole characters from 0. With a two-byte character at 0, index 1 is skipped over (i jumps
// to 2), so it returns false. Any index past the end is false.
bool CString::IsCharStart(int index) const
{
    int n = GetLength(), i = 0;
    while (i < index && i < n) i += CharWidth(m_pchData, i, n);
    return i == index;
}

int CString::Find(char ch, int start) const
{
    char s[2] = {ch, 0};
    // A zero char would become an empty search string, which would match at once, so it is
    // refused.
    if (ch == 0) return -1;
    return Find(s, start);
}

int CString::Find(const char* sub, int start) const
{
    int n = GetLength();
    if (!sub || start < 0 || start > n) return -1;
    int m = int(strlen(sub));
    // start from the first character boundary at or after start
    int i = 0;
    while (i < start) i += CharWidth(m_pchData, i, n);
    for (; i + m <= n; i += CharWidth(m_pchData, i, n)) {
        if (memcmp(m_pchData + i, sub, size_t(m)) == 0) return i;
        if (i == n) break;
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    int n = GetLength(), found = -1;
    for (int i = 0; i < n; i += CharWidth(m_pchData, i, n))
        if (m_pchData[i] == ch && CharWidth(m_pchData, i, n) == 1) found = i;
    return found;
}

int CString::FindOneOf(const char* set) const
{
    if (!set) return -1;
    int n = GetLength();
    for (int i = 0; i < n; i += CharWidth(m_pchData, i, n))
        if (CharWidth(m_pchData, i, n) == 1 && strchr(set, m_pchData[i])) return i;
    return -1;
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// va_copy is needed because the measuring pass consumes its list. The text goes into a separate
// string before it is assigned, so arguments that point into this string stay readable. need <= 0
// (empty output or a format error) gives an empty string.
void CString::FormatV(const char* format, va_list args)
{
    if (!format) {
        Empty();
        return;
    }
    va_list copy;
    va_copy(copy, args);
    int need = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (need <= 0) {
        Empty();
        return;
    }
    CString out;
    char* p = out.GetBuffer(need);
    vsnprintf(p, size_t(need) + 1, format, args);
    out.ReleaseBuffer(need);
    *this = out;
}

void CString::AppendFormat(const char* format, ...)
{
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    *this += more;
}

bool CString::LoadString(UINT id)
{
    HINSTANCE module = AfxGetResourceHandle();
    int size = 256;
    while (size <= kMaxLoadStringBytes) {
        char* p = GetBuffer(size);
        int got = ::LoadStringA(module, id, p, size);
        // A result of size - 1 may mean the entry was cut short, so the buffer doubles from 256 up
        // to kMaxLoadStringBytes, where any result is accepted. A missing entry (0) leaves the
        // string empty and returns false.
        if (got < size - 1 || size == kMaxLoadStringBytes) {
            ReleaseBuffer(got > 0 ? got : 0);
            return got > 0;
        }
        size = size * 2 > kMaxLoadStringBytes ? kMaxLoadStringBytes : size * 2;
    }
    return false;
}

char* CString::GetBuffer(int minLength)
{
    if (minLength < GetLength()) minLength = GetLength();
    // Afterwards this string alone owns a counted block with room for max(minLength, current
    // length) bytes plus a terminator, holding the old text. The pointer stays valid until the
    // next change to the string; ReleaseBuffer must fix the length after writing.
    if (data()->refs < 0 || data()->refs > 1 || data()->capacity < minLength) {
        Data* d = data();
        Data* n = Alloc(minLength);
        memcpy(n->chars(), d->chars(), size_t(d->length) + 1);
        n->length = d->length;
        Release(d);
        m_pchData = n->chars();
    }
    return m_pchData;
}

char* CString::GetBufferSetLength(int length)
{
    if (length < 0) length = 0;
    GetBuffer(length);
    if (data()->refs < 0) return m_pchData;
    data()->length = length;
    m_pchData[length] = 0;
    return m_pchData;
}

void CString::ReleaseBuffer(int newLength)
{
    Data* d = data();
    if (d->refs < 0) return;  // the empty buffer: nothing was written
    int cap = d->capacity;
    // -1 means measure the written text, looking no further than capacity; any length beyond
    // capacity is cut to it before the terminator is written.
    if (newLength < 0) newLength = int(strnlen(m_pchData, size_t(cap)));
    if (newLength > cap) newLength = cap;
    d->length = newLength;
    m_pchData[newLength] = 0;
}

void CString::FreeExtra()
{
    // Only a sole owner with unused capacity is reallocated; the copy gets exactly the text's
    // length.
    if (data()->refs == 1 && data()->capacity > data()->length) {
        CString copy(m_pchData, GetLength());
        *this = copy;
    }
}

// r starts out sharing a; the append then unshares it through Reserve, so a is never changed.
CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
