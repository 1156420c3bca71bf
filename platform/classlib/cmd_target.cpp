/*
 * Dispatches messages and commands through static message maps. Each map is an entry array ended
 * by an entry with a null pfn, plus a function that reaches the base class's map. Lookups walk
 * from the most derived map to the root. EntryMatches decides by message kind whether an entry
 * takes a message. OnCmdMsg wraps a command in an AfxMessage for the same walk, and CCmdUI applies
 * enable, check and text updates either to a menu item by position or to a window.
 */
#include "platform/classlib/message_map.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds only the terminator, and its null pfnGetBaseMap stops every walk here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

static bool EntryMatches(const AFX_MSGMAP_ENTRY* e, UINT message, UINT code, UINT id)
{
    // Compares against the id stored at pRegistered, read at dispatch time; message 0 never
    // matches, so an entry whose id is still 0 cannot fire.
    if (e->nMessage == AFX_REGISTERED_MESSAGE)
        return e->pRegistered && *e->pRegistered == message && message != 0;
    if (e->nMessage != message) return false;
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
            // Code must be equal and id must fall in an inclusive range: an entry with nID 100 and
            // nLastID 105 takes ids 100 to 105.
            return e->nCode == code && id >= e->nID && id <= e->nLastID;
        case WM_REFLECT_BASE + WM_COMMAND:
        case WM_REFLECT_BASE + WM_NOTIFY:
            // Reflected commands and notifications arrive at the control itself, so only the code
            // is compared.
            return e->nCode == code;
        default:
            return true;
    }
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // Returns the first match in derived-to-base order without calling any handler, whereas
    // DispatchFromMap calls handlers and goes on past those that decline.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (EntryMatches(e, message, code, id)) return e;
    return nullptr;
}

bool CCmdTarget::DispatchFromMap(AfxMessage& msg)
{
    // the first entry that takes the message wins; an _EX entry that declines lets the search go on
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e)
            if (EntryMatches(e, msg.message, msg.code, msg.id) && e->pfn(this, msg)) return true;
    return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void*)
{
    // The command id and code go into the id and code fields that EntryMatches tests; extra
    // travels in lParam.
    AfxMessage m = {WM_COMMAND, 0, (LPARAM)extra, id, (UINT)code, 0, true};
    return DispatchFromMap(m) ? TRUE : FALSE;
}

void CCmdUI::Enable(BOOL on)
{
    if (m_hMenu)
        ::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_hOther)
        ::EnableWindow(m_hOther, on);
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int check)
{
    if (m_hMenu)
        ::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_hOther)
        ::SendMessageA(m_hOther, BM_SETCHECK, (WPARAM)check, 0);
}

void CCmdUI::SetText(const char* text)
{
    if (m_hMenu) {
        // The current state is kept except for the bitmap, owner-draw, separator and popup flags,
        // which would conflict with a string item, so enabled, grayed and checked states survive
        // the text change.
        UINT state = ::GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
        ::ModifyMenuA(
            m_hMenu, m_nIndex,
            MF_BYPOSITION | MF_STRING | (state & ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP)),
            m_nID, text);
    } else if (m_hOther) {
        ::SetWindowTextA(m_hOther, text);
    }
}
