// Application services the engine and the table game take from the client
// shell. The shell implements these interfaces; the engine and the game only
// include this header and never the shell's own headers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Types owned by the table game; the shell keeps them as members of its
// application object. Only pointers cross this interface.
class GameTableScene;
class CGameSeatPlates;
class CGameProfile;

// Size of the application's game-state buffer (enter reply, reply of 201140).
constexpr size_t kGameSnapshotSize = 7180;
// Bytes a discard body reserves for the machine identity text (with its NUL).
constexpr size_t kMachineIdFieldSize = 48;
// Longest user name the seat records hold (without the NUL).
constexpr size_t kSeatNameMax = 31;
// Seats per table in the application's seat records.
constexpr int kSeatCount = 8;

// Reply codes of the request senders.
constexpr int kReplyAccepted = 10;
constexpr int kReplyAcceptedNotDone = 210050;
constexpr int kReplyRefused = 229101;
constexpr int kReplyTimedOut = 1030;
constexpr int kReplyDisconnected = 1031;
constexpr int kReplySendFailed = 10100;
constexpr int kReplyDiscardRefused = 229450;

// Fixed body and reply sizes of the table game's requests.
constexpr uint32_t kBody229080 = 48;
constexpr uint32_t kBody229000 = 96;
constexpr uint32_t kBody229060 = 44;
constexpr uint32_t kBody229015 = 64;
constexpr uint32_t kBody229025 = 64;
constexpr uint32_t kBody229030 = 64;
constexpr uint32_t kBody64 = 64;  // 229045, 229047, 229049, 229010, 229020
constexpr uint32_t kBody229005 = 40;
constexpr uint32_t kBody229500 = 32;
constexpr uint32_t kBody221050 = 32;
constexpr uint32_t kBody229565 = 64;
constexpr uint32_t kBody229570 = 196;
constexpr uint32_t kBody229571 = 196;
constexpr uint32_t kBody221070 = 16;
constexpr uint32_t kReply229000 = 32;  // also 229060 and the 64-byte requests
constexpr uint32_t kReply229015 = 48;
// Discard body 221080: 104 bytes of fixed part, then count * 4 bytes of
// tile ids; the count is the int at offset 100.
constexpr uint32_t kBody221080Fixed = 104;
constexpr uint32_t kBody221080CountOffset = 100;
constexpr int32_t kBody221080MaxTiles = 32;

// The first 16 bytes of most request bodies.
struct RequestHeader {
    int32_t userId;
    int32_t room;
    int32_t table;
    int32_t chair;
};
static_assert(sizeof(RequestHeader) == 16, "request header is 16 bytes");

// [GAMESET] of the game INI file; volumes are 0..100.
struct GameSettings {
    int Silence = 0;
    int RejectKanPaiAsk = 0;
    int QuickCatch = 0;
    int Volume = 0;
    int BKVolume = 0;
};

// The fields of a seat's player record that the table game reads.
struct SeatInfo {
    int32_t userId = 0;  // 0: the seat is free
    char userName[kSeatNameMax + 1] = {};
    int32_t voiceType = 0;  // 0 or 1 select a voice set
    int32_t pictureId = 0;
};

// Flags of PlayResourceSound (SND_MEMORY and SND_NODEFAULT are added).
constexpr unsigned kSoundSync = 0;
constexpr unsigned kSoundAsync = 1;
constexpr unsigned kSoundAsyncNoStop = 17;

// The game's request sender. Every request has a 10 s time-out and blocks the
// UI thread while it waits. `err` may be null. A caller of a waiting request
// must not touch records or sprites that a failure recovery may have replaced
// (OnNetworkException runs inside SendRequest).
class GameRequester {
public:
    virtual ~GameRequester() = default;

    // Sends `bodySize` bytes of `body` under `id`. With `wait`, blocks for the
    // reply: `*replyCode` gets its code (1030 time-out, 1031 disconnected) and
    // up to `replyCapacity` bytes go to `replyBody` (`*replySize` gets the
    // count copied). Returns 1 when sent (also with the connection down),
    // 0 when nothing could be sent or a recovery ran.
    virtual int SendRequest(std::string* err, int id, const void* body, uint32_t bodySize, int* replyCode,
                            void* replyBody, uint32_t replyCapacity, uint32_t* replySize, bool wait) = 0;

    // 48-byte body; returns the reply code, 0 when nothing was sent.
    virtual int Send229080(std::string* err, const void* body) = 0;
    // 96-byte body, 32-byte reply; 1 on code 10.
    virtual int Send229000(std::string* err, const void* body, void* reply) = 0;
    // 44-byte body, 32-byte reply; 1 on code 10.
    virtual int Send229060(std::string* err, const void* body, void* reply) = 0;
    // 64-byte body, 48-byte reply; 1 on code 10.
    virtual int Send229015(std::string* err, const void* body, void* reply) = 0;
    // 64-byte bodies; write the code; 1 when it is 10.
    virtual int Send229025(std::string* err, const void* body, int* code) = 0;
    virtual int Send229030(std::string* err, const void* body, int* code) = 0;
    // id 229045, 229047 or 229049 with a 64-byte body and a 32-byte reply.
    virtual int SendRequest64(std::string* err, int id, const void* body, void* reply, int* code) = 0;
    // Discard 221080: `bodySize` is the bytes the caller holds; a tile count
    // outside 0..kBody221080MaxTiles or past `bodySize` is refused (10100).
    virtual int Send221080GetCode(std::string* err, const void* body, uint32_t bodySize) = 0;

    // The same requests without waiting.
    virtual int Post221080(std::string* err, const void* body, uint32_t bodySize) = 0;
    virtual int Post229000(std::string* err, const void* body) = 0;
    virtual int Post229005(std::string* err, const void* body) = 0;
    virtual int Post229010(std::string* err, const void* body) = 0;
    virtual int Post229020(std::string* err, const void* body) = 0;
    virtual int Post229500(int type) = 0;
    virtual int AskLookCard() = 0;
    // The readiness request 201160, not waiting; 0 when nothing was sent.
    virtual int SendReady() { return 0; }

    // This variant's requests.
    virtual int SendShao(std::string* err, const void* body, int* code) = 0;
    virtual int Send229571(std::string* err, const void* body, int* code) = 0;
    virtual int SendTan(std::string* err, const void* body, int* code) = 0;
    virtual int SendTanFengPass() = 0;
    virtual int SendTanFengPassFor(int chair) = 0;
};

// The table pane that hosts the engine system.
class TableHostPane {
public:
    virtual ~TableHostPane() = default;

    // Stops the frame and hover timers.
    virtual void KillTimers() = 0;
    // Kills a running clock timer, then sets timer 10000 with 1000 ms.
    virtual void StartClockTimer() = 0;
    // Sets the running clock timer again with the same id and 1000 ms.
    virtual void RestartClockTimer() = 0;
    // Id of the clock timer last set (0 when none).
    virtual UINT_PTR GetClockTimerId() const = 0;
    // The pane's window (null while it has none).
    virtual HWND GetPaneWindow() const { return nullptr; }
};

// The application object, the main frame and its panes as the engine and the
// table game see them.
class AppServices {
public:
    virtual ~AppServices() = default;

    // Application getters.
    virtual GameTableScene* GetTableScene() = 0;
    virtual CGameSeatPlates* GetSeatPlates() = 0;
    virtual CGameProfile* GetGameProfile() = 0;
    virtual GameRequester* GetRequester() = 0;
    // kGameSnapshotSize bytes.
    virtual uint8_t* GetGameSnapshot() = 0;
    virtual int IsSilent() = 0;
    virtual GameSettings& GetGameSettings() = 0;

    // Identity and mode queries.
    virtual int GetMyUserId() = 0;
    virtual int GetMyRoom() = 0;
    virtual int GetMyTable() = 0;
    virtual int GetMyChair() = 0;  // -1 until the command line is read
    virtual RequestHeader GetRequestHeader() = 0;
    virtual int GetSeatUserId(int chair) = 0;
    virtual void GetSeatName(std::string& out, int chair) = 0;
    virtual std::string GetSeatDisplayName(int chair) = 0;
    // False for a chair outside 0..kSeatCount-1.
    virtual bool GetSeatInfo(int chair, SeatInfo* out) = 0;
    // Command-line field 10.
    virtual std::string GetCaptionTitle() = 0;
    virtual int GetPortraitImageIndex(int pictureId) = 0;
    // size 32 or 16; null when the list does not exist.
    virtual HIMAGELIST GetPortraitImageList(int size) = 0;
    virtual int IsLookingOn() = 0;
    virtual int IsSmallScreen() = 0;
    virtual int IsInRunningGame() = 0;
    virtual int IsNoStartButtonRoom() = 0;
    virtual int GetRestartFlag() = 0;
    virtual int IsStandAloneMode() = 0;
    virtual void GetAppName(std::string& out) = 0;
    // Ends in a backslash.
    virtual void GetExeFolder(std::string& out) = 0;
    virtual void GetGameIniPath(std::string& out) = 0;
    // The names of the program folder's "Sound\" sub-folders that begin with
    // '0' (list 0) or '1' (list 1), in the order the file system lists them.
    virtual void LoadVoiceFolders(std::vector<std::string>* list0, std::vector<std::string>* list1) = 0;
    // The machine identity text, NUL-terminated, at most size - 1 characters.
    virtual void GetMachineUniqueId(char* buffer, size_t size) = 0;

    // Synchronous: the text only needs to live during the call.
    virtual void AppendChatLine(const char* text) = 0;
    virtual int IsGamePlaying() = 0;
    virtual void PlayResourceSound(int resourceId, unsigned flags) = 0;
    virtual void SetPlayerCount(int count) = 0;
    virtual void SetTableViewStyle(int style) = 0;
    virtual void OnNetworkException() = 0;

    // Main frame and panes.
    virtual TableHostPane* GetTableView() = 0;
    virtual int GetTableViewWidth() = 0;
    virtual int GetTableViewHeight() = 0;
    // Appends a mark-up line with live links; false when there is no chat pane.
    virtual bool AppendChatLinkLine(const char* text) = 0;
    // Whether the application's main window is visible.
    virtual bool IsMainWindowVisible() = 0;
    // True when the file was written.
    virtual bool SaveDesktopScreenshot(const char* path, int quality) = 0;
};

// The process's application services; null until the shell (or a test) sets
// them. The pointer is not owned.
AppServices* GetAppServices();
void SetAppServices(AppServices* services);
