// Resource manager: the engine's process-wide store of loadable things.
// Files are registered under a key (name + type string), hashed into an
// integer resource id, loaded at registration or on first use and kept until
// the engine's clean-up. Also keeps the global palettes, tracked memory
// blocks, the unique ids handed out (window-timer ids among them), the
// engine's one text renderer and the BASS library with its sample cache.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/pictures/engine_image.h"
#include "engine/pictures/quad_palette.h"
#include "engine/text/text_renderer.h"

class ScriptInterpreter;

// First id NewUniqueId hands out.
constexpr int kFirstUniqueId = 19840323;

// Type ids: HashRS of the type strings.
constexpr int kTypeIdImage = 1397249876;    // ".imge"
constexpr int kTypeIdScript = 543995969;    // ".script"
constexpr int kTypeIdSound = 522717461;     // ".sound"
constexpr int kTypeIdQuad = 1833991565;     // ".quad"
constexpr int kTypeIdUnknown = 1766688376;  // ".unkown"
// HashRS of the extension ".pps".
constexpr int kExtHashPps = 1612805297;

constexpr const char* kTypeImage = ".imge";
constexpr const char* kTypeSound = ".sound";

// Record flags.
constexpr uint32_t RESOURCE_RESIDENT = 0x10;  // loaded at registration

// Manager flags.
constexpr uint32_t RM_BASS_LOADED = 0x1;
constexpr uint32_t RM_BASS_V1 = 0x2;  // the BASS 1.x interface is in use

// Exit code of the fatal resource error.
constexpr unsigned kFatalResourceExitCode = 1;
// Largest resource file read into memory: far above any picture or sound of
// the game, and below what a 32-bit process can still find in one block.
constexpr long kMaxResourceFileBytes = 256L * 1024 * 1024;
// Key index of a palette picture without a transparent index.
constexpr uint32_t kNoKeyIndex = 256;

// BASS sample load: max 3 playbacks, BASS_SAMPLE_OVER_POS.
constexpr DWORD kBassSampleMax = 3;
constexpr DWORD kBassSampleFlags = 0x20000;

struct ResourceRecord {
    int id = 0;
    int checkKey1 = 0;
    int checkKey2 = 0;
    int extHash = 0;
    int typeHash = 0;
    uint32_t flags = 0;
    std::string path;
    int offset = 0;
    int size = 0;            // 0: the whole file (the first read stores the length)
    void* object = nullptr;  // EngineImage for pictures, new[] bytes for raw resources
};

// Release function of a tracked memory block.
using MemReleaseFn = void (*)(void* block);

// Process exit seam of the fatal resource error (ExitProcess by default;
// null restores it). When a hook returns, the failing call returns null/0.
using ProcessExitFn = void (*)(unsigned code);
void SetProcessExitHook(ProcessExitFn fn);

// The BASS calls the engine uses (both interfaces).
struct BassApi {
    BOOL(WINAPI* init1)(int device, DWORD freq, DWORD flags, HWND win) = nullptr;
    BOOL(WINAPI* init2)(int device, DWORD freq, DWORD flags, HWND win, const void* clsid) = nullptr;
    BOOL(WINAPI* start)() = nullptr;
    BOOL(WINAPI* stop)() = nullptr;
    BOOL(WINAPI* release)() = nullptr;
    DWORD(WINAPI* sampleLoad1)
    (BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags) = nullptr;
    DWORD(WINAPI* sampleLoad2)
    (BOOL mem, const void* file, uint64_t offset, DWORD length, DWORD max, DWORD flags) = nullptr;
    DWORD(WINAPI* samplePlayEx)
    (DWORD sample, DWORD start, int freq, int volume, int pan, BOOL loop) = nullptr;
    DWORD(WINAPI* sampleGetChannel)(DWORD sample, BOOL onlyNew) = nullptr;
    BOOL(WINAPI* channelPlay)(DWORD channel, BOOL restart) = nullptr;
};

class ResourceManager {
public:
    static ResourceManager* GetInstance();
    virtual ~ResourceManager();

    // Registration and lookup.
    int AddResource(const char* path, const char* name, const char* type, int loadNow, int relative);
    int AddRecord(const char* key, const char* path, uint32_t flags, int typeHash, int extHash, int offset,
                  int size);
    int InsertRecord(int rs, int js, int bkdr, const char* path, uint32_t flags, int typeHash, int extHash,
                     int offset, int size);
    int FindIdByName(const char* key);
    int FindImageId(const char* name);
    int HasId(int id, int checkKey1, int checkKey2) const;
    bool IdExists(int id) const;
    ResourceRecord* FindById(int id);
    ResourceRecord* FindByName(const char* key);
    void* GetDataById(int id);
    EngineImage* GetImageData(int id);
    void* GetDataByName(const char* key);
    EngineImage* GetImageByName(const char* name);
    int FindHandle(const char* name) const;
    GlobalPalette* FindPalette(const char* name);
    void UnloadById(int id);
    void RemoveResource(int id);

    void AddRef() { ++refCount_; }
    // Drops one reference; the last one empties the manager.
    void ReleaseAll();
    int GetRefCount() const { return refCount_; }

    // Tracked memory blocks.
    void* NewMemRes(int size, MemReleaseFn release);
    int FreeMemRes(void* block);
    void FreeAllMemRes();
    int GetMemResTotal() const;
    int GetPaletteCount() const { return static_cast<int>(palettes_.size()); }
    int GetResourceCount() const { return static_cast<int>(records_.size()); }

    // The renderer every plane and text operation of the engine shares.
    RichTextRenderer* GetTextRenderer() { return &textRenderer_; }

    int SetRootDir(const char* dir);
    const char* GetRootDir() const { return rootDir_; }
    void SetScriptInterpreter(ScriptInterpreter* interpreter) { interpreter_ = interpreter; }
    ScriptInterpreter* GetScriptInterpreter() const { return interpreter_; }

    // The last id handed out + 1, or kFirstUniqueId when none is kept.
    int NewUniqueId();
    uint32_t GetFlags() const { return flags_; }

    // ".script" resources: the text goes to the interpreter; false without one
    // or when it refuses the text.
    bool LoadScript(ResourceRecord* record);

    // BASS (optional, bass.dll in the program folder).
    HMODULE LoadBass();
    void FreeBass();
    DWORD FindSample(const char* name) const;
    DWORD LoadSampleFromWinResource(int id, const char* key, const char* type);
    DWORD LoadSampleFromFile(const char* name);
    int GetSampleCount() const { return static_cast<int>(samples_.size()); }
    HMODULE GetBassModule() const { return bassModule_; }
    const BassApi& GetBass() const { return bass_; }

    // Logs, shows the fatal box, empties the manager and ends the process.
    void FatalMissing(const char* text);

private:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    struct MemBlock {
        void* block = nullptr;
        int size = 0;
        MemReleaseFn release = nullptr;
    };

    ResourceRecord* FindRecord(int id);
    int FindIdByHashes(int rs, int js, int bkdr) const;
    bool LoadByType(ResourceRecord* record);
    bool LoadImage(ResourceRecord* record);
    bool LoadPps(uint8_t* bytes, size_t size, EngineImage* image);
    bool DecodeImageFile(const char* path, const std::string& ext, EngineImage* image);
    bool LoadGlobalPalette(ResourceRecord* record);
    uint8_t* ReadBytes(ResourceRecord* record);
    void UnloadRecord(ResourceRecord* record);
    DWORD BassSampleLoad(BOOL mem, const void* file, DWORD length);
    static void FreeBlock(const MemBlock& block);

    std::map<uint32_t, ResourceRecord> records_;
    std::map<std::string, DWORD> samples_;
    std::list<MemBlock> memBlocks_;
    std::map<std::string, GlobalPalette> palettes_;
    std::map<std::string, int> handles_;
    std::vector<int> uniqueIds_;
    RichTextRenderer textRenderer_;
    char rootDir_[260] = "";
    ScriptInterpreter* interpreter_ = nullptr;
    int refCount_ = 0;
    HMODULE bassModule_ = nullptr;
    BassApi bass_;
    uint32_t flags_ = 0;
    CRITICAL_SECTION nameLock_;
    bool nameLockHeld_ = false;
};
