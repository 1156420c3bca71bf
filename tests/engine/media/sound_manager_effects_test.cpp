// Effects: the system calls without BASS, and the BASS path with the test
// stand-ins of bass.dll copied into the program folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/media/resource_manager.h"
#include "engine/media/sound_manager.h"
#include "tests/engine/resource_test_dir.h"

namespace {

// Bytes of the test program's "sound" resource 29001 (sound_resources.rc).
const char kResourceBytes[] = "RIFFtest-sound-29001";
// The id of the resource whose bytes are kResourceBytes.
constexpr int kSoundId = 29001;

// One shared record of sound calls. SetUp resets it by assigning a fresh object.
struct SystemCalls {
    static SystemCalls& Get() {
        static SystemCalls calls;
        return calls;
    }
    // files and fileFlags hold one entry per sndPlaySound call, in order.
    std::vector<std::string> files;
    std::vector<UINT> fileFlags;
    std::vector<std::string> memory;  // first bytes of each PlaySound
    // memoryFlags and modules line up index for index with memory.
    std::vector<DWORD> memoryFlags;
    std::vector<HMODULE> modules;
};

// Answers TRUE, so the sound code sees every call succeed.
BOOL FakeSndPlaySound(const char* sound, UINT flags) {
    SystemCalls::Get().files.push_back(sound ? sound : "");
    SystemCalls::Get().fileFlags.push_back(flags);
    return TRUE;
}

BOOL FakePlaySound(const char* sound, HMODULE module, DWORD flags) {
    // Copies exactly strlen(kResourceBytes) bytes from the pointer, 20 here, because a memory
    // sound is a block of bytes and not a NUL-terminated string.
    SystemCalls::Get().memory.push_back(sound ? std::string(sound, std::strlen(kResourceBytes)) : "");
    SystemCalls::Get().memoryFlags.push_back(flags);
    SystemCalls::Get().modules.push_back(module);
    return TRUE;
}

class SoundEffects : public ::testing::Test {
protected:
    // The hooks go in before the manager is emptied, so no real system sound is played from the
    // first call onward.
    void SetUp() override {
        SystemCalls::Get() = SystemCalls();
        SetSndPlaySoundHook(FakeSndPlaySound);
        SetPlaySoundHook(FakePlaySound);
        rm_ = ResourceManager::GetInstance();
        Empty();
    }
    void TearDown() override {
        Empty();
        // Empty runs first because ReleaseAll drops the BASS module (see ReleaseAllFreesBass), and
        // Windows does not delete a DLL file while it is loaded. Deleting it here is what makes
        // EnableBass fail in the next test that does not copy one.
        DeleteFileA(ProgramPath("bass.dll"));
        SetSndPlaySoundHook(nullptr);
        SetPlaySoundHook(nullptr);
    }
    void Empty() {
        while (rm_->GetRefCount() >= 2) rm_->ReleaseAll();
        rm_->ReleaseAll();
    }
    // Copies a stand-in to bass.dll and switches BASS on.
    HMODULE UseBass(const char* standIn) {
        const std::string from = ProgramPath(standIn);
        const std::string to = ProgramPath("bass.dll");
        // FALSE lets the copy overwrite a bass.dll that is already there. If the copy fails,
        // EnableBass is never called and nullptr is returned.
        if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return nullptr;
        return sound_.EnableBass();
    }
    // Reads the call log exported by the module the manager loaded. It gives an empty string when
    // no module is loaded or the export is absent.
    std::string BassLog() {
        using LogFn = const char*(WINAPI*)();
        // GetProcAddress returns a generic function pointer, so it is cast through void* to the
        // typed signature.
        auto fn = reinterpret_cast<LogFn>(
            reinterpret_cast<void*>(GetProcAddress(rm_->GetBassModule(), "FakeBass_Log")));
        return fn ? fn() : "";
    }
    void ResetBassLog() {
        using ResetFn = void(WINAPI*)();
        auto fn = reinterpret_cast<ResetFn>(
            reinterpret_cast<void*>(GetProcAddress(rm_->GetBassModule(), "FakeBass_Reset")));
        if (fn) fn();
    }
    // Restarting the search at at + 1 counts overlapping matches, so "aaa" holds "aa" twice.
    static int CountOf(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    ResourceManager* rm_ = nullptr;
    SoundManager sound_;
    ResourceTestDir dir_;
};

TEST_F(SoundEffects, WithoutBassFilesGoToSndPlaySound) {
    EXPECT_EQ(sound_.EnableBass(), nullptr);
    EXPECT_FALSE(sound_.IsBassInUse());
    sound_.PlayFile("voice\\peng1.wav");
    sound_.SetSoundDir("C:\\game\\sound\\Classic\\");
    sound_.PlayFromSoundDir("dice.wav");
    // The second name shows that PlayFromSoundDir joins the sound folder and the name as given.
    EXPECT_EQ(SystemCalls::Get().files,
              (std::vector<std::string>{"voice\\peng1.wav", "C:\\game\\sound\\Classic\\dice.wav"}));
    // SND_FILENAME | SND_NOSTOP | SND_ASYNC
    EXPECT_EQ(SystemCalls::Get().fileFlags, (std::vector<UINT>{0x20011, 0x20011}));
}

TEST_F(SoundEffects, WithoutBassResourcesPlayFromMemoryWithoutTheDefaultSound) {
    sound_.PlayResource(kSoundId, "sound");
    ASSERT_EQ(SystemCalls::Get().memory.size(), 1u);
    EXPECT_EQ(SystemCalls::Get().memory[0], kResourceBytes);
    EXPECT_EQ(SystemCalls::Get().memoryFlags[0],
              static_cast<DWORD>(SND_MEMORY | SND_NODEFAULT | SND_NOSTOP | SND_ASYNC));
    // SND_RESOURCE contains the SND_MEMORY bit, so the masked value equals SND_MEMORY only when
    // the other resource bit is clear.
    EXPECT_EQ(SystemCalls::Get().memoryFlags[0] & SND_RESOURCE, static_cast<DWORD>(SND_MEMORY));
    // An id without a resource plays nothing at all.
    sound_.PlayResource(29999, "sound");
    EXPECT_EQ(SystemCalls::Get().memory.size(), 1u);
    EXPECT_TRUE(SystemCalls::Get().files.empty());
}

TEST_F(SoundEffects, Bass2LoadsEachNameOnceAndPlaysAtDefaultVolume) {
    HMODULE module = UseBass("fake_bass2.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(sound_.IsBassInUse());
    EXPECT_EQ(rm_->GetFlags() & (RM_BASS_LOADED | RM_BASS_V1), RM_BASS_LOADED);
    EXPECT_EQ(BassLog(), "init -1 44100 0 clsid=0\nstart\n");
    ResetBassLog();

    // Write returns the full path, and that full path becomes the sample's cache key.
    const std::string wav = dir_.Write("hit.wav", std::string("RIFFwave"));
    sound_.PlayFile(wav.c_str());
    sound_.PlayFile(wav.c_str());
    std::string log = BassLog();
    // Two plays of one path give one load and two channels.
    EXPECT_EQ(CountOf(log, "load file " + wav + " len=0 max=3 flags=0x20000\n"), 1);
    EXPECT_EQ(CountOf(log, "channel "), 2);
    EXPECT_EQ(CountOf(log, " 0\nplay "), 2);  // BASS_SampleGetChannel(sample, FALSE)
    EXPECT_EQ(CountOf(log, "playex"), 0);
    EXPECT_EQ(rm_->GetSampleCount(), 1);

    // Another spelling is another cache entry.
    std::string upper = wav;
    // The last 7 characters are "hit.wav"; replacing them with "HIT.wav" gives the same file under
    // a key that differs only in case.
    upper.replace(upper.size() - 7, 7, "HIT.wav");
    sound_.PlayFile(upper.c_str());
    EXPECT_EQ(rm_->GetSampleCount(), 2);

    // ".mid" is not loaded and nothing plays; no system fallback either.
    ResetBassLog();
    sound_.PlayFile((dir_.Path() + "tune.mid").c_str());
    EXPECT_EQ(BassLog(), "");
    EXPECT_TRUE(SystemCalls::Get().files.empty());
}

TEST_F(SoundEffects, Bass1PlaysAtVolume50) {
    ASSERT_NE(UseBass("fake_bass1.dll"), nullptr);
    EXPECT_EQ(rm_->GetFlags() & (RM_BASS_LOADED | RM_BASS_V1), RM_BASS_LOADED | RM_BASS_V1);
    EXPECT_EQ(BassLog(), "init -1 44100 0\nstart\n");
    ResetBassLog();
    const std::string wav = dir_.Write("hit.wav", std::string("RIFFwave"));
    sound_.PlayFile(wav.c_str());
    // The sample handle found here is the number that the playex line must carry.
    const DWORD sample = rm_->FindSample(wav.c_str());
    ASSERT_NE(sample, 0u);
    EXPECT_NE(BassLog().find("playex " + std::to_string(sample) + " 0 -1 50 -101 -1\n"), std::string::npos);
}

TEST_F(SoundEffects, BassNameWithoutExtensionUsesTheSoundResourceRecord) {
    ASSERT_NE(UseBass("fake_bass2.dll"), nullptr);
    dir_.Write("voice1.snd", std::string("RIFFvoice"));
    // Registers the file under the bare name "voice1" with the type ".sound", which is what
    // PlayFile falls back to for a name without an extension.
    const int id = rm_->AddResource((dir_.Path() + "voice1.snd").c_str(), "voice1", ".sound", 0, 0);
    ASSERT_NE(id, 0);
    ResetBassLog();
    sound_.PlayFile("voice1");
    // len=9 is the length of "RIFFvoice", and head shows its first 8 bytes, so the bytes were
    // loaded from memory rather than by file name.
    EXPECT_NE(BassLog().find("load mem len=9 head=RIFFvoic max=3 flags=0x20000\n"), std::string::npos);
    EXPECT_NE(rm_->FindSample("voice1"), 0u);
    EXPECT_EQ(rm_->FindById(id)->object != nullptr, true);  // FindById loads it again

    ResetBassLog();
    // An unknown bare name loads nothing and leaves no cache entry.
    sound_.PlayFile("nosuch");
    EXPECT_EQ(BassLog().find("load"), std::string::npos);
    EXPECT_EQ(rm_->FindSample("nosuch"), 0u);
}

TEST_F(SoundEffects, BassResourceSoundIsCachedUnderItsKey) {
    ASSERT_NE(UseBass("fake_bass2.dll"), nullptr);
    ResetBassLog();
    sound_.PlayResource(kSoundId, "sound");
    sound_.PlayResource(kSoundId, "sound");
    const std::string log = BassLog();
    // len=20 is strlen("RIFFtest-sound-29001"). One load for two plays shows that the second play
    // hits the cache.
    EXPECT_EQ(CountOf(log, "load mem len=20 head=RIFFtest max=3 flags=0x20000\n"), 1);
    EXPECT_EQ(CountOf(log, "play "), 2);
    // The key is a fixed prefix followed by the id, the type name and ".sound".
    EXPECT_NE(rm_->FindSample("系统音效29001sound.sound"), 0u);
    // With BASS in use, the resource never reaches PlaySound.
    EXPECT_TRUE(SystemCalls::Get().memory.empty());
}

TEST_F(SoundEffects, ReleaseAllFreesBass) {
    ASSERT_NE(UseBass("fake_bass2.dll"), nullptr);
    sound_.PlayFile(dir_.Write("a.wav", std::string("RIFF")).c_str());
    EXPECT_EQ(rm_->GetSampleCount(), 1);
    rm_->ReleaseAll();
    EXPECT_EQ(rm_->GetFlags() & RM_BASS_LOADED, 0u);
    EXPECT_EQ(rm_->GetBassModule(), nullptr);
    EXPECT_EQ(rm_->GetSampleCount(), 0);
    // Nothing plays through BASS afterwards, and nothing crashes.
    sound_.PlayFile("a.wav");
    sound_.PlayResource(kSoundId, "sound");
    // No sndPlaySound fallback follows once BASS has been released.
    EXPECT_TRUE(SystemCalls::Get().files.empty());
}

}  // namespace
