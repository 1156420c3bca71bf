// The stand-in skin library: keeps the bitmaps named by a skin's
// [BitmapResource] section and paints the windows it was given (frames,
// buttons, dialogs) from them. A push button without text inside a skinned
// frame shows the skin's bitmap "Button<control id>" when the skin has one.
#define QVSKIN_BUILDING
#include "platform/skin/qvskin.h"

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Reading stops once this many bitmaps are held; a duplicate that replaces an earlier one does not
// add to the count.
constexpr size_t kMaxSkinBitmaps = 256;       // entries of [BitmapResource] taken
constexpr size_t kMaxBitmapNameChars = 64;    // longer names are skipped
// Size of the buffer for the whole [BitmapResource] section; text beyond it is not read.
constexpr DWORD kSectionBufferChars = 32768;  // GetPrivateProfileSection buffer
// Values of this length or longer are skipped.
constexpr DWORD kValueChars = 260;
constexpr UINT_PTR kSubclassId = 0x51564B4E;  // "QVKN"
constexpr COLORREF kDefaultFrameColor = 0xC8D0D4;
constexpr COLORREF kDefaultDialogColor = 0xC8D0D4;
constexpr char kPictureButtonPrefix[] = "Button";  // + the control id: a text-less push button's picture
constexpr int kPressedShift = 1;                   // a pressed picture moves right and down

enum class Kind { Frame, Button, Dialog, PictureButton };

// One registered window, keyed by HWND in g_windows and guarded by g_lock.
struct Skinned {
    Kind kind = Kind::Frame;
    bool ownBackground = false;  // the window paints its own background
    HDC backgroundDc = nullptr;  // memory DC of its background (for its buttons)
    // Set only while SkinSubclassProc is installed on the window, so removal happens once and only
    // where it was added.
    bool subclassed = false;
};

// A loaded skin; its bitmaps belong to it and are deleted by FreeSkin.
struct SkinState {
    std::string iniPath;
    std::map<std::string, HBITMAP> bitmaps;  // lower-case name -> bitmap
    COLORREF frameColor = kDefaultFrameColor;
    COLORREF dialogColor = kDefaultDialogColor;
    // True once the ini file exists, even when it names no usable bitmap.
    bool loaded = false;
};

// Guards g_skin and g_windows; it is created and deleted in DllMain and is reentrant for the
// thread that holds it.
CRITICAL_SECTION g_lock;
SkinState g_skin;
std::map<HWND, Skinned> g_windows;

// Holds g_lock for the length of a scope.
struct Lock {
    Lock() { ::EnterCriticalSection(&g_lock); }
    ~Lock() { ::LeaveCriticalSection(&g_lock); }
};

std::string Lower(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Trims spaces and tabs at both ends, and carriage returns at the end only.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Keeps the trailing separator so a name can be appended; when the path has none it is empty, and
// names stay relative to the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A [BitmapResource] value names a file inside the skin's folder: a relative
// name without a drive, a leading separator or a ".." part.
bool IsNameInsideFolder(const std::string& value) {
    // Examples: "a\b.bmp" passes, while "..\x.bmp", "sub/../x.bmp", "C:x.bmp" and "/x.bmp" fail.
    // The loop also checks the last part when i reaches the size.
    if (value.empty() || value[0] == '\\' || value[0] == '/' || value.find(':') != std::string::npos)
        return false;
    size_t part = 0;
    for (size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == '\\' || value[i] == '/') {
            if (i - part == 2 && value.compare(part, 2, "..") == 0) return false;
            part = i + 1;
        }
    }
    return true;
}

// "r g b" (up to three decimals) -> r | g << 8 | b << 16; empty gives fallback.
COLORREF ReadColor(const char* ini, const char* section, const char* key, COLORREF fallback) {
    // A missing value gives fallback. Each part is clamped to 0..255 and missing parts stay 0, so
    // "300 -5" gives red 255, green 0 and blue 0.
    char text[64] = {};
    ::GetPrivateProfileStringA(section, key, "", text, sizeof text, ini);
    if (!text[0]) return fallback;
    int part[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3 && *p; ++i) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        part[i] = static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
        p = end;
    }
    return RGB(part[0], part[1], part[2]);
}

// Reads a skin: every [BitmapResource] value that names a loadable bitmap file.
SkinState ReadSkin(const char* iniPath) {
    SkinState skin;
    // With no path or no such file, the returned skin has loaded false and no bitmaps.
    if (!iniPath || !iniPath[0] || ::GetFileAttributesA(iniPath) == INVALID_FILE_ATTRIBUTES) return skin;
    skin.iniPath = iniPath;
    skin.loaded = true;
    std::string folder = FolderOf(skin.iniPath);
    std::vector<char> section(kSectionBufferChars, 0);
    // The section arrives as NUL-terminated key=value lines; end is clamped so a truncated buffer
    // still stops inside it.
    DWORD got = ::GetPrivateProfileSectionA("BitmapResource", section.data(), kSectionBufferChars, iniPath);
    const char* p = section.data();
    const char* end = section.data() + (got < kSectionBufferChars ? got : kSectionBufferChars - 1);
    while (p < end && *p && skin.bitmaps.size() < kMaxSkinBitmaps) {
        std::string line(p);
        p += line.size() + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (name.empty() || name.size() > kMaxBitmapNameChars || value.empty() || value.size() >= kValueChars)
            continue;
        if (!IsNameInsideFolder(value)) continue;  // "..\..\x.bmp", "C:\x.bmp", "\\host\x.bmp"
        std::string file = folder + value;
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bitmap) continue;  // not a bitmap (a width, a missing file)
        std::string key = Lower(name.c_str());
        auto old = skin.bitmaps.find(key);
        // A repeated name, compared without case, replaces the earlier bitmap, which is deleted
        // first.
        if (old != skin.bitmaps.end()) ::DeleteObject(old->second);
        skin.bitmaps[key] = bitmap;
    }
    skin.frameColor = ReadColor(iniPath, "FRAMECOLOR", "RightIn", kDefaultFrameColor);
    skin.dialogColor = ReadColor(iniPath, "FRAMECOLOR", "RightIn", kDefaultDialogColor);
    return skin;
}

void FreeSkin(SkinState& skin) {
    for (auto& entry : skin.bitmaps) ::DeleteObject(entry.second);
    skin.bitmaps.clear();
    skin.loaded = false;
    skin.iniPath.clear();
}

// Case-insensitive lookup in g_skin; every caller holds g_lock.
HBITMAP FindBitmap(const char* name) {
    auto it = g_skin.bitmaps.find(Lower(name));
    return it == g_skin.bitmaps.end() ? nullptr : it->second;
}

HBITMAP FindButtonPicture(HWND button) {
    char name[32];
    // Example: control id 1001 looks up "button1001".
    std::snprintf(name, sizeof name, "%s%d", kPictureButtonPrefix, ::GetDlgCtrlID(button));
    return FindBitmap(name);
}

bool IsTextlessPushButton(HWND window) {
    char cls[16] = {};
    if (!::GetClassNameA(window, cls, sizeof cls) || lstrcmpiA(cls, "Button") != 0) return false;
    LONG type = ::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    // Only push and default push buttons qualify, and only when their text is empty.
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
    return ::GetWindowTextLengthA(window) == 0;
}

// Draws button's picture (moved by kPressedShift while pushed); false when
// the current skin has no picture for it.
bool PaintButtonPicture(HWND button, HDC dc) {
    // The state is read before the lock is taken, so the lock is not held while the button's own
    // window procedure runs, and that procedure takes the lock too.
    const bool pushed = (::SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    Lock lock;
    // The picture is drawn while the lock is held, so a skin change cannot delete it in the middle
    // of a paint.
    HBITMAP picture = g_skin.loaded ? FindButtonPicture(button) : nullptr;
    if (!picture) return false;
    BITMAP info = {};
    ::GetObjectA(picture, sizeof info, &info);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return false;
    RECT client;
    ::GetClientRect(button, &client);
    const int shift = pushed ? kPressedShift : 0;
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, picture);
    // When pushed, the whole client area is first filled with the picture's top-left pixel colour,
    // and the picture is then drawn one pixel right and down, leaving that strip showing.
    if (shift) {
        // the strip the moved picture leaves open shows the picture's corner colour
        HBRUSH edge = ::CreateSolidBrush(::GetPixel(mem, 0, 0));
        ::FillRect(dc, &client, edge);
        ::DeleteObject(edge);
    }
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, shift, shift, client.right, client.bottom, mem, 0, 0, info.bmWidth, info.bmHeight,
                 SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return true;
}

void RepaintButtonPicture(HWND button) {
    // Paints at once through a window DC, outside WM_PAINT, so the picture covers whatever the
    // control has just drawn.
    if (!::IsWindow(button) || !::IsWindowVisible(button)) return;
    HDC dc = ::GetDC(button);
    if (!dc) return;
    PaintButtonPicture(button, dc);
    ::ReleaseDC(button, dc);
}

// The button control paints some state changes at once, outside WM_PAINT.
bool RepaintsOnItsOwn(UINT message) {
    switch (message) {
        case BM_SETSTATE:
        case BM_SETSTYLE:
        case BM_SETCHECK:
        case BM_CLICK:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_SETTEXT:
        case WM_UPDATEUISTATE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CAPTURECHANGED:
            return true;
        default:
            return false;
    }
}

// Tiles bitmap over rect, or fills it with color when there is none.
void PaintBackground(HDC dc, const RECT& rect, HBITMAP bitmap, COLORREF color) {
    // Tiles from the rect's top-left corner, and the last tiles may overhang it. Example: a 100 x
    // 30 rect with a 64 x 16 bitmap takes 2 x 2 blits.
    if (bitmap) {
        BITMAP info = {};
        ::GetObjectA(bitmap, sizeof info, &info);
        if (info.bmWidth > 0 && info.bmHeight > 0) {
            HDC mem = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(mem, bitmap);
            for (int y = rect.top; y < rect.bottom; y += info.bmHeight)
                for (int x = rect.left; x < rect.right; x += info.bmWidth)
                    ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
            return;
        }
    }
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// Erases window's background the skin's way; false: leave it to the window.
bool EraseSkinned(HWND window, HDC dc) {
    Lock lock;
    auto it = g_windows.find(window);
    // Returning false hands erasing back to the window's default handling: for unregistered
    // windows, for windows that paint their own background, and when no skin is loaded.
    if (it == g_windows.end() || it->second.ownBackground || !g_skin.loaded) return false;
    RECT client;
    ::GetClientRect(window, &client);
    switch (it->second.kind) {
        case Kind::Frame:
            PaintBackground(dc, client, FindBitmap("FrameBK"), g_skin.frameColor);
            return true;
        case Kind::Dialog:
            PaintBackground(dc, client, FindBitmap("DialogBK"), g_skin.dialogColor);
            return true;
        case Kind::PictureButton:
            // Returns true when a picture exists, so nothing is erased under it; without a picture
            // the control erases as usual.
            return FindButtonPicture(window) != nullptr;  // the picture covers it all
        // Copies the part of the parent's background DC that lies under the button, so the button
        // seems to sit on it; MapWindowPoints gives the button's origin in the parent's client
        // coordinates.
        case Kind::Button: {
            HWND parent = ::GetParent(window);
            auto p = g_windows.find(parent);
            if (p == g_windows.end() || !p->second.backgroundDc) return false;
            POINT at = {0, 0};
            ::MapWindowPoints(window, parent, &at, 1);
            ::BitBlt(dc, 0, 0, client.right, client.bottom, p->second.backgroundDc, at.x, at.y, SRCCOPY);
            return true;
        }
    }
    return false;
}

void Forget(HWND window) {
    Lock lock;
    g_windows.erase(window);
}

// Decides under the lock whether this button shows a picture, then releases the lock before
// painting or forwarding, because both reach code that takes it again.
LRESULT CALLBACK SkinSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
    bool picture = false;
    {
        Lock lock;
        auto it = g_windows.find(window);
        picture = it != g_windows.end() && it->second.kind == Kind::PictureButton && g_skin.loaded &&
                  FindButtonPicture(window) != nullptr;  // else the control's own look
    }
    if (picture) {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(window, &ps);
            PaintButtonPicture(window, dc);
            ::EndPaint(window, &ps);
            return 0;
        } else if (message == WM_PRINTCLIENT) {
            // With no picture drawn, WM_PRINTCLIENT falls through to the control.
            if (PaintButtonPicture(window, reinterpret_cast<HDC>(wParam))) return 0;
        } else if (RepaintsOnItsOwn(message)) {
            // The control's own handling runs first and may draw its own look at once; the picture
            // is then drawn over it.
            LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
            RepaintButtonPicture(window);
            return result;
        }
    }
    switch (message) {
        case WM_ERASEBKGND:
            if (EraseSkinned(window, reinterpret_cast<HDC>(wParam))) return 1;
            break;
        // This is the last message a window receives: both the subclass and the entry are removed,
        // so a later window with the same handle starts clean.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(window, SkinSubclassProc, kSubclassId);
            Forget(window);
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Registers window; subclasses it (on its own thread) when it is to be painted.
BOOL Register(HWND window, Kind kind, bool paint) {
    // Every call sets the kind, even for an existing entry; the subclass is installed only the
    // first time painting is asked for. SetWindowSubclass works only from the window's own thread.
    if (!window || !::IsWindow(window)) return FALSE;
    bool subclass = false;
    {
        Lock lock;
        Skinned& entry = g_windows[window];
        entry.kind = kind;
        // The flag is set under the lock before installing, so two callers cannot both install the
        // subclass.
        if (paint && !entry.subclassed) entry.subclassed = subclass = true;
    }
    // On failure the entry stays registered but unsubclassed, so a later call can try again.
    if (subclass && !::SetWindowSubclass(window, SkinSubclassProc, kSubclassId, 0)) {
        Lock lock;
        auto it = g_windows.find(window);
        if (it != g_windows.end()) it->second.subclassed = false;
        return FALSE;
    }
    return TRUE;
}

// Handles are copied under the lock and redrawn after it is released; RDW_ALLCHILDREN repaints
// their child windows as well.
void RepaintSkinned() {
    std::vector<HWND> windows;
    {
        Lock lock;
        for (auto& entry : g_windows) windows.push_back(entry.first);
    }
    for (HWND w : windows)
        if (::IsWindow(w))
            ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

BOOL TakeSkin(const char* path) {
    // The file is read outside the lock; only the swap happens under it, and the old bitmaps are
    // deleted afterwards.
    SkinState fresh = ReadSkin(path);
    // A missing file still replaces the current skin with an empty one whose loaded is false, so
    // erasing and button pictures go back to the windows' own handling.
    BOOL ok = fresh.loaded ? TRUE : FALSE;
    SkinState old;
    {
        Lock lock;
        old = std::move(g_skin);
        g_skin = std::move(fresh);
    }
    FreeSkin(old);
    return ok;
}

}  // namespace

// Loads the skin without repainting windows that are already skinned; the int argument is unused.
QVSKIN_API BOOL qvLoadSkin(const char* skinIniPath, int) { return TakeSkin(skinIniPath); }

// Works like qvLoadSkin, then invalidates every registered window so it repaints with the new
// bitmaps.
QVSKIN_API BOOL qvChangeSkin(const char* skinIniPath, int) {
    BOOL ok = TakeSkin(skinIniPath);
    RepaintSkinned();
    return ok;
}

QVSKIN_API BOOL qvEndSkin() {
    // Every registration and the skin are dropped under the lock; subclasses are removed and
    // bitmaps deleted only after the lock is released.
    std::vector<std::pair<HWND, bool>> windows;
    SkinState old;
    {
        Lock lock;
        for (auto& entry : g_windows) windows.emplace_back(entry.first, entry.second.subclassed);
        g_windows.clear();
        old = std::move(g_skin);
        g_skin = SkinState();
    }
    for (auto& w : windows)
        if (w.second && ::IsWindow(w.first)) ::RemoveWindowSubclass(w.first, SkinSubclassProc, kSubclassId);
    FreeSkin(old);
    return TRUE;
}

namespace {

// Called for each descendant of the frame, and returning TRUE keeps the enumeration going.
// Text-less push buttons are registered whether or not the skin has a picture for them, because
// SkinSubclassProc checks on every message, so a later skin's picture shows too.
BOOL CALLBACK SkinPictureButton(HWND window, LPARAM) {
    if (!IsTextlessPushButton(window)) return TRUE;
    {
        Lock lock;
        if (g_windows.count(window)) return TRUE;  // given to the library already
    }
    Register(window, Kind::PictureButton, true);
    return TRUE;
}

}  // namespace

// The frame is subclassed for its background, and its text-less push buttons then become picture
// buttons.
QVSKIN_API BOOL qvSkinFrame(HWND frame, int) {
    if (!Register(frame, Kind::Frame, true)) return FALSE;
    ::EnumChildWindows(frame, &SkinPictureButton, 0);
    return TRUE;
}

// A button registered this way erases by copying its parent's background DC.
QVSKIN_API BOOL qvPrepareButton(HWND button, int) { return Register(button, Kind::Button, true); }

// Unregisters the child and removes its subclass; a window that was never registered is left alone
// and still gives TRUE.
QVSKIN_API BOOL qvBeforeHideChild(HWND child) {
    bool subclassed = false;
    {
        Lock lock;
        auto it = g_windows.find(child);
        if (it == g_windows.end()) return TRUE;
        subclassed = it->second.subclassed;
        g_windows.erase(it);
    }
    if (subclassed) ::RemoveWindowSubclass(child, SkinSubclassProc, kSubclassId);
    return TRUE;
}

// The returned bitmap still belongs to the skin and is deleted when the skin is replaced or ended.
QVSKIN_API HBITMAP skinppGetBitmapRes(const char* name) {
    if (!name) return nullptr;
    Lock lock;
    return FindBitmap(name);
}

// A null DC clears the stored one. Otherwise the window gets an entry if it had none, and an
// unsubclassed Frame entry becomes a Dialog. Only the handle is stored, so the DC must stay valid
// while the window's buttons erase from it.
QVSKIN_API BOOL skinppSetBackgroundDC(HWND window, HDC memoryDc) {
    if (!window) return FALSE;
    Lock lock;
    if (!memoryDc) {
        auto it = g_windows.find(window);
        if (it != g_windows.end()) it->second.backgroundDc = nullptr;
        return TRUE;
    }
    Skinned& entry = g_windows[window];
    if (!entry.subclassed && entry.kind == Kind::Frame)
        entry.kind = Kind::Dialog;  // a plain owner of buttons
    entry.backgroundDc = memoryDc;
    return TRUE;
}

QVSKIN_API BOOL skinppSetDialogEraseBkgnd(HWND dialog, BOOL ownBackground) {
    if (!dialog || !::IsWindow(dialog)) return FALSE;
    // FALSE lets the skin erase the dialog. TRUE leaves erasing to the dialog, and the entry is
    // marked so that EraseSkinned declines it.
    if (!ownBackground) return Register(dialog, Kind::Dialog, true);
    Lock lock;
    Skinned& entry = g_windows[dialog];
    entry.kind = Kind::Dialog;
    entry.ownBackground = true;
    return TRUE;
}

// The lock exists from process attach to process detach, and every entry point relies on it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ::InitializeCriticalSection(&g_lock);
    if (reason == DLL_PROCESS_DETACH) ::DeleteCriticalSection(&g_lock);
    return TRUE;
}
