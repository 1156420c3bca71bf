// The client's "sound" resources played through its real players into a
// recording audio device: sound_player.exe (tests/harness) plays them, the
// recording shows them arrive, each as long as the wave it holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/sound_recorder.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// 10 ms frames; a frame is sound when one sample reaches the threshold.
constexpr int kFramesPerSecond = 100;
constexpr int kThreshold = 64;
constexpr DWORD kPlayerMs = 30000;

struct Wave {
    int rate = 0;
    std::vector<int16_t> samples;  // mono, 16-bit
};

uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A 16-bit mono PCM RIFF wave; rate 0 when the bytes are not one.
Wave ParseWave(const unsigned char* data, size_t size) {
    Wave wave;
    if (size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(data) + 8, 4) != "WAVE")
        return wave;
    int rate = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const std::string tag(reinterpret_cast<const char*>(data) + at, 4);
        const size_t length = Le(data + at + 4, 4);
        if (length > size - at - 8) break;
        const unsigned char* body = data + at + 8;
        if (tag == "fmt " && length >= 16 && Le(body, 2) == 1 && Le(body + 2, 2) == 1 &&
            Le(body + 14, 2) == 16)
            rate = int(Le(body + 4, 4));
        if (tag == "data" && rate > 0) {
            wave.rate = rate;
            for (size_t i = 0; i + 1 < length; i += 2) wave.samples.push_back(int16_t(Le(body + i, 2)));
            return wave;
        }
        at += 8 + length + (length & 1);
    }
    return wave;
}

// Real-time playback on a busy machine stalls now and then (a stream starts,
// runs dry, goes on): gaps up to this long are inside a span. The player
// leaves more silence than that between two sounds.
constexpr int kDropoutFrames = 40;
// A stall inserts silence: the wave's samples of sound all arrive, to this
// share (1/n): the resampling on the way moves samples across the threshold.
constexpr int kResampleShare = 10;

bool IsSoundFrame(const Wave& wave, size_t frame, int index) {
    for (size_t i = index * frame; i < (index + 1) * frame && i < wave.samples.size(); ++i)
        if (std::abs(wave.samples[i]) >= kThreshold) return true;
    return false;
}

// (first, end) frames of each run of sound frames.
std::vector<std::pair<int, int>> Spans(const Wave& wave) {
    std::vector<std::pair<int, int>> spans;
    const size_t frame = size_t(wave.rate / kFramesPerSecond);
    int begin = -1;
    int index = 0;
    for (size_t at = 0; frame > 0 && at + frame <= wave.samples.size(); at += frame, ++index) {
        const bool sound = IsSoundFrame(wave, frame, index);
        if (sound && begin < 0) {
            if (!spans.empty() && index - spans.back().second <= kDropoutFrames) {
                begin = spans.back().first;
                spans.pop_back();
            } else {
                begin = index;
            }
        }
        if (!sound && begin >= 0) {
            spans.push_back({begin, index});
            begin = -1;
        }
    }
    if (begin >= 0) spans.push_back({begin, index});
    return spans;
}

// How many samples of a span reach the threshold.
int SoundSamples(const Wave& wave, std::pair<int, int> span) {
    const size_t frame = size_t(wave.rate / kFramesPerSecond);
    int n = 0;
    for (size_t i = span.first * frame; i < span.second * frame && i < wave.samples.size(); ++i)
        n += std::abs(wave.samples[i]) >= kThreshold;
    return n;
}

// The largest sample of the frames of a span.
int PeakIn(const Wave& wave, std::pair<int, int> span) {
    const size_t frame = size_t(wave.rate / kFramesPerSecond);
    int peak = 0;
    for (size_t i = span.first * frame; i < span.second * frame && i < wave.samples.size(); ++i)
        peak = std::max(peak, std::abs(int(wave.samples[i])));
    return peak;
}

std::string PlayerPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1) + "sound_player.exe";
}

// The resource as the player holds it, read straight from its file.
Wave ResourceOf(const std::string& program, int id) {
    Wave wave;
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return wave;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "sound")) {
        HGLOBAL loaded = LoadResource(module, found);
        if (const void* bytes = loaded ? LockResource(loaded) : nullptr)
            wave = ParseWave(static_cast<const unsigned char*>(bytes), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return wave;
}

Wave ReadWaveFile(const std::string& path) {
    std::string bytes;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Wave();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return ParseWave(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

DWORD RunPlayer(const std::string& arguments) {
    PROCESS_INFORMATION pi = {};
    if (!StartChildProcess("\"" + PlayerPath() + "\" " + arguments, &pi)) return DWORD(-1);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, kPlayerMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST(SoundPlaybackTest, ClientAndEngineResourcesArriveWholeInTheRecording) {
    std::string why = SoundRecorder::Unavailable();
    if (why.empty() && GetFileAttributesA(PlayerPath().c_str()) == INVALID_FILE_ATTRIBUTES)
        why = "sound_player.exe not built";
    if (!why.empty()) GTEST_SKIP() << why;

    // The start sound through the shell's player, the call sound through the engine's.
    const int ids[] = {IDSND_START, IDSND_CALL};
    std::vector<Wave> played;
    for (int id : ids) {
        played.push_back(ResourceOf(PlayerPath(), id));
        ASSERT_GT(played.back().rate, 0) << id;
        ASSERT_EQ(Spans(played.back()).size(), 1u) << id;
    }

    const std::string folder = FreshTempFolder("mrlk-sound-");
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.Start(folder, &why)) << why;
    const DWORD code = RunPlayer("client:" + std::to_string(ids[0]) + " engine:" + std::to_string(ids[1]));
    ASSERT_TRUE(recorder.Stop());
    EXPECT_EQ(code, 0u);

    const Wave recording = ReadWaveFile(recorder.Recording());
    ASSERT_GT(recording.rate, 0);
    const std::vector<std::pair<int, int>> heard = Spans(recording);
    std::string shown;
    for (const auto& span : heard)
        shown += " " + std::to_string(span.first) + "-" + std::to_string(span.second);
    ASSERT_EQ(heard.size(), played.size()) << "spans of sound (frames):" << shown;
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE("sound " + std::to_string(ids[i]));
        const std::pair<int, int> own = Spans(played[i])[0];
        // The whole wave, at the recording's rate.
        const int samples = int(int64_t(SoundSamples(played[i], own)) * recording.rate / played[i].rate);
        EXPECT_NEAR(SoundSamples(recording, heard[i]), samples, samples / kResampleShare);
        // At the volume it was made with.
        const int peak = PeakIn(played[i], own);
        EXPECT_NEAR(PeakIn(recording, heard[i]), peak, peak / 5);
    }
    if (!HasFailure()) RemoveFolderTree(folder);
}

}  // namespace
