/*
 * Defines CObject's run-time record, whose base lookup returns null and so ends every chain, and
 * the kind test, which walks a record's bases until it meets the wanted one.
 */
#include "platform/classlib/object.h"

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), nullptr,
                                             &CObject::_GetBaseClass};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return cls && GetRuntimeClass()->IsDerivedFrom(cls);
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == base) return true;
    return false;
}
