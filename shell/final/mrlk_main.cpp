// The program Mrlk.exe: its one application object and its entry. Only the
// program's own build defines MRLK_PROGRAM; the shell library's copy of this
// file is empty.
#ifdef MRLK_PROGRAM
#include "shell/final/main_app.h"
#include "shell/final/player_view.h"
#include "shell/final/skin_library_import.h"
#include "script/script_run_time.h"

namespace {

// The skin library is qvSkin.dll, bound before the application starts.
struct SkinBinding {
    SkinBinding() { SetSkinLibrary(&ImportedSkinLibrary()); }
};
SkinBinding g_skinBinding;

// The engine makes its script interpreter through the script library's factory.
const ScriptInterpreterFactory g_scriptFactory = SetScriptInterpreterFactory(NewScriptRunTime);

}  // namespace

CMainApp theApp;

// The classes kept for creation by their runtime class that no window of the
// program names: named here, they are linked into the program.
extern const CRuntimeClass* const g_dynamicClasses[];
const CRuntimeClass* const g_dynamicClasses[] = {RUNTIME_CLASS(CPlayerView)};

// The C runtime looks for WinMain after the libraries have been searched, so
// the program names its entry itself.
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR commandLine, int show) {
    return AfxWinMain(instance, prev, commandLine, show);
}

#endif  // MRLK_PROGRAM
