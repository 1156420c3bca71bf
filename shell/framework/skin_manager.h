// CGameSkinManager: the current and the installed skins (folders under the
// program folder's skins\ holding a skin.ini), the skin library's skin, the
// skin.ini keys the panes read and the skin menu.
#pragma once

class CIconMenu;
#include <map>

#include "platform/classlib/classlib.h"
#include "resources/resource_ids.h"

// ---- the frame's skin messages
// from outside the program: wparam points at four ints (left, top, right,
// bottom), bottom relative to the frame window's top; the frame returns 1
constexpr UINT WM_SKIN_MENU = WM_USER + 804;  // 1828
// (WM_SKIN_CHANGE, WM_APP + 1460, posted to the frame: wparam a skin-menu command)
constexpr UINT_PTR kSkinSwitchTimer = 4;  // frame timer, 1 ms, once
constexpr UINT kSkinSwitchTimerMs = 1;

constexpr UINT kSkinMenuResource = IDR_SKIN_MENU;
constexpr UINT kSkinMenuTemplateItem = ID_SKIN_MORE;
constexpr UINT kSkinMenuMore = 20000;   // "更多皮肤..."
constexpr UINT kSkinMenuFirst = 20001;  // 20001 + skin index
constexpr int kSkinMenuMaxSkins = 64;   // commands 20001..20064
constexpr int kSkinPathChars = 260;
constexpr int kSkinTextChars = 258;

extern const char kSkinMoreText[];     // "更多皮肤..."
extern const char kSkinDefaultName[];  // "方案"

class CGameSkinManager {
public:
    CGameSkinManager();
    virtual ~CGameSkinManager();

    virtual int Load();
    virtual void Unload();
    virtual void EnumerateSkins();
    virtual void SetSkinPath(const char* path);
    virtual bool HasSkin() const;
    virtual bool IsCurrentSkin(const char* path) const;
    virtual int FindSkinIndex() const;
    virtual UINT TrackSkinMenu(int x, int y, CWnd* owner);
    virtual CString GetSkinPath() const;
    virtual CString GetSkinFolder() const;
    virtual CString GetJpgResourcePath(const char* key) const;
    virtual CString GetBitmapResourcePath(const char* key) const;
    virtual CString GetSkinName(const char* skinIniPath) const;
    virtual HICON LoadSkinIcon(const char* skinIniPath) const;
    virtual COLORREF ReadColor(const char* section, const char* key, COLORREF defaultColor) const;
    virtual int GetDlgBarBkLeftWidth() const;
    virtual int GetAdvertLeft() const;
    virtual int GetAdvertTop() const;
    virtual int GetDlgBarButtonWidth() const;
    virtual int GetDlgBarButtonHeight() const;
    virtual int GetSplitterVerWidth() const;
    virtual int GetSplitterHorHeight() const;
    virtual void GetFrameColors(COLORREF* leftIn, COLORREF* leftOut, COLORREF* rightIn,
                                COLORREF* rightOut) const;

    // Where the skins live: the program folder (ending in a backslash) and
    // the game's INI file. Set by the application before Load. Only a
    // skin.ini inside the program folder's skins\ is ever used: a saved
    // [SKIN] Path elsewhere (a UNC path, "..") is not taken.
    void SetFolders(const char* programFolder, const char* gameIniPath);
    const std::map<int, CString>& Skins() const { return skins_; }

    // Fills the skin popup: the skins (the current one checked), a separator and
    // "更多皮肤..." in place of the items it held.
    void BuildSkinMenu(CIconMenu& popup) const;
    // The skin a menu command picks when the frame should switch to it: in
    // the list, its file present and not the current skin. Empty otherwise.
    CString ChooseSkin(UINT command) const;
    CString GetPendingSkinPath() const { return pendingPath_; }
    void SetPendingSkinPath(const char* path) { pendingPath_ = path ? path : ""; }
    // The switch's steps before the frame's own: the new current skin, the
    // wait dialog told (sent), the library changed.
    void ApplySkinSwitch(const char* path, HWND waitDialog);

protected:
    CString ReadSkinText(const char* section, const char* key, const char* defaultText) const;
    // The program folder's skins\ folder.
    CString SkinsFolder() const;
    int ReadSkinInt(const char* section, const char* key, int defaultValue) const;

private:
    CString currentPath_;
    CString pendingPath_;
    std::map<int, CString> skins_;
    CString programFolder_;
    CString iniPath_;
};

// True when path names something inside folder (not folder itself) once "."
// and ".." are resolved and '/' is read as '\', compared without regard to
// case; UNC ("\\host\...") and device ("\\.\", "\\?\") paths never are.
bool IsPathInside(const char* path, const char* folder);
// The file a skin.ini value names: skinFolder followed by value, when value
// is a relative name (no drive, no leading separator, no ".." part) that
// stays inside skinFolder; an empty value gives skinFolder itself. Empty for
// anything else, such as "..\..\x.bmp" or "C:\x.bmp".
CString SkinFilePath(const char* skinFolder, const char* value);

// Reads a text of an INI file (up to 258 characters), trimmed of blanks.
CString ReadTrimmedProfileText(const char* iniPath, const char* section, const char* key,
                               const char* defaultText);
