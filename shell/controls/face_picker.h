// CFacePicker: the small popup above the chat pane's face button
// with one image button per face picture of the face folder ("<n>.bmp", its
// tooltip from face.ini [Remark]). A click hides the picker and sends
// WM_CHAT_FACE with the face number to the owner.
#pragma once
#include "platform/classlib/classlib.h"
#include "shell/controls/image_button.h"

constexpr int kFacePickerColumns = 10;
constexpr int kFaceButtonSize = 24;
constexpr int kFacePickerWidth = kFacePickerColumns * kFaceButtonSize;  // 240
constexpr int kFaceImageSize = 20;
// The picker's buttons: no more faces are placed, whatever the folder holds.
constexpr int kMaxFaceButtons = 256;
constexpr int kFaceRemarkBytes = 254;
// A face number travels as a control id and in WM_COMMAND's low word.
constexpr int kMaxFaceNumber = 65535;
extern const char kFaceIniName[];        // "face.ini"
extern const char kFaceRemarkSection[];  // "Remark"

class CFacePicker : public CWnd {
    DECLARE_DYNAMIC(CFacePicker)
public:
    CFacePicker();
    ~CFacePicker() override;

    void SetOwner(CWnd* owner) { owner_ = owner ? owner->GetSafeHwnd() : nullptr; }
    void SetOwner(HWND owner) { owner_ = owner; }
    HWND GetOwnerWindow() const { return owner_; }
    // The face a click is sending to the owner right now; 0 otherwise.
    int GetPickedFace() const { return picked_; }
    // The folder of the pictures, ending with a path separator.
    void SetFolder(const char* folder) { folder_ = folder ? folder : ""; }
    const CString& GetFolder() const { return folder_; }
    // 240 x 24 per row begun; 0 x 0 without faces.
    CSize GetPopupSize() const;
    int GetFaceCount() const { return count_; }
    CImageButton& Button(int position) { return buttons_[position < 0 ? 0 : position % kMaxFaceButtons]; }
    CImageList& Images() { return images_; }

    // Loads the faces into the buttons (once, at creation); the face count.
    int LoadFaces();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnKillFocus(CWnd* next);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnFaceCommand(UINT id);
    bool AddFace(int position, int face, HBITMAP bitmap);
    DECLARE_MESSAGE_MAP()

private:
    HWND owner_ = nullptr;
    int picked_ = 0;
    CString folder_;
    CImageList images_;
    int count_ = 0;
    CImageButton buttons_[kMaxFaceButtons];
};
