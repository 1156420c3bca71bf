// Per-thread maps from Win32 handles to the class library's wrapper objects.
// A permanent entry is a wrapper that owns or has attached the handle; a
// temporary one is made by FromHandle for a handle nobody wraps and is deleted
// (without touching the handle) at the thread's next idle time or exit.
#pragma once
#include <windows.h>
#include <unordered_map>
#include <vector>
#include "platform/classlib/thread_state.h"

void AfxDeleteTempObjects();  // all temporary wrappers of the calling thread

namespace afx_detail {

template <class T, class H>
class HandleMap {
public:
    // Traits: T::MakeTemp(H) returns a new wrapper holding h; T::DropTemp(T*) detaches and deletes it.
    T* FromHandle(H h)
    {
        if (!h) return nullptr;
        auto p = m_permanent.find(h);
        if (p != m_permanent.end()) return p->second;
        auto t = m_temporary.find(h);
        if (t != m_temporary.end()) return t->second;
        T* obj = T::MakeTemp(h);
        m_temporary[h] = obj;
        return obj;
    }
    T* LookupPermanent(H h) const
    {
        auto p = m_permanent.find(h);
        return p == m_permanent.end() ? nullptr : p->second;
    }
    T* LookupTemporary(H h) const
    {
        auto p = m_temporary.find(h);
        return p == m_temporary.end() ? nullptr : p->second;
    }
    void SetPermanent(H h, T* obj)
    {
        if (!h) return;
        // a temporary wrapper of the same handle gives way to the permanent one
        auto t = m_temporary.find(h);
        if (t != m_temporary.end()) {
            T* old = t->second;
            m_temporary.erase(t);
            T::DropTemp(old);
        }
        m_permanent[h] = obj;
    }
    void RemoveHandle(H h, T* obj)
    {
        auto p = m_permanent.find(h);
        if (p != m_permanent.end() && p->second == obj) m_permanent.erase(p);
        auto t = m_temporary.find(h);
        if (t != m_temporary.end() && t->second == obj) m_temporary.erase(t);
    }
    void DeleteTemp()
    {
        std::vector<T*> all;
        all.reserve(m_temporary.size());
        for (auto& e : m_temporary) all.push_back(e.second);
        m_temporary.clear();
        for (T* obj : all) T::DropTemp(obj);
    }
    template <class F>
    void ForEachPermanent(F f) const
    {
        for (auto& e : m_permanent) f(e.first, e.second);
    }
    size_t TemporaryCount() const { return m_temporary.size(); }

    // The map lives on the heap, found through the thread's state slot, so that
    // wrappers destroyed during static destruction (members of the global
    // application object) still find a map.
    static HandleMap& ForThread()
    {
        static const int kind = NextMapKind();
        ThreadState* state = GetThreadState();
        if (!state->maps[kind]) {
            state->maps[kind] = new HandleMap;
            state->deleteTemp[kind] = &DeleteTempOf;
            state->release[kind] = &ReleaseOf;
        }
        return *static_cast<HandleMap*>(state->maps[kind]);
    }

private:
    static void DeleteTempOf(void* map) { static_cast<HandleMap*>(map)->DeleteTemp(); }
    static void ReleaseOf(void* map)
    {
        HandleMap* m = static_cast<HandleMap*>(map);
        m->DeleteTemp();
        delete m;
    }
    std::unordered_map<H, T*> m_permanent;
    std::unordered_map<H, T*> m_temporary;
};

}  // namespace afx_detail
