// HallStandIn: plays the game hall's side for tests. It lays out the
// platform folder, starts the client with the hall's command line, answers
// WM_HALL_GAME_WINDOW with the enciphered start data and WM_HALL_GET_SIGN
// with a sign answer, records the exit report, and takes control commands
// (WM_COPYDATA with kControlCode) from a test. One line per event goes to
// stdout and to --log.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/aes_cipher.h"
#include "shell/controls/domain_filter.h"
#include "shell/framework/deploy_settings.h"
#include "shell/framework/hall_messages.h"
#include "tools/hall/hall_control.h"

namespace {

// Filled by ParseOptions. The defaults describe seated user 1001 at table 6, chair 0, with 15
// quoted command-line fields and two other seated players.
struct Options {
    std::string folder;     // platform folder to lay out
    bool identity = false;  // write ExePath into the system folder's wdqh.ini
    std::string ini;        // the game's INI with [DEPLOY] HallKey
    std::string client;     // program to start
    std::string log;
    // field4 appears only as the fifth command-line field. restart and looker are written there
    // too, and looker also decides where StartData puts the user.
    int gameId = 1, room = 1, field4 = 0, user = 1001, table = 6, chair = 0, looker = 0, restart = 0;
    std::string server = "127.0.0.1", title = "三人麻将";
    int port = 0, optionsA = 0, optionsB = 0;
    // Field 14 and the room record's words at 308 and 304 (the enter request's value), apart.
    int word14 = 308, enterValue = 304;
    int fieldCount = 15;  // fields written on the command line (9..15)
    bool quoted = true;
    bool zeroWparam = false;     // WM_COPYDATA records with wparam 0 instead of the hall's window
    std::string start = "auto";  // auto | none | mismatch
    // others are seated players besides the user, with ids user+1 upward, limited by kSeatSlots.
    // lookers are extra looker records with ids user+100 upward.
    int others = 2, lookers = 0;
    std::string levels = "新手|入门|高手";
    std::string sign = "HALLSIGN";
    std::string signMode = "answer";  // answer | ignore | wrong-user | old-id
    // Written to [PROXY] of DavuZuvo.ini in the platform folder; User and pwd are always empty.
    int proxyNeed = 0, proxyPort = 1080, proxySock = 3;
    std::string proxyHost;
    std::string domains = "127.0.0.1";  // names of Share\advert\domain.dat, comma-separated
};

// Posted to itself by "random": the flood runs after the command's sender has its answer.
constexpr UINT kRunFloodMessage = WM_APP + 2;

// The payloads of "random CODE COUNT SEED".
struct Flood {
    // code goes out as dwData with each record. The seed feeds mt19937, so the same command gives
    // the same bytes every time.
    ULONG_PTR code = 0;
    int count = 0;
    unsigned seed = 0;
};

Options g_opt;
Flood g_flood;
uint8_t g_key[kDeployKeyBytes];
// The hall window. Its handle is also command-line field 4, the first word of a "left" notice and,
// unless --zero-wparam is given, the wParam of every WM_COPYDATA sent.
HWND g_hall = nullptr;
// Stays null until WM_HALL_GAME_WINDOW arrives; until then every SendCode to it logs SENDFAIL.
HWND g_frame = nullptr;
// Process handle of the launched client. It is null when no client was started and is reset to
// null once the client's end has been logged.
HANDLE g_client = nullptr;
FILE* g_log = nullptr;
// Id of the previous sign request, used by the "old-id" mode. It stays 0 until the first answered
// request.
LPARAM g_lastSignId = 0;

// Lines are cut at 2047 characters. stdout and the --log file are each flushed per line.
void Log(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("%s\n", line);
    std::fflush(stdout);
    if (g_log) {
        std::fprintf(g_log, "%s\n", line);
        std::fflush(g_log);
    }
}

// Two uppercase hex digits per byte, high nibble first: {0x0a, 0xff} gives "0AFF".
std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += digits[p[i] >> 4], s += digits[p[i] & 15];
    return s;
}

// The handle as the 32-bit int that is logged, put on the command line and written into records.
int HandleValue(HWND h) { return int(reinterpret_cast<LONG_PTR>(h)); }

// Writes v little-endian at offset at: 304 = 0x130 gives bytes 30 01 00 00. d must already hold
// at+4 bytes.
void Put(std::vector<uint8_t>& d, size_t at, int32_t v) {
    uint32_t u = uint32_t(v);
    d[at] = uint8_t(u), d[at + 1] = uint8_t(u >> 8), d[at + 2] = uint8_t(u >> 16),
    d[at + 3] = uint8_t(u >> 24);
}

// Copies at most size−1 bytes and no terminator. The callers' zero-filled vectors keep the field
// terminated, so a 32-byte field takes up to 31 bytes. The count is in bytes, not characters.
void PutText(std::vector<uint8_t>& d, size_t at, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(&d[at], text.data(), n);
}

// One 320-byte player record as the hall writes it.
std::vector<uint8_t> PlayerBytes(int32_t id, int32_t chair, int32_t looker) {
    // Every word comes from id, chair or looker. For id 1001 the record holds 501001 at 4, 1001 %
    // 8 = 1 at 72, 2001 at 80 and 10010 at 104, plus table, chair and looker at 140, 144 and 148.
    std::vector<uint8_t> p(sizeof(PlayerRecord), 0);
    Put(p, 0, id);
    Put(p, 4, id + 500000);
    PutText(p, 20, 32, "玩家" + std::to_string(id));
    Put(p, 72, id % 8);
    Put(p, 80, 1000 + id);
    Put(p, 84, 1);
    Put(p, 104, 10 * id);
    Put(p, 136, 3600);
    Put(p, 108, 60);
    Put(p, 140, g_opt.table);
    Put(p, 144, chair);
    Put(p, 148, looker);
    return p;
}

std::vector<uint8_t> StartData() {
    // The data is laid out as room fields at fixed offsets, then a table part, then seat records,
    // then looker records, then an optional level-name block.
    bool mismatch = g_opt.start == "mismatch";
    std::vector<std::vector<uint8_t>> seats, lookers;
    // "mismatch" flips the looker word in the user's own record, so it contradicts the looker
    // field on the command line.
    int myLooker = mismatch ? !g_opt.looker : g_opt.looker;
    if (!g_opt.looker) seats.push_back(PlayerBytes(g_opt.user, g_opt.chair, myLooker));
    // Other players take the lowest chairs other than the user's. With user 1001 at chair 0 and
    // others = 2, the seats are chairs 0, 1 and 2 with ids 1001, 1002 and 1003. The loop stops
    // after others records or at kSeatSlots, whichever comes first.
    for (int i = 0, chair = 0; i < g_opt.others && chair < kSeatSlots; ++chair) {
        if (!g_opt.looker && chair == g_opt.chair) continue;
        seats.push_back(PlayerBytes(g_opt.user + 1 + i, chair, 0));
        ++i;
    }
    if (g_opt.looker) lookers.push_back(PlayerBytes(g_opt.user, g_opt.chair, myLooker));
    for (int i = 0; i < g_opt.lookers; ++i) lookers.push_back(PlayerBytes(g_opt.user + 100 + i, 0, 1));

    // The level-name block is added only when --levels is not empty, and the word at 320 says
    // whether it is there.
    bool names = !g_opt.levels.empty();
    // Size is the records offset plus one PlayerRecord per seat and looker, plus the name block
    // when present, all zero-filled.
    std::vector<uint8_t> d(kStartRecordsOffset + sizeof(PlayerRecord) * (seats.size() + lookers.size()) +
                               (names ? kLevelNamesBytes : 0),
                           0);
    Put(d, 12, g_opt.room);
    Put(d, 16, g_opt.optionsA);
    PutText(d, 20, 64, "三人麻将");
    PutText(d, 84, 64, "http://127.0.0.1/");
    PutText(d, 148, 64, "127.0.0.1");
    PutText(d, 212, 64, "测试房间");
    Put(d, 280, 60);
    Put(d, 292, g_opt.optionsB);
    Put(d, 304, g_opt.enterValue);
    Put(d, 308, g_opt.word14);
    Put(d, 320, names ? 1 : 0);
    Put(d, kStartTableOffset, g_opt.table);
    Put(d, kStartTableOffset + 8, int32_t(seats.size()));
    Put(d, kStartTableOffset + 12, int32_t(lookers.size()));
    size_t at = kStartRecordsOffset;
    // Seats come first, then lookers, back to back. The counts at table+8 and table+12 tell the
    // reader where the split is.
    for (auto* list : {&seats, &lookers})
        for (auto& p : *list) std::memcpy(&d[at], p.data(), p.size()), at += p.size();
    // A size of kLevelNamesBytes+1 lets up to kLevelNamesBytes bytes be copied, which fills the
    // block that ends the vector.
    if (names) PutText(d, at, kLevelNamesBytes + 1, g_opt.levels);
    return d;
}

// Whole enciphered blocks under the hall-data key.
std::vector<uint8_t> Encipher(const std::vector<uint8_t>& plain) {
    // AES with a 128-bit key in ECB mode under the hall key. The output is sized by
    // EcbOutputLength, then resized to plain's length rounded up to 16 (40 bytes give 48), so only
    // the blocks covering the data are sent.
    AesCipher aes;
    aes.SetKey(g_key, 128);
    std::vector<uint8_t> out(AesCipher::EcbOutputLength(plain.size()));
    aes.EncryptEcb(plain.data(), plain.size(), out.data(), nullptr);
    out.resize((plain.size() + 15) / 16 * 16);
    return out;
}

// Logs SENDFAIL and sends nothing when the target is null or already destroyed. The 5-second
// timeout keeps a hung client from blocking the hall. The return value says only whether the send
// completed; the receiver's result is not checked.
bool SendCode(HWND target, ULONG_PTR code, const std::vector<uint8_t>& plain) {
    if (!target || !IsWindow(target)) {
        Log("SENDFAIL code=%d reason=no-window", int(code));
        return false;
    }
    std::vector<uint8_t> payload = Encipher(plain);
    COPYDATASTRUCT copy{code, DWORD(payload.size()), payload.data()};
    DWORD_PTR result = 0;
    HWND from = g_opt.zeroWparam ? nullptr : g_hall;
    BOOL ok =
        SendMessageTimeoutA(target, WM_COPYDATA, WPARAM(from), LPARAM(&copy), SMTO_NORMAL, 5000, &result);
    Log("SENT code=%d len=%u to=%d from=%d ok=%d", int(code), unsigned(payload.size()), HandleValue(target),
        HandleValue(from), ok ? 1 : 0);
    return ok != 0;
}

// "ignore" logs the request and sends nothing, and it does not update g_lastSignId. "wrong-user"
// answers for user+1. "old-id" answers with the previous request's id, or with id+1 on the first
// request.
void AnswerSign(HWND dialog, LPARAM id) {
    Log("SIGNASK dialog=%d id=%ld", HandleValue(dialog), long(id));
    LPARAM answerId = id;
    int32_t user = g_opt.user;
    if (g_opt.signMode == "ignore") return;
    if (g_opt.signMode == "wrong-user") user += 1;
    if (g_opt.signMode == "old-id") answerId = g_lastSignId ? g_lastSignId : id + 1;
    g_lastSignId = id;
    std::vector<uint8_t> a(kSignAnswerBytes, 0);
    Put(a, 0, user);
    PutText(a, kSignAnswerTextOffset, kSignTextBytes, g_opt.sign);
    Put(a, kSignAnswerIdOffset, int32_t(answerId));
    SendCode(dialog, kHallCodeSignAnswer, a);
}

// COUNT player records of random bytes, not enciphered (a sender without the
// key), one after another to the frame: how long the frame takes them and
// how many it took.
void RunFlood() {
    // The generator is seeded on every run, so equal SEED values give identical records.
    std::mt19937 rng(g_flood.seed);
    HWND from = g_opt.zeroWparam ? nullptr : g_hall;
    int taken = 0, failed = 0;
    DWORD start = GetTickCount();
    // Each record is a separate blocking send. failed counts a missing frame, a timeout or a
    // failed send; taken counts a nonzero result. ms is the wall time of the whole loop.
    for (int i = 0; i < g_flood.count; ++i) {
        std::vector<uint8_t> bytes(sizeof(PlayerRecord));
        for (uint8_t& b : bytes) b = uint8_t(rng());
        COPYDATASTRUCT copy{g_flood.code, DWORD(bytes.size()), bytes.data()};
        DWORD_PTR result = 0;
        if (!IsWindow(g_frame) || !SendMessageTimeoutA(g_frame, WM_COPYDATA, WPARAM(from), LPARAM(&copy),
                                                       SMTO_NORMAL, 5000, &result))
            ++failed;
        else if (result)
            ++taken;
    }
    Log("RANDOM code=%d count=%d taken=%d failed=%d ms=%lu", int(g_flood.code), g_flood.count, taken, failed,
        GetTickCount() - start);
}

// sscanf leaves missing numbers at 0 and reads a verb of up to 31 characters. An unknown verb is
// logged and otherwise ignored.
void RunControl(const std::string& command) {
    Log("CONTROL %s", command.c_str());
    char verb[32] = {};
    int a = 0, b = 0, c = 0;
    std::sscanf(command.c_str(), "%31s %d %d %d", verb, &a, &b, &c);
    std::string v = verb;
    if (v == "start") {
        SendCode(g_frame, kHallCodeStartData, StartData());
    } else if (v == "looker") {
        SendCode(g_frame, kHallCodeLookerJoined, PlayerBytes(a, b, 1));
    } else if (v == "left") {
        // A "left" notice carries the hall handle, user a, this table and chair b, in that order.
        std::vector<uint8_t> n(kOpponentLeftBytes, 0);
        Put(n, 0, HandleValue(g_hall));
        Put(n, 4, a);
        Put(n, 8, g_opt.table);
        Put(n, 12, b);
        SendCode(g_frame, kHallCodeOpponentLeft, n);
    } else if (v == "details") {
        SendCode(g_frame, kHallCodePlayerDetails, PlayerBytes(a, b, 0));
    } else if (v == "random") {
        g_flood.code = ULONG_PTR(a);
        g_flood.count = b;
        g_flood.seed = unsigned(c);
        PostMessageA(g_hall, kRunFloodMessage, 0, 0);
    } else if (v == "code13") {
        SendCode(g_frame, kHallCode13, std::vector<uint8_t>(16, 0));
    } else if (v == "vanish") {
        Log("VANISH");
        // WM_DESTROY then posts WM_QUIT, which ends main's loop, and main goes on to wait for the
        // client.
        DestroyWindow(g_hall);
    }
}

LRESULT CALLBACK HallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // wParam carries the frame handle and lParam the table, which is only logged. Returning 1
        // answers the client's send.
        case WM_HALL_GAME_WINDOW:
            g_frame = reinterpret_cast<HWND>(wParam);
            Log("GAMEWINDOW frame=%d table=%ld", HandleValue(g_frame), long(lParam));
            if (g_opt.start != "none") PostMessageA(hwnd, WM_APP + 1, 0, 0);  // answer after the send returns
            return 1;
        case WM_APP + 1:
            SendCode(g_frame, kHallCodeStartData, StartData());
            return 0;
        case kRunFloodMessage:
            RunFlood();
            return 0;
        case WM_HALL_GET_SIGN:
            AnswerSign(reinterpret_cast<HWND>(wParam), lParam);
            return 0;
        // Forward and show-user requests are only logged.
        case WM_HALL_FORWARD:
            Log("FORWARD frame=%d value=%ld", int(wParam), long(lParam));
            return 0;
        case WM_HALL_SHOW_USER:
            Log("SHOWUSER frame=%d user=%ld", int(wParam), long(lParam));
            return 0;
        case WM_COPYDATA: {
            const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Control commands are told apart only by dwData. Any other WM_COPYDATA is logged as
            // an exit report, with at most 4096 bytes of it in hex.
            if (copy->dwData == kControlCode) {
                // The string is built from cbData, so the sender needs no terminator. Passing
                // c_str cuts the command at any NUL the sender included.
                std::string command(static_cast<const char*>(copy->lpData), copy->cbData);
                RunControl(command.c_str());
                return 1;
            }
            size_t n = copy->cbData < 4096 ? copy->cbData : 4096;
            Log("EXITREPORT code=%d len=%u from=%d body=%s", int(copy->dwData), unsigned(copy->cbData),
                int(wParam), Hex(static_cast<const uint8_t*>(copy->lpData), n).c_str());
            return 1;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Keeps the trailing separator: "C:\\x\\a.exe" gives "C:\\x\\". A path with no separator gives an
// empty string.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// WritePrivateProfileStringA creates the file and the section when they do not exist.
void WriteIni(const std::string& path, const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), path.c_str());
}

// The domain list enciphered with AdvertKey of [DEPLOY]; no key, no file.
void WriteDomainList(const std::string& path) {
    uint8_t key[kDeployKeyBytes];
    if (!ReadDeployKey(g_opt.ini.c_str(), kDeployAdvertKey, key)) return;
    std::string records;
    size_t start = 0;
    // Also visits the piece after a trailing comma; it is empty and therefore skipped.
    while (start <= g_opt.domains.size()) {
        size_t comma = g_opt.domains.find(',', start);
        std::string name =
            g_opt.domains.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        uint8_t record[kDomainRecordBytes];
        if (!name.empty() && EncodeDomainRecord(name.c_str(), key, record))
            records.append(reinterpret_cast<const char*>(record), sizeof record);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, records.data(), DWORD(records.size()), &written, nullptr);
    CloseHandle(file);
}

// With no --folder nothing is laid out. Folders are listed parents first so each CreateDirectoryA
// finds its parent, and folders that already exist are left as they are.
bool LayOutPlatform() {
    std::string f = g_opt.folder;
    if (f.empty()) return true;
    if (f.back() != '\\') f += '\\';
    for (const char* sub : {"", "users", "Share", "Share\\Image", "Share\\Image\\face",
                            "Share\\Image\\portrait", "Share\\advert"})
        CreateDirectoryA((f + sub).c_str(), nullptr);
    std::string hallIni = f + "DavuZuvo.ini";
    WriteIni(hallIni, "PROXY", "Need", std::to_string(g_opt.proxyNeed));
    WriteIni(hallIni, "PROXY", "Host", g_opt.proxyHost);
    WriteIni(hallIni, "PROXY", "Port", std::to_string(g_opt.proxyPort));
    WriteIni(hallIni, "PROXY", "Sock", std::to_string(g_opt.proxySock));
    WriteIni(hallIni, "PROXY", "User", "");
    WriteIni(hallIni, "PROXY", "pwd", "");
    // The user file is named after the user id, for example users\\1001.dat.
    std::string userFile = f + "users\\" + std::to_string(g_opt.user) + ".dat";
    WriteIni(userFile, "PLAYER", "FriendColor", "8421440");
    WriteIni(userFile, "PLAYER", "KnowColor", "10715996");
    WriteIni(userFile, "PLAYER", "UnwelcomeColor", "3158064");
    WriteDomainList(f + "Share\\advert\\domain.dat");
    Log("PLATFORM folder=%s", f.c_str());
    // Copies this program into the platform folder and records that copy's path as ExePath in
    // wdqh.ini of the system folder.
    if (g_opt.identity) {
        char self[MAX_PATH] = {}, system[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string exe = f + (std::strrchr(self, '\\') ? std::strrchr(self, '\\') + 1 : self);
        CopyFileA(self, exe.c_str(), FALSE);
        GetSystemDirectoryA(system, MAX_PATH);
        WriteIni(std::string(system) + "\\wdqh.ini", "SYSTEM", "ExePath", exe);
        Log("IDENTITY exe=%s", exe.c_str());
    }
    return true;
}

std::string CommandLineFields() {
    std::string fields[15] = {std::to_string(g_opt.gameId),
                              g_opt.server,
                              std::to_string(g_opt.room),
                              std::to_string(HandleValue(g_hall)),
                              std::to_string(g_opt.field4),
                              std::to_string(g_opt.user),
                              std::to_string(g_opt.table),
                              std::to_string(g_opt.chair),
                              std::to_string(g_opt.looker),
                              std::to_string(g_opt.restart),
                              g_opt.title,
                              std::to_string(g_opt.port),
                              std::to_string(g_opt.optionsA),
                              std::to_string(g_opt.optionsB),
                              std::to_string(g_opt.word14)};
    std::string line;
    int count = g_opt.fieldCount < 15 ? g_opt.fieldCount : 15;
    for (int i = 0; i < count; ++i) line += (i ? "|" : "") + fields[i];
    return g_opt.quoted ? "\"" + line + "\"" : line;
}

// No --client means no launch, which counts as success. The command line is copied into a writable
// buffer because CreateProcessA needs one. The working folder is the client's own, or this
// process's folder when the path has none.
bool LaunchClient() {
    if (g_opt.client.empty()) return true;
    std::string line = CommandLineFields();
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    std::string folder = FolderOf(g_opt.client);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // The program is named apart from its command line, which is the hall's fields alone.
    BOOL ok = CreateProcessA(g_opt.client.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.empty() ? nullptr : folder.c_str(), &si, &pi);
    Log("LAUNCH ok=%d pid=%lu cmdline=%s", ok ? 1 : 0, ok ? pi.dwProcessId : 0ul, line.c_str());
    if (!ok) return false;
    // Only the process handle is kept, for the main loop's wait.
    CloseHandle(pi.hThread);
    g_client = pi.hProcess;
    return true;
}

// The three flag options take no value; every other option consumes the next argument. A missing
// value or an unknown name fails. Numbers go through atoi, so text that is not a number becomes 0.
bool ParseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--identity") {
            g_opt.identity = true;
            continue;
        }
        if (name == "--unquoted") {
            g_opt.quoted = false;
            continue;
        }
        if (name == "--zero-wparam") {
            g_opt.zeroWparam = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        int n = std::atoi(v.c_str());
        if (name == "--folder")
            g_opt.folder = v;
        else if (name == "--ini")
            g_opt.ini = v;
        else if (name == "--client")
            g_opt.client = v;
        else if (name == "--log")
            g_opt.log = v;
        else if (name == "--game")
            g_opt.gameId = n;
        else if (name == "--server")
            g_opt.server = v;
        else if (name == "--port")
            g_opt.port = n;
        else if (name == "--room")
            g_opt.room = n;
        else if (name == "--user")
            g_opt.user = n;
        else if (name == "--table")
            g_opt.table = n;
        else if (name == "--chair")
            g_opt.chair = n;
        else if (name == "--looker")
            g_opt.looker = n;
        else if (name == "--restart")
            g_opt.restart = n;
        else if (name == "--title")
            g_opt.title = v;
        else if (name == "--options-a")
            g_opt.optionsA = n;
        else if (name == "--options-b")
            g_opt.optionsB = n;
        else if (name == "--word14")
            g_opt.word14 = n;
        else if (name == "--enter-value")
            g_opt.enterValue = n;
        else if (name == "--fields")
            g_opt.fieldCount = n;
        else if (name == "--start")
            g_opt.start = v;
        else if (name == "--others")
            g_opt.others = n;
        else if (name == "--lookers")
            g_opt.lookers = n;
        else if (name == "--levels")
            g_opt.levels = v;
        else if (name == "--sign")
            g_opt.sign = v;
        else if (name == "--domains")
            g_opt.domains = v;
        else if (name == "--sign-mode")
            g_opt.signMode = v;
        else if (name == "--proxy-need")
            g_opt.proxyNeed = n;
        else if (name == "--proxy-host")
            g_opt.proxyHost = v;
        else if (name == "--proxy-port")
            g_opt.proxyPort = n;
        else if (name == "--proxy-sock")
            g_opt.proxySock = n;
        else
            return false;
    }
    return true;
}

}  // namespace

// Exit 2 means bad options, no hall key or no window; 3 means the client could not be started.
int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: HallStandIn --ini Mrlk.ini [--client prog.exe] [--folder dir] [options]\n");
        return 2;
    }
    if (!g_opt.log.empty()) g_log = std::fopen(g_opt.log.c_str(), "a");
    // The key is required before anything else, because every record sent to the client is
    // enciphered with it.
    if (g_opt.ini.empty() || !ReadDeployKey(g_opt.ini.c_str(), kDeployHallKey, g_key)) {
        Log("ERROR reason=no HallKey in [DEPLOY] of --ini");
        return 2;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HallProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kHallStandInClass;
    RegisterClassA(&wc);
    g_hall = CreateWindowExA(0, kHallStandInClass, "HallStandIn", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!g_hall) {
        Log("ERROR reason=no window");
        return 2;
    }
    Log("READY hwnd=%d pid=%lu", HandleValue(g_hall), GetCurrentProcessId());
    // The platform is laid out before launch, so the client finds its folders and INI files as
    // soon as it starts.
    LayOutPlatform();
    if (!LaunchClient()) return 3;

    // Runs until the window is destroyed (vanish) or the client has ended.
    bool running = true;
    while (running) {
        // Without a client the wait covers messages only (count 0).
        DWORD count = g_client ? 1 : 0;
        DWORD r = MsgWaitForMultipleObjects(count, &g_client, FALSE, INFINITE, QS_ALLINPUT);
        // When the client ends, the hall window is destroyed. Its WM_DESTROY posts the WM_QUIT
        // that the loop below picks up.
        if (count && r == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(g_client, &code);
            Log("CLIENT exit=%lu", code);
            CloseHandle(g_client);
            g_client = nullptr;
            if (IsWindow(g_hall)) DestroyWindow(g_hall);
        }
        MSG msg;
        // Drains every queued message on each wake-up. WM_QUIT is not dispatched; it stops the
        // loop.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                running = false;
                break;
            }
            DispatchMessageA(&msg);
        }
    }
    // After vanishing, wait for the client to notice and end.
    if (g_client) {
        // Waits up to 15 s; code stays 0 when the client has not ended.
        DWORD r = WaitForSingleObject(g_client, 15000);
        DWORD code = 0;
        if (r == WAIT_OBJECT_0) GetExitCodeProcess(g_client, &code);
        Log("CLIENT exit=%lu ended=%d", code, r == WAIT_OBJECT_0 ? 1 : 0);
        CloseHandle(g_client);
    }
    Log("END");
    if (g_log) std::fclose(g_log);
    return 0;
}
