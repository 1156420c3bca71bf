// Resource ids of the class-library tests' dialog templates.
#define IDD_CLASSLIB_TEST 3100
#define IDC_CLASSLIB_NAME 3101
#define IDC_CLASSLIB_NOTE 3102
#define IDC_CLASSLIB_LABEL 3103
#define IDC_CLASSLIB_CHECK 3104
#define IDS_CLASSLIB_HELLO 3110
