// CMenu: a Windows menu handle with a per-thread handle map, so that an owner
// window can route WM_MEASUREITEM / WM_DRAWITEM of owner-drawn items to the
// menu's virtual MeasureItem / DrawItem.
#pragma once
#include <windows.h>
#include "platform/classlib/object.h"
#include "platform/classlib/cstring.h"

class CWnd;

class CMenu : public CObject {
public:
    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() override;

    // Public, but assigning it directly bypasses the handle map that Attach and Detach maintain.
    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;

    // Looks in the calling thread's map, so objects registered on another thread are not found.
    static CMenu* FromHandle(HMENU h);
    static CMenu* FromHandlePermanent(HMENU h);
    // Must be paired with DropTemp, which clears the handle before deleting so the menu itself is
    // kept.
    static CMenu* MakeTemp(HMENU h);
    static void DropTemp(CMenu* menu);
    // The permanent menu of this thread that holds the command id (its own items first, then submenus).
    static CMenu* FindMenuOfItem(UINT id);

    // TRUE only when h is non-null and this object held no handle; h then becomes the thread's
    // permanent mapping.
    BOOL Attach(HMENU h);
    HMENU Detach();
    // Going through Attach makes a failed ::CreateMenu, or a call on an already attached object,
    // return FALSE.
    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(const char* name);
    BOOL LoadMenuIndirect(const void* menuTemplate) { return Attach(::LoadMenuIndirectA(menuTemplate)); }
    BOOL DestroyMenu();

    // idOrPopup is a command id or, with MF_POPUP, the HMENU of a submenu.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr)
    {
        return ::AppendMenuA(m_hMenu, flags, idOrPopup, item);
    }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr)
    {
        return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, item);
    }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr)
    {
        return ::ModifyMenuA(m_hMenu, position, flags, idOrPopup, item);
    }
    // RemoveMenu leaves a removed submenu's handle alive; DeleteMenu destroys it.
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    // Returns the item's previous check state, or -1 when the item does not exist.
    UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
    {
        return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
    }
    BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
    // Parameters arrive as (flags, byPos) but are passed on in the Win32 order (byPos, flags); the
    // result is -1 when no default item exists.
    UINT GetDefaultItem(UINT flags, BOOL byPos = FALSE)
    {
        return ::GetMenuDefaultItem(m_hMenu, byPos, flags);
    }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    // max counts the terminator, and the text is cut to fit.
    int GetMenuString(UINT id, char* text, int max, UINT flags) const
    {
        return ::GetMenuStringA(m_hMenu, id, text, max, flags);
    }
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE)
    {
        return ::GetMenuItemInfoA(m_hMenu, item, byPos, info);
    }
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE)
    {
        return ::SetMenuItemInfoA(m_hMenu, item, byPos, info);
    }
    // A position without a submenu yields a null handle, which is handed to FromHandle as it is.
    CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
    BOOL SetMenuItemBitmaps(UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
    {
        return ::SetMenuItemBitmaps(m_hMenu, position, flags, unchecked, checked);
    }
    // Shows the menu at screen point x, y, with messages going to owner's window.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // owner-draw items
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

private:
    // Copying would leave two objects that each destroy the same handle when they are destructed.
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
};
