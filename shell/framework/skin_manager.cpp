/*
 * Tracks which skin.ini the skin library has loaded and which skins are installed. Load picks the
 * path saved in the game INI if it lies inside the skins folder, else skins\skin1, then lists the
 * skins and loads the chosen one. The skin menu maps each listed skin to command kSkinMenuFirst +
 * index. ChooseSkin and ApplySkinSwitch turn a picked command into a switch. Every skin.ini value
 * that names a file goes through SkinFilePath and IsPathInside, so only files inside the skin's
 * own folder are returned.
 */
#include "shell/framework/skin_manager.h"

#include "shell/controls/icon_menu.h"

#include <cstring>

#include "net/client_text.h"
#include "net/net_log.h"
#include "shell/framework/comm_wait_dlg.h"
#include "shell/framework/skin_library.h"

const char kSkinMoreText[] = "更多皮肤...";
const char kSkinDefaultName[] = "方案";

namespace {

const char kSkinSection[] = "SKIN";
const char kSkinPathKey[] = "Path";
const char kSkinFile[] = "skin.ini";

// A directory of that name counts as absent.
bool FileExists(const char* path) {
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Keeps everything up to and including the last '\' or '/': "C:\a\skin.ini" gives "C:\a\". A path
// with no separator, or a null one, gives an empty text.
CString FolderOf(const char* path) {
    CString text(path ? path : "");
    int slash = text.ReverseFind('\\');
    int other = text.ReverseFind('/');
    if (other > slash) slash = other;
    return slash < 0 ? CString() : text.Left(slash + 1);
}

bool FullPath(const char* path, CString* out) {
    char full[2 * MAX_PATH] = {};
    DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    // GetFullPathNameA returns the needed size when the buffer is too small, so n >= sizeof full
    // means the result was cut off.
    if (n == 0 || n >= sizeof full) return false;
    *out = full;
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A ".." among the parts of a relative name (parts end at '\\' or '/'; a GBK
// trail byte 0x5C only makes more parts, so no real ".." is missed).
bool HasParentPart(const char* name) {
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == 0 || IsSeparator(*p)) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
            if (*p == 0) return false;
            part = p + 1;
        }
    }
}

}  // namespace

bool IsPathInside(const char* path, const char* folder) {
    // Leading doubled separators mark UNC or device paths. They are refused before resolving, and
    // again at 345 after it.
    if (!path || !folder || !path[0] || !folder[0]) return false;
    if (IsSeparator(path[0]) && IsSeparator(path[1])) return false;
    CString fullPath, fullFolder;
    if (!FullPath(path, &fullPath) || !FullPath(folder, &fullFolder)) return false;
    if (fullPath.GetLength() >= 2 && fullPath[0] == '\\' && fullPath[1] == '\\') return false;
    // The trailing backslash stops "C:\skins" from matching "C:\skins2\x". The longer-than check
    // on the next line rules out the folder itself.
    if (fullFolder.Right(1) != "\\") fullFolder += "\\";
    int n = fullFolder.GetLength();
    if (fullPath.GetLength() <= n) return false;
    // Only the first n characters are compared, case-insensitively, in the system locale.
    return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, fullPath, n, fullFolder, n) == CSTR_EQUAL;
}

CString SkinFilePath(const char* skinFolder, const char* value) {
    CString folder(skinFolder ? skinFolder : "");
    const char* name = value ? value : "";
    // These checks run before resolving so that drive-relative, rooted and ".." names are refused
    // outright. IsPathInside then catches anything else that resolves outside. Example: folder
    // "C:\p\skins\s1\", value "img\a.bmp" gives "C:\p\skins\s1\img\a.bmp".
    if (!name[0]) return folder;
    if (folder.IsEmpty() || IsSeparator(name[0]) || std::strchr(name, ':') || HasParentPart(name))
        return CString();
    CString path = folder + name;
    return IsPathInside(path, folder) ? path : CString();
}

CString ReadTrimmedProfileText(const char* iniPath, const char* section, const char* key,
                               const char* defaultText) {
    // Texts longer than the buffer come back cut off. Without an INI path, the default is copied
    // as if the key were missing.
    char text[kSkinTextChars + 1] = {};
    if (iniPath && iniPath[0])
        ::GetPrivateProfileStringA(section, key, defaultText, text, sizeof text, iniPath);
    else
        lstrcpynA(text, defaultText ? defaultText : "", sizeof text);
    return CString(TrimSpaces(text));
}

CGameSkinManager::CGameSkinManager() = default;
CGameSkinManager::~CGameSkinManager() = default;

void CGameSkinManager::SetFolders(const char* programFolder, const char* gameIniPath) {
    programFolder_ = programFolder ? programFolder : "";
    // The trailing backslash lets SkinsFolder and the "%sskins\..." formats append directly.
    if (!programFolder_.IsEmpty() && programFolder_.Right(1) != "\\") programFolder_ += "\\";
    iniPath_ = gameIniPath ? gameIniPath : "";
}

int CGameSkinManager::Load() {
    char saved[kSkinPathChars + 1] = {};
    if (!iniPath_.IsEmpty())
        ::GetPrivateProfileStringA(kSkinSection, kSkinPathKey, "", saved, sizeof saved, iniPath_);
    // A saved path is used only if it is inside the skins folder and is an existing file. A usable
    // saved path is kept as is; only the fallback is written back to the INI, through SetSkinPath.
    bool usable = saved[0] && IsPathInside(saved, SkinsFolder()) && FileExists(saved);
    if (saved[0] && !usable) WriteLog("[SKIN] Path is not taken: no skin.ini inside the skins folder");
    if (usable) {
        currentPath_ = saved;
    } else {
        CString fallback;
        fallback.Format("%sskins\\skin1\\skin.ini", static_cast<const char*>(programFolder_));
        if (FileExists(fallback)) SetSkinPath(fallback);
    }
    EnumerateSkins();
    // Returns 0 with no skin, otherwise whatever LoadSkin returns.
    if (currentPath_.IsEmpty()) return 0;
    return GetSkinLibrary().LoadSkin(currentPath_, kSkinLoadFlags);
}

void CGameSkinManager::Unload() {
    // EndSkin is called only if a skin was loaded. Clearing the path makes HasSkin false and makes
    // the Read* methods return defaults.
    if (currentPath_.IsEmpty()) return;
    GetSkinLibrary().EndSkin();
    currentPath_.Empty();
}

void CGameSkinManager::EnumerateSkins() {
    CString pattern;
    pattern.Format("%sskins\\*", static_cast<const char*>(programFolder_));
    WIN32_FIND_DATAA found = {};
    HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // Numbering continues after the highest index already listed, so earlier entries keep their
    // commands. With indexes 0 and 1 present, new skins get 2, 3 and so on, in FindFirstFile
    // order.
    int next = skins_.empty() ? 0 : skins_.rbegin()->first + 1;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
        CString file;
        file.Format("%sskins\\%s\\%s", static_cast<const char*>(programFolder_), found.cFileName, kSkinFile);
        if (FileExists(file)) skins_[next++] = file;
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

void CGameSkinManager::SetSkinPath(const char* path) {
    currentPath_ = path ? path : "";
    // The path is saved to [SKIN] Path of the game INI only when an INI path is set. A null path
    // saves an empty one.
    if (!iniPath_.IsEmpty()) ::WritePrivateProfileStringA(kSkinSection, kSkinPathKey, currentPath_, iniPath_);
}

bool CGameSkinManager::HasSkin() const { return !currentPath_.IsEmpty(); }

bool CGameSkinManager::IsCurrentSkin(const char* path) const {
    return path && currentPath_.CompareNoCase(path) == 0;
}

int CGameSkinManager::FindSkinIndex() const {
    for (const auto& skin : skins_)
        if (skin.second.CompareNoCase(currentPath_) == 0) return skin.first;
    return -1;
}

// Skins go to positions 0..n-1 and a separator to n; every later item, the resource's own
// included, is then removed. Example: 3 skins over a one-item resource gives 5 items, trimmed to
// 4, then "more" is appended. With no skins, everything is removed and only "more" remains.
void CGameSkinManager::BuildSkinMenu(CIconMenu& popup) const {
    // The skins in their order, a separator, then "更多皮肤..." in place of the resource's item.
    size_t n = 0;
    for (const auto& skin : skins_) {
        // Index 2 gives command 20003.
        UINT command = kSkinMenuFirst + UINT(skin.first);
        popup.InsertItem(UINT(n++), MF_BYPOSITION, command, GetSkinName(skin.second));
        if (IsCurrentSkin(skin.second)) popup.CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
    }
    if (n > 0) popup.InsertItem(UINT(n), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    while (popup.GetMenuItemCount() > int(n > 0 ? n + 1 : 0))
        popup.RemoveItem(UINT(popup.GetMenuItemCount() - 1), MF_BYPOSITION);
    popup.AppendItem(0, kSkinMenuMore, kSkinMoreText);
}

UINT CGameSkinManager::TrackSkinMenu(int x, int y, CWnd* owner) {
    CIconMenu menu;
    if (!menu.LoadMenu(kSkinMenuResource)) return 0;
    auto* popup = dynamic_cast<CIconMenu*>(menu.GetSubMenu(0));
    if (!popup) return 0;
    BuildSkinMenu(*popup);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed.
    UINT command = UINT(popup->TrackPopupMenu(TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON,
                                              x, y, owner ? owner : AfxGetMainWnd()));
    menu.DestroyMenu();
    return command;
}

CString CGameSkinManager::ChooseSkin(UINT command) const {
    // Accepts 20001..20064; 20003 looks up index 2.
    if (command < kSkinMenuFirst || command >= kSkinMenuFirst + kSkinMenuMaxSkins) return CString();
    auto it = skins_.find(int(command - kSkinMenuFirst));
    if (it == skins_.end() || !FileExists(it->second) || IsCurrentSkin(it->second)) return CString();
    return it->second;
}

void CGameSkinManager::ApplySkinSwitch(const char* path, HWND waitDialog) {
    // The path is stored first, so the wait dialog and the library both receive currentPath_; a
    // null path arrives as empty.
    SetSkinPath(path);
    if (waitDialog) SendSkinChange(waitDialog, currentPath_);
    GetSkinLibrary().ChangeSkin(currentPath_, kSkinLoadFlags);
}

CString CGameSkinManager::GetSkinPath() const { return currentPath_; }

// Empty when no skin is set.
CString CGameSkinManager::GetSkinFolder() const { return FolderOf(currentPath_); }

CString CGameSkinManager::SkinsFolder() const { return programFolder_ + "skins\\"; }

CString CGameSkinManager::GetJpgResourcePath(const char* key) const {
    // Empty when there is no skin or the value leaves the skin folder. An absent key gives the
    // skin folder itself.
    return SkinFilePath(GetSkinFolder(), ReadSkinText("JPGResource", key, ""));
}

CString CGameSkinManager::GetBitmapResourcePath(const char* key) const {
    return SkinFilePath(GetSkinFolder(), ReadSkinText("BitmapResource", key, ""));
}

CString CGameSkinManager::GetSkinName(const char* skinIniPath) const {
    CString name = ReadTrimmedProfileText(skinIniPath, kSkinSection, "Name", kSkinDefaultName);
    // The default also applies when the Name value trims to nothing.
    return name.IsEmpty() ? CString(kSkinDefaultName) : name;
}

HICON CGameSkinManager::LoadSkinIcon(const char* skinIniPath) const {
    // Expects skin.ico beside the skin.ini. The result is null when LoadImageA fails.
    CString icon = FolderOf(skinIniPath) + "skin.ico";
    return static_cast<HICON>(::LoadImageA(nullptr, icon, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

COLORREF CGameSkinManager::ReadColor(const char* section, const char* key, COLORREF defaultColor) const {
    // An absent key gives an empty text, and the decision to use defaultColor is left to
    // ParseColorText.
    CString text = ReadSkinText(section, key, "");
    return COLORREF(ParseColorText(text, uint32_t(defaultColor)));
}

int CGameSkinManager::GetDlgBarBkLeftWidth() const {
    return ReadSkinInt("BitmapResource", "DlgBarBKLeftWidth", 0);
}
int CGameSkinManager::GetAdvertLeft() const { return ReadSkinInt("DLGBAR", "AdvertLeft", 3); }
int CGameSkinManager::GetAdvertTop() const { return ReadSkinInt("DLGBAR", "AdvertTop", 3); }
int CGameSkinManager::GetDlgBarButtonWidth() const { return ReadSkinInt("DLGBAR", "BTNWidth", 0); }
int CGameSkinManager::GetDlgBarButtonHeight() const { return ReadSkinInt("DLGBAR", "BTNHeight", 0); }
int CGameSkinManager::GetSplitterVerWidth() const { return ReadSkinInt("SPLITTER", "VerWidth", 8); }
int CGameSkinManager::GetSplitterHorHeight() const { return ReadSkinInt("SPLITTER", "HorHeight", 6); }

// Each null out-pointer is skipped. The defaults apply when there is no skin or the key is absent.
void CGameSkinManager::GetFrameColors(COLORREF* leftIn, COLORREF* leftOut, COLORREF* rightIn,
                                      COLORREF* rightOut) const {
    if (leftIn) *leftIn = ReadColor("FRAMECOLOR", "LeftIn", 0);
    if (leftOut) *leftOut = ReadColor("FRAMECOLOR", "LeftOut", 0x808080);
    if (rightIn) *rightIn = ReadColor("FRAMECOLOR", "RightIn", 0xC8D0D4);
    if (rightOut) *rightOut = ReadColor("FRAMECOLOR", "RightOut", 0xFFFFFF);
}

CString CGameSkinManager::ReadSkinText(const char* section, const char* key, const char* defaultText) const {
    // Without a current skin, the default is returned without reading any file.
    if (currentPath_.IsEmpty()) return CString(defaultText ? defaultText : "");
    return ReadTrimmedProfileText(currentPath_, section, key, defaultText);
}

int CGameSkinManager::ReadSkinInt(const char* section, const char* key, int defaultValue) const {
    if (currentPath_.IsEmpty()) return defaultValue;
    // GetPrivateProfileIntA returns defaultValue when the key is absent.
    return int(::GetPrivateProfileIntA(section, key, defaultValue, currentPath_));
}
