/*
 * Binds Windows menu handles to CMenu objects through a per-thread handle map. Attach registers an
 * object as the handle's permanent owner and Detach removes it; the destructor calls DestroyMenu,
 * so a menu still attached is destroyed with its object, and Detach must come first to keep the
 * handle. MakeTemp and DropTemp wrap a handle without registering it, and DropTemp clears the
 * handle before deleting so the menu survives. FindMenuOfItem searches only the permanent entries.
 */
#include "platform/classlib/menu.h"
#include "platform/classlib/wnd.h"
#include "platform/classlib/afx_core.h"
#include "platform/classlib/handle_map.h"

using MenuMap = afx_detail::HandleMap<CMenu, HMENU>;

CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const { return AfxIsNullObject(this) ? nullptr : m_hMenu; }

CMenu* CMenu::FromHandle(HMENU h) { return MenuMap::ForThread().FromHandle(h); }
// A null handle returns null without consulting the map.
CMenu* CMenu::FromHandlePermanent(HMENU h) { return h ? MenuMap::ForThread().LookupPermanent(h) : nullptr; }

CMenu* CMenu::MakeTemp(HMENU h)
{
    CMenu* menu = new CMenu;
    menu->m_hMenu = h;
    return menu;
}

void CMenu::DropTemp(CMenu* menu)
{
    menu->m_hMenu = nullptr;
    delete menu;
}

static bool HoldsItemDirectly(HMENU menu, UINT id)
{
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (!::GetSubMenu(menu, i) && ::GetMenuItemID(menu, i) == id) return true;
    return false;
}

CMenu* CMenu::FindMenuOfItem(UINT id)
{
    CMenu* direct = nullptr;
    CMenu* nested = nullptr;
    // The first menu holding the id directly wins and later callbacks return at once; the first
    // menu that finds it only through GetMenuState's submenu search is kept as a fallback.
    MenuMap::ForThread().ForEachPermanent([&](HMENU h, CMenu* menu) {
        if (direct) return;
        if (HoldsItemDirectly(h, id))
            direct = menu;
        else if (!nested && ::GetMenuState(h, id, MF_BYCOMMAND) != (UINT)-1)
            nested = menu;
    });
    return direct ? direct : nested;
}

BOOL CMenu::Attach(HMENU h)
{
    // Fails on a null handle, such as a failed load, or when this object already holds a menu.
    if (!h || m_hMenu) return FALSE;
    m_hMenu = h;
    MenuMap::ForThread().SetPermanent(h, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h) MenuMap::ForThread().RemoveHandle(h, this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CMenu::LoadMenu(const char* name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }

BOOL CMenu::DestroyMenu()
{
    // Detaching first drops the map entry before the handle is destroyed; with nothing attached
    // the result is FALSE.
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The first call returns the length without terminator, e.g. 5 for &Open, so the buffer gets n
    // + 1 = 6 bytes.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0) {
        text.Empty();
        return 0;
    }
    char* p = text.GetBuffer(n + 1);
    int got = ::GetMenuStringA(m_hMenu, id, p, n + 1, flags);
    text.ReleaseBuffer(got > 0 ? got : 0);
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->GetSafeHwnd(), rect);
}

// The base draws and measures nothing; owner-drawn menus override these.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
