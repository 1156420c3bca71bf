// Seat voices from each seat's voice folder, the action voice names, the
// silence and the music with its volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/table_fixture.h"

#include "shell/framework/app_services_impl.h"

namespace {

class TableSounds : public TableTest {
protected:
    std::string Folder(const char* set) const { return BuiltProgramFolder() + "sound\\" + set + "\\"; }
    bool Played(const std::string& file) const {
        const auto& f = Sounds().files;
        return std::find(f.begin(), f.end(), file) != f.end();
    }
    // The music's short path, as the track is opened.
    std::string MusicPath(const char* style) const {
        const std::string path = BuiltProgramFolder() + "sound\\" + style + "\\default.mp3";
        char shortPath[MAX_PATH] = {};
        const DWORD n = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
        return n > 0 && n < MAX_PATH ? std::string(shortPath) : path;
    }
    // Chairs 0 to 2 taken with these voice types, then the seat plates loaded.
    void SeatThree(const int (&types)[3]) {
        for (int chair = 0; chair < 3; ++chair) {
            app.seats[chair].userId = 10 + chair;
            app.seats[chair].voiceType = types[chair];
        }
        LoadSeatPlates();
    }
    bool Sent(const std::string& command) const {
        const auto& m = Sounds().mci;
        return std::find(m.begin(), m.end(), command) != m.end();
    }
};

TEST_F(TableSounds, VoiceFolderByVoiceTypeAndDialect) {
    struct Case {
        int voiceType;
        int dialect;
        const char* set;
    };
    const Case cases[] = {{0, 0, "00"}, {0, 1, "01"}, {1, 0, "10"}, {1, 1, "11"}, {5, 1, ""}};
    for (const Case& c : cases) {
        iniText = "[SKIN]\r\nStyle0=Classic\r\n[GAMESET]\r\nfangyan=" + std::to_string(c.dialect) + "\r\n";
        app.exeFolder = BuiltProgramFolder();
        {
            std::ofstream ini(app.iniPath, std::ios::trunc);
            ini << iniText;
        }
        app.header.chair = 1;
        scene.SetPlayerCount(3);
        // The own view is chair 1's seat; view 0 is the next chair.
        app.seats[1].userId = 11;
        app.seats[1].voiceType = c.voiceType;
        app.seats[2].userId = 12;
        app.seats[2].voiceType = 1 - (c.voiceType & 1);
        LoadSeatPlates();
        EXPECT_EQ(Folder(c.set), scene.GetVoiceFolder(3)) << c.voiceType << c.dialect;
    }
}

TEST_F(TableSounds, TileAndActionVoicesNameTheirFiles) {
    Enter();
    app.seats[0].userId = 10;
    app.seats[0].voiceType = 1;
    LoadSeatPlates();
    struct Tile {
        int tile;
        const char* file;
    };
    // 一条 is 11, 东 31, 九万 9, 中 35 (the honours' faces repeat every 7 ids).
    const Tile tiles[] = {{36, "11.wav"}, {108, "31.wav"}, {8, "9.wav"}, {112, "35.wav"}, {132, "34.wav"}};
    for (const Tile& t : tiles) {
        Sounds().files.clear();
        scene.PlayTileVoice(3, t.tile);
        ASSERT_EQ(1u, Sounds().files.size()) << t.tile;
        EXPECT_EQ(Folder("10") + t.file, Sounds().files[0]);
    }
    const char* const titles[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                  "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(titles[i], scene.GetActionVoiceName(i)) << i;
    EXPECT_EQ("", scene.GetActionVoiceName(14));
    EXPECT_EQ("", scene.GetActionVoiceName(-1));
    Sounds().files.clear();
    scene.PlayActionVoice(3, "tan");
    scene.PlaySeatSound(3, "dice.wav");
    ASSERT_EQ(2u, Sounds().files.size());
    EXPECT_EQ(Folder("10") + "tan.wav", Sounds().files[0]);
    EXPECT_EQ(Folder("10") + "dice.wav", Sounds().files[1]);
    // The generated folders hold the files the table names.
    for (const char* f : {"11.wav", "31.wav", "tan.wav", "dice.wav", "liuju.wav"})
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((Folder("10") + f).c_str())) << f;
}

TEST_F(TableSounds, EachSeatSpeaksFromItsOwnVoiceFolder) {
    iniText += "[GAMESET]\r\nfangyan=1\r\n";
    Enter();
    // Own chair 0 at view 3; chair 1 (next) at view 0, chair 2 (previous) at view 2.
    const int types[] = {1, 0, 1};
    SeatThree(types);
    struct Case {
        int view;
        const char* set;
        int tile;
        const char* tileFile;  // the sort key: suit * 10 + rank
        int action;
        const char* actionFile;
    };
    const Case cases[] = {
        {0, "01", 80, "29.wav", 9, "chi1.wav"},    // 九洞 (suit 2, rank 9), 吃 announced
        {2, "11", 113, "36.wav", 13, "hua1.wav"},  // 发财 (suit 3, rank 6), a flower replaced
        {3, "11", 0, "1.wav", 0, "peng0.wav"},     // 一万, the own 碰
    };
    for (const Case& c : cases) {
        Sounds().files.clear();
        scene.PlayTileVoice(c.view, c.tile);
        scene.PlayActionVoice(c.view, scene.GetActionVoiceName(c.action).c_str());
        ASSERT_EQ(2u, Sounds().files.size()) << c.view;
        EXPECT_EQ(Folder(c.set) + c.tileFile, Sounds().files[0]);
        EXPECT_EQ(Folder(c.set) + c.actionFile, Sounds().files[1]);
    }
}

TEST_F(TableSounds, SeatsSpeakFromTheFoldersTheProgramHolds) {
    Enter();
    // A program folder whose voice folders lack the dialect set of voice type 1
    // ("11" is a file there); the shell lists them.
    const std::string program = FreshTempFolder("mrlk-voices-");
    const std::string sound = program + "Sound\\";
    ASSERT_TRUE(CreateDirectoryA(sound.c_str(), nullptr));
    for (const char* name : {"13", "01", "12", "00", "Classic"})
        ASSERT_TRUE(CreateDirectoryA((sound + name).c_str(), nullptr)) << name;
    {
        std::ofstream file(sound + "11");
        file << "x";
    }
    CAppServices shell("Mrlk");
    shell.SetExeFolder(program.c_str());
    app.shellServices = &shell;
    app.exeFolder = program;
    {
        std::ofstream ini(app.iniPath, std::ios::app);
        ini << "[GAMESET]\r\nfangyan=1\r\n";
    }
    // Own chair 0 at view 3, chair 1 at view 0, chair 2 at view 2.
    const int types[] = {1, 0, 7};
    SeatThree(types);
    struct Case {
        int view;
        const char* folder;
    };
    const Case cases[] = {
        {3, "12\\"},  // no "11": the lowest of the kind's folders, 12 and 13
        {0, "01\\"},  // the dialect set of voice type 0 is there
        {2, "\\"},    // no voice set for voice type 7
    };
    for (const Case& c : cases) {
        Sounds().files.clear();
        scene.PlayTileVoice(c.view, 36);  // 一条
        ASSERT_EQ(1u, Sounds().files.size()) << c.view;
        EXPECT_EQ(program + "sound\\" + c.folder + "11.wav", Sounds().files[0]) << c.view;
    }
    app.shellServices = nullptr;
    RemoveFolderTree(program);
}

// The stand-in bass.dll beside the test program for one test, loaded by the
// game data's initialisation.
class TableSoundsWithBass : public TableSounds {
protected:
    void SetUp() override {
        TableSounds::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(CopyFileA(ExeFolder("fake_bass2.dll").c_str(), ExeFolder("bass.dll").c_str(), FALSE));
        scene.keepBass = 1;
    }
    void TearDown() override {
        TableSounds::TearDown();
        if (scene.BassModule()) FreeLibrary(scene.BassModule());
        g_bassSampleGetChannel = nullptr;
        g_bassChannelSetAttribute = nullptr;
        g_bassChannelPlay = nullptr;
        ResourceManager::GetInstance()->FreeBass();
        DeleteFileA(ExeFolder("bass.dll").c_str());
    }
    static std::string ExeFolder(const char* file) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string s = path;
        return s.substr(0, s.find_last_of('\\') + 1) + file;
    }
    // The stand-in's record of calls, one line each; emptied after reading.
    std::vector<std::string> BassCalls() {
        using LogFn = const char*(WINAPI*)();
        using ResetFn = void(WINAPI*)();
        HMODULE module = scene.BassModule();
        auto log = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_Log")));
        auto reset =
            reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_Reset")));
        std::vector<std::string> lines;
        if (!log || !reset) return lines;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        reset();
        return lines;
    }
};

TEST_F(TableSoundsWithBass, VoicesReachBassAtTheSoundVolume) {
    Enter();
    ASSERT_NE(nullptr, scene.BassModule());
    app.seats[0].userId = 10;
    app.seats[0].voiceType = 1;
    app.seats[1].userId = 11;
    app.seats[1].voiceType = 0;
    LoadSeatPlates();
    app.settings.Volume = 60;
    BassCalls();
    Sounds().files.clear();

    // 一条 at the own seat: loaded from the seat's folder, a channel of the
    // sample at volume 60 * 0.01, played from the start.
    scene.PlayTileVoice(3, 36);
    std::vector<std::string> calls = BassCalls();
    ASSERT_EQ(4u, calls.size());
    const std::string load = "load file " + Folder("10") + "11.wav ";
    EXPECT_EQ(load, calls[0].substr(0, load.size()));
    unsigned long sample = 0, channel = 0, attribute = 0;
    float volume = 0;
    int onlyNew = -1, restart = -1;
    ASSERT_EQ(2, std::sscanf(calls[1].c_str(), "channel %lu %d", &sample, &onlyNew));
    EXPECT_EQ(0, onlyNew);
    ASSERT_EQ(3, std::sscanf(calls[2].c_str(), "attribute %lu %lu %f", &channel, &attribute, &volume));
    EXPECT_EQ(2u, attribute);
    EXPECT_NEAR(0.6, volume, 1e-6);
    unsigned long played = 0;
    ASSERT_EQ(2, std::sscanf(calls[3].c_str(), "play %lu %d", &played, &restart));
    EXPECT_EQ(channel, played);
    EXPECT_EQ(1, restart);

    // The same voice again keeps its sample; the same title from another
    // seat's folder is a sample of its own. Nothing reaches the wave player.
    scene.PlayTileVoice(3, 45);  // another 一条
    calls = BassCalls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("channel " + std::to_string(sample) + " 0", calls[0]);
    scene.PlayTileVoice(0, 36);
    calls = BassCalls();
    ASSERT_EQ(4u, calls.size());
    const std::string other = "load file " + Folder("00") + "11.wav ";
    EXPECT_EQ(other, calls[0].substr(0, other.size()));
    EXPECT_TRUE(Sounds().files.empty());
}

TEST_F(TableSounds, SilenceMutesVoicesButNotTheMusic) {
    Enter();
    app.settings.Silence = 1;
    Sounds().files.clear();
    scene.PlayTileVoice(3, 36);
    scene.PlayActionVoice(3, "peng0");
    scene.PlaySeatSound(3, "dice.wav");
    EXPECT_TRUE(Sounds().files.empty());
    Sounds().mci.clear();
    scene.ToggleMusic();
    EXPECT_TRUE(Sent("play " + MusicPath("Classic")));
}

TEST_F(TableSounds, MusicStartsAtItsVolumeAndStops) {
    Enter();
    app.settings.BKVolume = 70;
    ASSERT_EQ(0, scene.GetMusicOn());
    Sounds().mci.clear();
    scene.ToggleMusic();
    const std::string path = MusicPath("Classic");
    EXPECT_TRUE(Sent("open " + path));
    EXPECT_TRUE(Sent("play " + path));
    EXPECT_TRUE(Sent("setaudio " + path + " volume to 700"));
    EXPECT_EQ(1, scene.GetMusicOn());
    scene.SetMusicVolume(35);
    EXPECT_TRUE(Sent("setaudio " + path + " volume to 350"));
    Sounds().mci.clear();
    scene.ToggleMusic();
    EXPECT_TRUE(Sent("close " + path));
    EXPECT_EQ(0, scene.GetMusicOn());
}

TEST_F(TableSounds, SkinSwitchRestartsAPlayingMusicInTheNewStyle) {
    Enter();
    scene.ToggleMusic();
    Sounds().mci.clear();
    scene.SwitchSkinStyle();
    ASSERT_STREQ("Ocean", scene.GetLoadedStyleName());
    EXPECT_TRUE(Sent("close " + MusicPath("Classic")));
    EXPECT_TRUE(Sent("play " + MusicPath("Ocean")));
    EXPECT_EQ(1, scene.GetMusicOn());
    // Without music the switch starts none.
    scene.ToggleMusic();
    Sounds().mci.clear();
    scene.SwitchSkinStyle();
    EXPECT_TRUE(Sounds().mci.empty());
    EXPECT_EQ(0, scene.GetMusicOn());
}

TEST_F(TableSounds, GameStartPlaysTheMusicWhenItsSwitchIsOn) {
    iniText = "[SKIN]\r\nStyle0=Classic\r\n[GAMESET]\r\nMusic=1\r\n";
    app.settings.BKVolume = 20;
    Enter();
    EXPECT_EQ(1, scene.GetMusicOn());
    EXPECT_TRUE(Sent("play " + MusicPath("Classic")));
    EXPECT_TRUE(Sent("setaudio " + MusicPath("Classic") + " volume to 200"));
}

}  // namespace
