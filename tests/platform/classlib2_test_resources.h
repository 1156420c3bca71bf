// Resource ids of the document/frame/view tests' templates.
#define IDD_C2_FORM 4100
#define IDC_C2_EDIT 4101
#define IDC_C2_BUTTON 4102
#define IDD_C2_BAR 4110
#define IDC_C2_BAR_BUTTON 4111
#define IDR_C2_FRAME 4120
