// Small collections with the class library's interfaces (POSITION iteration,
// SetAt/Lookup), stored in std:: containers.
#pragma once
#include <windows.h>
#include <list>
#include <map>
#include <vector>
#include <iterator>
#include "platform/classlib/cstring.h"

// An empty tag type: a POSITION is an opaque pointer that each container fills with its own
// meaning, here a node address or a map entry address.
struct __POSITION {};
typedef __POSITION* POSITION;

// Growable array over std::vector; ARG_TYPE is the parameter type of writes, so CStringArray takes
// const char* and converts it on assignment.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_items.size(); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // A negative size empties the array, the growth hint is ignored, and new slots are
    // value-initialised.
    void SetSize(INT_PTR size, INT_PTR = -1) { m_items.resize(size > 0 ? (size_t)size : 0); }
    void RemoveAll() { m_items.clear(); }
    void FreeExtra() { m_items.shrink_to_fit(); }
    // Out-of-range reads give a default value, writes are ignored.
    TYPE GetAt(INT_PTR i) const { return InRange(i) ? m_items[(size_t)i] : TYPE(); }
    void SetAt(INT_PTR i, ARG_TYPE v)
    {
        if (InRange(i)) m_items[(size_t)i] = v;
    }
    // Writes at any non-negative index, growing to i+1 elements first: on an empty array
    // SetAtGrow(3, v) leaves 4 elements, the first three default.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        if (i < 0) return;
        if ((size_t)i >= m_items.size()) m_items.resize((size_t)i + 1);
        m_items[(size_t)i] = v;
    }
    // Unlike GetAt and SetAt, these throw std::out_of_range on a bad index, through vector::at.
    TYPE& ElementAt(INT_PTR i) { return m_items.at((size_t)i); }
    TYPE& operator[](INT_PTR i) { return m_items.at((size_t)i); }
    const TYPE& operator[](INT_PTR i) const { return m_items.at((size_t)i); }
    // Null for an empty array; the pointer is invalidated by any call that resizes the array.
    TYPE* GetData() { return m_items.empty() ? nullptr : &m_items[0]; }
    const TYPE* GetData() const { return m_items.empty() ? nullptr : &m_items[0]; }
    // Returns the new element's index, e.g. 0 for the first Add.
    INT_PTR Add(ARG_TYPE v)
    {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    // Returns the index where the appended elements start, which is the old size.
    INT_PTR Append(const CArray& other)
    {
        INT_PTR at = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return at;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    // An index past the end pads with default elements up to i before inserting: on 2 elements
    // InsertAt(5, v, 2) gives 7, with v at 5 and 6.
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1)
    {
        if (i < 0 || count <= 0) return;
        if ((size_t)i > m_items.size()) m_items.resize((size_t)i);
        m_items.insert(m_items.begin() + i, (size_t)count, v);
    }
    // count is clipped at the end: on 4 elements RemoveAt(2, 10) removes indices 2 and 3.
    void RemoveAt(INT_PTR i, INT_PTR count = 1)
    {
        if (!InRange(i) || count <= 0) return;
        size_t end = (size_t)i + (size_t)count;
        if (end > m_items.size()) end = m_items.size();
        m_items.erase(m_items.begin() + i, m_items.begin() + (ptrdiff_t)end);
    }

private:
    bool InRange(INT_PTR i) const { return i >= 0 && (size_t)i < m_items.size(); }
    std::vector<TYPE> m_items;
};

typedef CArray<BYTE, BYTE> CByteArray;
typedef CArray<WORD, WORD> CWordArray;
typedef CArray<DWORD, DWORD> CDWordArray;
typedef CArray<UINT, UINT> CUIntArray;
typedef CArray<void*, void*> CPtrArray;
typedef CArray<CString, const char*> CStringArray;

// A doubly linked list; a POSITION names one node and stays valid until that node is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    // Each node is heap-allocated and owned by the list; Unlink deletes it, and every removal and
    // the destructor go through Unlink.
    struct Node {
        TYPE value;
        Node* prev;
        Node* next;
    };

public:
    CList() : m_head(nullptr), m_tail(nullptr), m_count(0) {}
    ~CList() { RemoveAll(); }
    // Copying is disabled because two lists would then delete the same nodes.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    TYPE& GetHead() { return m_head->value; }
    TYPE& GetTail() { return m_tail->value; }
    const TYPE& GetHead() const { return m_head->value; }
    const TYPE& GetTail() const { return m_tail->value; }
    TYPE RemoveHead()
    {
        TYPE v = m_head->value;
        Unlink(m_head);
        return v;
    }
    TYPE RemoveTail()
    {
        TYPE v = m_tail->value;
        Unlink(m_tail);
        return v;
    }
    // On an empty list both calls reach the null-position branches below, which make the one node
    // both head and tail.
    POSITION AddHead(ARG_TYPE v) { return InsertBefore(ToPos(m_head), v); }
    POSITION AddTail(ARG_TYPE v) { return InsertAfter(ToPos(m_tail), v); }
    void RemoveAll()
    {
        while (m_head) Unlink(m_head);
    }
    POSITION GetHeadPosition() const { return ToPos(m_head); }
    POSITION GetTailPosition() const { return ToPos(m_tail); }
    // Returns the value at pos and advances pos, which becomes null after the tail and so ends a
    // walk begun at GetHeadPosition.
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = ToNode(pos);
        pos = ToPos(n->next);
        return n->value;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = ToNode(pos);
        pos = ToPos(n->next);
        return n->value;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = ToNode(pos);
        pos = ToPos(n->prev);
        return n->value;
    }
    TYPE& GetAt(POSITION pos) { return ToNode(pos)->value; }
    const TYPE& GetAt(POSITION pos) const { return ToNode(pos)->value; }
    void SetAt(POSITION pos, ARG_TYPE v) { ToNode(pos)->value = v; }
    // A null position is ignored; the removed position and any copy of it must not be used again.
    void RemoveAt(POSITION pos)
    {
        if (pos) Unlink(ToNode(pos));
    }
    // A null pos appends after the tail, so InsertBefore(nullptr, v) behaves like AddTail.
    POSITION InsertBefore(POSITION pos, ARG_TYPE v)
    {
        Node* at = ToNode(pos);
        Node* n = new Node{v, at ? at->prev : m_tail, at};
        if (!at) {  // empty list or past the end: append
            n->prev = m_tail;
            n->next = nullptr;
        }
        Link(n);
        return ToPos(n);
    }
    // A null pos prepends before the head, so InsertAfter(nullptr, v) behaves like AddHead.
    POSITION InsertAfter(POSITION pos, ARG_TYPE v)
    {
        Node* at = ToNode(pos);
        Node* n = new Node{v, at, at ? at->next : nullptr};
        if (!at) {  // empty list: becomes the head
            n->prev = nullptr;
            n->next = m_head;
        }
        Link(n);
        return ToPos(n);
    }
    // Searches from the node after the given position, or from the head when none is given,
    // comparing with ==; the first match wins.
    POSITION Find(ARG_TYPE v, POSITION after = nullptr) const
    {
        for (Node* n = after ? ToNode(after)->next : m_head; n; n = n->next)
            if (n->value == v) return ToPos(n);
        return nullptr;
    }
    // Walks index steps from the head; a negative index, or one equal to or past the count, gives
    // null.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0) return nullptr;
        Node* n = m_head;
        while (n && index-- > 0) n = n->next;
        return ToPos(n);
    }

private:
    static POSITION ToPos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* ToNode(POSITION p) { return reinterpret_cast<Node*>(p); }
    // The caller sets n->prev and n->next; Link points the neighbours back at n, and a missing
    // neighbour makes n the head or tail.
    void Link(Node* n)
    {
        if (n->prev)
            n->prev->next = n;
        else
            m_head = n;
        if (n->next)
            n->next->prev = n;
        else
            m_tail = n;
        ++m_count;
    }
    // Splices the node out, moving head or tail when it was at an end, then frees it.
    void Unlink(Node* n)
    {
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        --m_count;
        delete n;
    }
    Node* m_head;
    Node* m_tail;
    INT_PTR m_count;
};

typedef CList<void*, void*> CPtrList;
typedef CList<CString, const char*> CStringList;

// A keyed map. Iteration order is the keys' order; a POSITION stays valid
// until its entry is removed. The block size of the original interface is accepted and unused.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
    // Backed by std::map, so KEY needs operator< and entries iterate in ascending key order.
    typedef std::map<KEY, VALUE> Store;

public:
    explicit CMap(INT_PTR = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return (INT_PTR)m_store.size(); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_store.empty(); }
    BOOL Lookup(ARG_KEY key, VALUE& out) const
    {
        auto it = m_store.find(KEY(key));
        if (it == m_store.end()) return FALSE;
        out = it->second;
        return TRUE;
    }
    // Like std::map::operator[], inserts a default VALUE when the key is absent.
    VALUE& operator[](ARG_KEY key) { return m_store[KEY(key)]; }
    // Keys are unique: setting an existing key replaces its value.
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_store[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_store.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_store.clear(); }
    POSITION GetStartPosition() const { return m_store.empty() ? nullptr : ToPos(m_store.begin()); }
    // Copies the entry at pos out and moves pos to the next key, or to null after the last; each
    // step looks the entry up again through FromPos.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        typename Store::const_iterator it = FromPos(pos);
        key = it->first;
        value = it->second;
        ++it;
        pos = it == m_store.end() ? nullptr : ToPos(it);
    }

private:
    // a POSITION is the address of the entry's key/value pair; std::map nodes do not move
    static POSITION ToPos(typename Store::const_iterator it)
    {
        return reinterpret_cast<POSITION>(const_cast<typename Store::value_type*>(&*it));
    }
    typename Store::const_iterator FromPos(POSITION pos) const
    {
        // A bare pair pointer cannot be turned back into a std::map iterator, so the pair's key is
        // looked up again.
        auto* entry = reinterpret_cast<const typename Store::value_type*>(pos);
        return m_store.find(entry->first);
    }
    Store m_store;
};

// String keys are passed as const char* and stored as CString.
typedef CMap<CString, const char*, void*, void*> CMapStringToPtr;
typedef CMap<CString, const char*, CString, const char*> CMapStringToString;
typedef CMap<void*, void*, void*, void*> CMapPtrToPtr;
typedef CMap<WORD, WORD, void*, void*> CMapWordToPtr;
