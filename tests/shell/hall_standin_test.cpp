// The hall stand-in started as a real process, exchanging the hall's records
// with the probe client it starts.
#include <gtest/gtest.h>

#include "tests/fixtures/temp_folder.h"

#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/hall/hall_control.h"

namespace {

// Folder of the running test executable with its trailing backslash kept, so file names can be
// appended directly; a path with no backslash gives an empty string, since npos + 1 wraps to 0.
std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// Returns the whole file with every carriage return dropped, so lines split on '\n' alone and
// searches such as "SIGN text=HALLSIGN\n" match logs written with CRLF endings; a file that cannot
// be opened yields empty text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Polls a log file for a line containing text; the value after "key=" on it.
bool WaitForLine(const std::string& path, const std::string& text, std::string* line = nullptr,
                 DWORD ceilingMs = 20000) {
    DWORD start = GetTickCount();
    for (;;) {
        // The file is reread from the start on each pass because the writing process may still be
        // appending; the first line containing text wins.
        std::istringstream all(ReadAll(path));
        std::string l;
        while (std::getline(all, l)) {
            if (l.find(text) != std::string::npos) {
                if (line) *line = l;
                return true;
            }
        }
        // A ceiling of 0 makes this a single scan, used once the writing process has already
        // ended; the unsigned subtraction stays correct across a GetTickCount wrap.
        if (GetTickCount() - start > ceilingMs) return false;
        Sleep(20);
    }
}

// Returns the value after "key=" up to the next space or the end of the line. For "ARGS fields=15
// user=42" and key "user", at lands just after "user=" and no space follows, so npos - at
// overshoots and substr stops at the end, giving "42". A missing key gives "".
std::string Field(const std::string& line, const std::string& key) {
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    return line.substr(at, line.find(' ', at) - at);
}

class HallStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools_ = ExeFolder() + "..\\tools\\hall\\";
        if (GetFileAttributesA((tools_ + "HallStandIn.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "HallStandIn.exe not built beside the tests";
        dir_ = FreshTempFolder("mrlk-hall-");
        // A 128-byte key is written as 256 uppercase hex characters under [DEPLOY] HallKey of the
        // ini that the hall is given with --ini.
        uint8_t kKey[128];
        for (int i = 0; i < 128; ++i) kKey[i] = uint8_t(i * 11 + 5);
        std::string hex;
        for (uint8_t b : kKey) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            hex += two;
        }
        ini_ = dir_ + "Mrlk.ini";
        WritePrivateProfileStringA("DEPLOY", "HallKey", hex.c_str(), ini_.c_str());
        hallLog_ = dir_ + "hall.log";
        probeLog_ = dir_ + "probe.log";
        // These are set in this process's environment before StartHall, so the hall, started with
        // a null environment block, inherits them.
        SetEnvironmentVariableA(kProbeLogVariable, probeLog_.c_str());
        SetEnvironmentVariableA(kProbeIniVariable, ini_.c_str());
    }
    void TearDown() override {
        // hProcess is null when SetUp skipped or StartHall was never reached, so there is nothing
        // to wait for or close.
        if (hall_.hProcess) {
            // A hall still running after 20 seconds is killed with exit code 9 before its handles
            // are closed.
            if (WaitForSingleObject(hall_.hProcess, 20000) != WAIT_OBJECT_0)
                TerminateProcess(hall_.hProcess, 9);
            CloseHandle(hall_.hProcess);
            CloseHandle(hall_.hThread);
        }
        // Clears the probe mode so it does not carry over into the next test's environment.
        SetEnvironmentVariableA("MRLK_PROBE_MODE", nullptr);
    }

    void StartHall(const std::string& options, const char* probeMode) {
        SetEnvironmentVariableA("MRLK_PROBE_MODE", probeMode);
        std::string exe = tools_ + "HallStandIn.exe";
        // The first token stands for the program name because the executable path is passed
        // separately. Every path is quoted so folders with spaces survive, while options are
        // appended exactly as given.
        std::string line = "HallStandIn --ini \"" + ini_ + "\" --client \"" + tools_ +
                           "HallProbe.exe\" --folder \"" + dir_ + "platform\" --log \"" + hallLog_ + "\" " +
                           options;
        // CreateProcessA takes a writable, null-terminated command line, hence the copy out of the
        // string.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;  // keep its stdout out of the test's output
        ASSERT_TRUE(CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &si, &hall_));
    }
    // Returns false on timeout with the hall still running; TearDown then ends it.
    bool HallEnded(DWORD ceilingMs = 20000) {
        return WaitForSingleObject(hall_.hProcess, ceilingMs) == WAIT_OBJECT_0;
    }

    HWND HallWindow() {
        std::string line;
        // The hall announces its window as a decimal number on a READY line; nullptr is returned
        // if no such line appears within 20 seconds.
        if (!WaitForLine(hallLog_, "READY hwnd=", &line)) return nullptr;
        return reinterpret_cast<HWND>(LONG_PTR(std::atoi(Field(line, "hwnd").c_str())));
    }
    void Control(HWND hall, const std::string& command) {
        // The command goes as WM_COPYDATA with dwData kControlCode and no terminating null.
        // SendMessageTimeoutA blocks until the hall handles it or 5 seconds pass, so commands
        // arrive in the order sent; the result is ignored.
        COPYDATASTRUCT copy{kControlCode, DWORD(command.size()), const_cast<char*>(command.data())};
        DWORD_PTR result = 0;
        SendMessageTimeoutA(hall, WM_COPYDATA, 0, LPARAM(&copy), SMTO_NORMAL, 5000, &result);
    }

    std::string tools_, dir_, ini_, hallLog_, probeLog_;
    // Zero-initialised so TearDown can tell whether a process was started.
    PROCESS_INFORMATION hall_ = {};
};

// Reads the little-endian 32-bit word number index from a hex dump, 8 hex characters per word.
// Bytes are read from the highest (b = 3) down, so "2A000000" at index 0 gives 0x0000002A = 42.
uint32_t WordOfHex(const std::string& hex, int index) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = v << 8 | uint32_t(std::stoul(hex.substr(size_t(index * 8 + b * 2), 2), nullptr, 16));
    return v;
}

}  // namespace

TEST_F(HallStandInTest, StartDataSignAndExitReport) {
    // Probe mode exit makes the client finish on its own, so the whole exchange is over once the
    // hall ends and every log line can be read with a zero ceiling.
    StartHall("--user 42 --chair 1 --table 6 --game 77 --title \"三人 麻将\" --port 0", "exit");
    ASSERT_TRUE(HallEnded());
    // Both logs are read once here, for the finds below and for the failure messages.
    std::string probe = ReadAll(probeLog_), hall = ReadAll(hallLog_);
    std::string args, start, report, frame;
    ASSERT_TRUE(WaitForLine(probeLog_, "ARGS", &args, 0)) << probe;
    EXPECT_EQ(Field(args, "fields"), "15");
    EXPECT_EQ(Field(args, "user"), "42");
    EXPECT_EQ(Field(args, "chair"), "1");
    EXPECT_EQ(Field(args, "port"), "21247");
    EXPECT_NE(args.find("title=三人 麻将"), std::string::npos) << args;
    ASSERT_TRUE(WaitForLine(probeLog_, "START accepted=1", &start, 0)) << probe;
    EXPECT_EQ(Field(start, "seats"), "3");
    EXPECT_EQ(Field(start, "level1"), "入门");
    EXPECT_NE(probe.find("SIGN text=HALLSIGN\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("URL http://127.0.0.1/page?uid=42&sign=HALLSIGN"), std::string::npos) << probe;
    EXPECT_NE(probe.find("REPORT sent=1"), std::string::npos) << probe;

    ASSERT_TRUE(WaitForLine(hallLog_, "GAMEWINDOW", &frame, 0)) << hall;
    EXPECT_EQ(Field(frame, "table"), "6");
    EXPECT_NE(hall.find("SIGNASK"), std::string::npos);
    EXPECT_EQ(hall.find("HALLSIGN"), std::string::npos) << "the hall logs no sign text either";
    ASSERT_TRUE(WaitForLine(hallLog_, "EXITREPORT", &report, 0)) << hall;
    EXPECT_EQ(Field(report, "code"), "2");
    // The 188-byte body arrives as 376 hex characters, that is 47 words. The first nine are
    // checked against the frame handle and the values given on the command line; the rest must be
    // zero.
    EXPECT_EQ(Field(report, "len"), "188");
    std::string body = Field(report, "body");
    ASSERT_EQ(body.size(), 376u);
    const uint32_t expected[9] = {
        uint32_t(std::atoi(Field(frame, "frame").c_str())), 42, 6, 1, 0, 0, 0, 77, 0};
    for (int i = 0; i < 47; ++i) EXPECT_EQ(WordOfHex(body, i), i < 9 ? expected[i] : 0u) << "index " << i;
    EXPECT_EQ(Field(report, "from"), Field(frame, "frame"));
    // The platform folder the client expects.
    EXPECT_EQ(GetPrivateProfileIntA("PROXY", "Need", -1, (dir_ + "platform\\DavuZuvo.ini").c_str()), 0);
    EXPECT_EQ(GetPrivateProfileIntA("PLAYER", "KnowColor", -1, (dir_ + "platform\\users\\42.dat").c_str()),
              10715996);
}

TEST_F(HallStandInTest, RefusedStartDataLaterRecordsWithoutSenderAndVanish) {
    // Probe mode stay keeps the client running, so the test drives the hall through its control
    // window until vanish ends it.
    StartHall("--user 42 --chair 1 --start mismatch --unquoted --fields 12 --zero-wparam", "stay");
    HWND hall = HallWindow();
    ASSERT_NE(hall, nullptr);
    std::string line;
    // Waits for the client to log the first record with code 1 it received, together with whether
    // it took it.
    ASSERT_TRUE(WaitForLine(probeLog_, "COPYDATA code=1", &line)) << ReadAll(probeLog_);
    EXPECT_EQ(Field(line, "taken"), "1");
    std::string frameLine;
    ASSERT_TRUE(WaitForLine(hallLog_, "GAMEWINDOW", &frameLine));
    // The client's frame window, parsed from the hall's GAMEWINDOW line in the same way as the
    // hall's own window.
    HWND frame = reinterpret_cast<HWND>(LONG_PTR(std::atoi(Field(frameLine, "frame").c_str())));

    // Zero bytes from another window as start data: read (wparam is not
    // looked at), deciphered under the hall key to nothing meant for me.
    HWND stranger =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // 640 zero bytes are sent with code 1 and the stranger's handle as wparam; the frame is still
    // expected to answer 1.
    std::vector<uint8_t> junk(640, 0);
    COPYDATASTRUCT copy{1, DWORD(junk.size()), junk.data()};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(frame, WM_COPYDATA, WPARAM(stranger), LPARAM(&copy), SMTO_NORMAL, 5000, &result);
    EXPECT_EQ(result, 1u);
    DestroyWindow(stranger);

    Control(hall, "looker 77 1");
    Control(hall, "left 43 0");
    Control(hall, "details 43 0");
    Control(hall, "code13");
    // Waiting for the CODE13 line before vanish makes sure the earlier control records were
    // delivered while the hall still existed.
    ASSERT_TRUE(WaitForLine(probeLog_, "CODE13 len=16"));
    Control(hall, "vanish");
    ASSERT_TRUE(HallEnded());
    std::string probe = ReadAll(probeLog_);
    EXPECT_NE(probe.find("ARGS fields=12 "), std::string::npos) << probe;
    EXPECT_EQ(probe.find("START accepted"), std::string::npos) << probe;
    EXPECT_NE(probe.find("COPYDATA code=1 len=640 taken=1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("LOOKER slot=0 user=77 chair=1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("LEFT user=43 chair=0 name=玩家43"), std::string::npos) << probe;
    EXPECT_NE(probe.find("DETAILS user=43"), std::string::npos) << probe;
    EXPECT_NE(probe.find("HALLGONE"), std::string::npos) << probe;
    std::string sent = ReadAll(hallLog_);
    EXPECT_NE(sent.find("CLIENT exit=0 ended=1"), std::string::npos) << sent;
    // Every record went with wparam 0, none with the hall's window.
    EXPECT_NE(sent.find(" from=0 ok=1"), std::string::npos) << sent;
    // Builds " from=<hall window as decimal> ok=" to check that no record in the hall log names
    // the hall's window as its sender.
    EXPECT_EQ(sent.find(" from=" + std::to_string(int(reinterpret_cast<LONG_PTR>(hall))) + " ok="),
              std::string::npos)
        << sent;
}

TEST_F(HallStandInTest, EightFieldsAreNotTheHall) {
    // Eight command-line fields make the client log NOTFROMHALL and exit with code 3, which the
    // hall then logs as the client's exit.
    StartHall("--fields 8", "exit");
    ASSERT_TRUE(HallEnded());
    EXPECT_NE(ReadAll(probeLog_).find("NOTFROMHALL"), std::string::npos) << ReadAll(probeLog_);
    EXPECT_NE(ReadAll(hallLog_).find("CLIENT exit=3"), std::string::npos) << ReadAll(hallLog_);
}
