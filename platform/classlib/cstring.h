// CString: reference-counted 8-bit text in the ANSI code page (936 here),
// copied on write. Searching, replacing, trimming and case mapping step over
// double-byte characters, so a match never starts on a trail byte; Mid, Left,
// Right, Insert and Delete count bytes, as their callers do.
// Pass a CString to Format and other variadic calls as GetString() or
// (const char*)s: a class object cannot travel through "..." here.
#pragma once
#include <windows.h>
#include <stdarg.h>

class CString {
public:
    CString();
    CString(const CString& s);
    CString(CString&& s) noexcept;
    CString(const char* s);
    CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
    CString(const char* s, int length);
    CString(char ch, int repeat = 1);
    CString(const wchar_t* s);  // converted from UTF-16 in the ANSI code page
    ~CString();

    CString& operator=(const CString& s);
    CString& operator=(CString&& s) noexcept;
    CString& operator=(const char* s);
    CString& operator=(const unsigned char* s) { return *this = reinterpret_cast<const char*>(s); }
    CString& operator=(char ch);
    CString& operator=(const wchar_t* s);
    CString& operator+=(const CString& s);
    CString& operator+=(const char* s);
    CString& operator+=(char ch);

    int GetLength() const { return data()->length; }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    operator const char*() const { return m_pchData; }
    const char* GetString() const { return m_pchData; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    void TrimLeft();
    void TrimLeft(char target);
    void TrimLeft(const char* targets);
    void TrimRight();
    void TrimRight(char target);
    void TrimRight(const char* targets);
    void Trim()
    {
        TrimRight();
        TrimLeft();
    }

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...);
    bool LoadString(UINT id);

    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    char* LockBuffer() { return GetBuffer(0); }
    void UnlockBuffer() {}
    void FreeExtra();

    // Reference count of the shared buffer (0 for the shared empty one); for tests.
    long GetRefCount() const;

    static bool IsLeadByte(unsigned char b) { return IsDBCSLeadByte(b) != FALSE; }

private:
    struct Data {
        volatile LONG refs;  // -1: the static empty buffer, never freed
        int length;
        int capacity;
        char* chars() { return reinterpret_cast<char*>(this + 1); }
    };
    Data* data() const { return reinterpret_cast<Data*>(m_pchData) - 1; }
    static Data* EmptyData();
    static Data* Alloc(int capacity);
    static void Release(Data* d);
    void Assign(const char* s, int length);
    void Append(const char* s, int length);
    void CopyBeforeWrite();
    void Reserve(int capacity);  // unshared with at least this capacity, content kept
    bool IsCharStart(int index) const;

    char* m_pchData;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
