// Background music: the MCI strings sent for open, play, volume, close and
// the loop poll.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/media/sound_manager.h"
#include "tests/engine/resource_test_dir.h"

namespace {

// One shared MCI log, reset per test by assigning a fresh object. The reply fields set what the
// length and mode queries return.
struct MciLog {
    static MciLog& Get() {
        static MciLog log;
        return log;
    }
    std::vector<std::string> commands;
    std::string lengthReply = "5000";
    std::string modeReply = "playing";
    DWORD lengthResult = 0;
};

// Answers by the command's suffix: " length" gets lengthReply and lengthResult, " mode" gets
// modeReply, and any other command gets an empty reply and 0.
DWORD FakeMci(const char* command, char* reply, UINT replySize, HWND) {
    MciLog& log = MciLog::Get();
    const std::string text(command);
    log.commands.push_back(text);
    std::string answer;
    DWORD result = 0;
    // The size checks keep compare's start position inside the string.
    if (text.size() > 7 && text.compare(text.size() - 7, 7, " length") == 0) {
        answer = log.lengthReply;
        result = log.lengthResult;
    } else if (text.size() > 5 && text.compare(text.size() - 5, 5, " mode") == 0) {
        answer = log.modeReply;
    }
    if (reply && replySize) {
        // The reply is cut to replySize - 1 characters and always ends with a NUL.
        std::strncpy(reply, answer.c_str(), replySize - 1);
        reply[replySize - 1] = 0;
    }
    return result;
}

class SoundMusic : public ::testing::Test {
protected:
    void SetUp() override {
        MciLog::Get() = MciLog();
        SetMciHook(FakeMci);
        // The folder name holds a space, and every expected MCI string uses the short form of the
        // path.
        folder_ = dir_.MakeDir("Classic Style");
        dir_.Write("Classic Style\\default.mp3", std::string("music"));
        dir_.Write("Classic Style\\other.mp3", std::string("music"));
        sound_.SetSoundDir(folder_.c_str());
    }
    void TearDown() override { SetMciHook(nullptr); }
    std::string Short(const std::string& name) {
        const std::string full = folder_ + name;
        char out[MAX_PATH] = "";
        const DWORD n = GetShortPathNameA(full.c_str(), out, sizeof out);
        // Falls back to the full path when GetShortPathNameA fails (0) or needs a bigger buffer (n
        // >= MAX_PATH).
        return n > 0 && n < sizeof out ? std::string(out) : full;
    }
    std::vector<std::string>& Commands() { return MciLog::Get().commands; }

    ResourceTestDir dir_;
    std::string folder_;
    SoundManager sound_;
};

TEST_F(SoundMusic, SetMusicOpensTheShortPathAndAsksTheLength) {
    // 5000 is the default lengthReply, returned as the track length.
    EXPECT_EQ(sound_.SetMusic("default.mp3"), 5000);
    const std::string p = Short("default.mp3");
    EXPECT_EQ(std::string(sound_.GetMusicPath()), p);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"open " + p, "status " + p + " length"}));
    EXPECT_TRUE(sound_.IsOpen());
    // Already open: the open flag, nothing sent.
    EXPECT_EQ(sound_.OpenMusic(), 1);
    EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(SoundMusic, FailedLengthQueryGivesZero) {
    // A non-zero result with an empty reply gives a length of 0, yet the track stays open.
    MciLog::Get().lengthResult = 263;
    MciLog::Get().lengthReply = "";
    EXPECT_EQ(sound_.SetMusic("default.mp3"), 0);
    EXPECT_TRUE(sound_.IsOpen());
}

TEST_F(SoundMusic, SetMusicWhileOpenClosesTheOldTrackFirst) {
    sound_.SetMusic("default.mp3");
    sound_.PlayMusic();
    Commands().clear();
    sound_.SetMusic("other.mp3");
    const std::string oldPath = Short("default.mp3"), newPath = Short("other.mp3");
    // The old track is closed before the new one is opened.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"close " + oldPath, "open " + newPath,
                                                    "status " + newPath + " length"}));
}

TEST_F(SoundMusic, PlayWithoutOpenTrackDoesNothing) {
    sound_.PlayMusic();
    sound_.CloseMusic();
    sound_.PollMusic();
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(sound_.IsPlaying());
}

TEST_F(SoundMusic, PollAsksOnEvery101stCallAndRestartsAStoppedTrack) {
    sound_.SetMusic("default.mp3");
    sound_.PlayMusic();
    const std::string p = Short("default.mp3");
    Commands().clear();
    // The first 100 polls send nothing; only the 101st sends the mode query.
    for (int i = 0; i < 100; ++i) sound_.PollMusic();
    EXPECT_TRUE(Commands().empty());
    sound_.PollMusic();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"status " + p + " mode"}));

    MciLog::Get().modeReply = "stopped";
    Commands().clear();
    // A "stopped" reply makes the poll seek to the start and play again, which sets the looping
    // flag.
    for (int i = 0; i < 101; ++i) sound_.PollMusic();
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"status " + p + " mode", "seek " + p + " to start", "play " + p}));
    EXPECT_TRUE(sound_.IsPlaying());
    EXPECT_TRUE(sound_.IsLooping());
}

TEST_F(SoundMusic, VolumeAndCloseStrings) {
    sound_.SetMusic("default.mp3");
    const std::string p = Short("default.mp3");
    Commands().clear();
    sound_.SetMusicVolume(35);
    sound_.PlayMusic();
    sound_.Shutdown();
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"setaudio " + p + " volume to 350", "play " + p, "close " + p}));
    EXPECT_FALSE(sound_.IsOpen());
    EXPECT_FALSE(sound_.IsPlaying());
    EXPECT_FALSE(sound_.IsLooping());
    Commands().clear();
    // Polling after Shutdown sends nothing.
    sound_.PollMusic();
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
