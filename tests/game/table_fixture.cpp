/*
 * Drives an entered table scene for the tests with every platform call that could block or end the
 * process recorded instead. SetUp resets the shared sound and message-box records and installs the
 * hooks; Load writes the INI, puts the manual clock on the scene and attaches it to a fresh 1024
 * by 768 host; Enter adds entering the game and 60 ms of ticks. Run is the only way time passes,
 * in 10 ms clock steps each followed by a host tick. TearDown closes the pane, removes the hooks
 * and turns each recorded message box into a failure.
 */
#include "tests/game/table_fixture.h"

#include "engine/ui/button_frame.h"
#include "engine/core/file_utils.h"
#include "shell/framework/app_services_impl.h"

namespace {

// A null name is kept as an empty string; TRUE tells the caller the sound played.
BOOL RecordSndPlaySound(const char* sound, UINT) {
    Sounds().files.push_back(sound ? sound : "");
    return TRUE;
}

DWORD RecordMci(const char* command, char* reply, UINT replySize, HWND) {
    Sounds().mci.push_back(command ? command : "");
    // Any reply buffer is left empty and 0 is returned as success.
    if (reply && replySize) reply[0] = '\0';
    return 0;
}

std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

int RecordBox(HWND, const char* text, const char*, UINT) {
    Boxes().push_back(text ? text : "");
    // IDOK lets the caller go on as if the box were confirmed.
    return IDOK;
}

// Keeps the test process alive where the code would exit.
void KeepRunning(unsigned) {}

}  // namespace

SoundRecord& Sounds() {
    static SoundRecord record;
    return record;
}

BUTTONFRAME* RecordingScene::Bar(int which) {
    // A nonzero which selects the system bar; null if the control is missing or its owner is not a
    // button frame.
    Control* control = GetCoreManager()->GetControl(which ? m_systemBarId : m_operationBarId);
    return control ? dynamic_cast<BUTTONFRAME*>(control->GetOwner()) : nullptr;
}

void TableApp::LoadVoiceFolders(std::vector<std::string>* list0, std::vector<std::string>* list1) {
    // Without shell services the base test app supplies the lists.
    if (!shellServices) return SceneTestApp::LoadVoiceFolders(list0, list1);
    std::vector<CString> found[2];
    shellServices->LoadVoiceFolders(&found[0], &found[1]);
    for (const CString& name : found[0]) list0->push_back(static_cast<const char*>(name));
    for (const CString& name : found[1]) list1->push_back(static_cast<const char*>(name));
}

void TableTest::LoadSeatPlates() {
    // The old plates are destroyed before the new ones are made.
    app.plates.reset();
    app.plates.reset(new CGameSeatPlates());
    app.plates->SetPlayerCount(scene.GetPlayerCount());
    app.plates->LoadSeatNames();
}

void TableTest::SetUp() {
    if (!HasGeneratedProgram()) GTEST_SKIP() << "no generated program folder";
    // The record is a function-local static shared by all tests, so it starts empty each time.
    Sounds() = SoundRecord{};
    SetSndPlaySoundHook(&RecordSndPlaySound);
    SetMciHook(&RecordMci);
    Boxes().clear();
    SetMessageBoxHook(&RecordBox);
    SetProcessExitHook(&KeepRunning);
}

// Only while a host exists; host is null afterwards, so a second call does nothing.
void TableTest::ClosePane() {
    if (host) {
        scene.Cleanup();
        app.tableView = nullptr;
        host.reset();
    }
}

void TableTest::DestroyTable() {
    // The pane goes first because its clean-up uses the scene.
    ClosePane();
    ownedScene.reset();
}

void TableTest::TearDown() {
    ClosePane();
    SetSndPlaySoundHook(nullptr);
    SetMciHook(nullptr);
    SetMessageBoxHook(nullptr);
    SetProcessExitHook(nullptr);
    // No picture or sound the table names is missing.
    for (const std::string& box : Boxes()) ADD_FAILURE() << box;
}

void TableTest::Load() {
    app.exeFolder = BuiltProgramFolder();
    app.smallScreen = small;
    app.profile = &profile;
    app.header.chair = 0;
    {
        // The inner scope closes the file before the scene reads it during attach.
        std::ofstream ini(app.iniPath, std::ios::trunc);
        ini << iniText;
    }
    scene.GetCoreManager()->SetClock(&clock);
    scene.SetPlayerCount(3);
    host.reset(new EngineTestHost(1024, 768));
    app.tableView = host.get();
    ASSERT_TRUE(host->Attach(&scene));
    host->FirstUpdate();
}

void TableTest::Enter() {
    Load();
    // A failed ASSERT in Load only returns from Load, so Enter checks for it here.
    if (HasFatalFailure()) return;
    host->EnterGame();
    Run(60);
}

void TableTest::Run(uint32_t ms) {
    // Rounds up to whole steps, e.g. Run(15) advances 20 ms in two ticks.
    for (uint32_t t = 0; t < ms; t += 10) {
        clock.Advance(10);
        host->Tick();
    }
}

int TableTest::Fire(int code, int x, int y, int dx, int dy, int controlId) {
    MouseState mouse = {};
    mouse.x = x;
    mouse.y = y;
    mouse.dx = dx;
    mouse.dy = dy;
    mouse.controlId = controlId;
    // The mouse state is passed by address and lives only for this call.
    return scene.OnEvent(EngineCommand{code, &mouse, 0});
}
