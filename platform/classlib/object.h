// Root object and run-time class records: RUNTIME_CLASS names a class at run
// time, DECLARE_DYNCREATE lets the library create one by its record.
#pragma once
#include <windows.h>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for classes made with IMPLEMENT_DYNAMIC, in which case CreateObject returns null.
    CObject* (*m_pfnCreateObject)();
    // Returns the base's record, or null at CObject, which ends the walk in IsDerivedFrom.
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    const CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
};

class CObject {
public:
    // Virtual so that deleting a derived object through a CObject pointer runs its own destructor.
    virtual ~CObject() {}
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;
    static const CRuntimeClass classCObject;
    static const CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    // Only derived classes can be constructed, and no CObject can be copied or assigned.
    CObject() {}

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// Pastes the name into the record's member name: RUNTIME_CLASS(CView) is &CView::classCView.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    static const CRuntimeClass* _GetBaseClass();  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// Defines the base accessor, the static record holding name, object size, creator and base
// accessor, and the override returning the record; base_name must itself have a record.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_name, create)                                         \
    const CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_name); }              \
    const CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class_name), create, \
                                                         &class_name::_GetBaseClass};                  \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_name, nullptr)

// Needs an accessible default constructor, since CreateObject calls new class_name.
#define IMPLEMENT_DYNCREATE(class_name, base_name)                 \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_name, &class_name::CreateObject)

// Yields null for a null object or one not of the class; object is evaluated up to three times.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
