// The running client, started the way the hall starts it, against the test
// game server on 127.0.0.1: the time from starting the hall stand-in to the
// first table frame shown, with the client's CPU time at each step on the way;
// the client's peak working set with each skin style; and the CPU it uses over
// 20 s while nothing moves at the table. References measured in this run: Wine
// starting a trivial window program (to its first paint), directly and through
// the same hall stand-in; that program's working set; and its CPU over 20 s
// alone, with a window timer of the table pane's frame-timer period, and with
// that timer repainting a whole 1024 x 768 window at the engine's frame interval.
//
// Each skin style is loaded by a run of its own: [SKIN] Default of a private
// copy of the program folder selects the style the client loads at start.
// The idle figures come in rounds: each round measures the references, then
// each style; each figure is the median of the rounds with their range. The
// program with the bare timer runs through all of them and is measured in the
// clients' windows too: a client's ratio to it is taken window by window.
// A process's figures are those of its Wine process in /proc: VmHWM (what Wine
// reports as the peak working set), smaps, utime + stime for the start-up and
// the threads' run time in nanoseconds (task/T/schedstat) for the idle windows.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/bench_stats.h"
#include "engine/core/engine_system.h"           // kEngineAnimInterval
#include "shell/framework/vn_game_table_view.h"  // kFrameTimerMs
#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/fixtures/unix_program.h"

namespace {

constexpr int kStyles = 3;              // [SKIN] Style0..Style2
constexpr int kReferenceStarts = 3;     // best of
constexpr DWORD kStartLimitMs = 60000;  // a start that takes longer is reported as failed
constexpr DWORD kSettleMs = 2000;       // after the first frame, before the idle window
constexpr DWORD kIdleMs = 20000;        // the idle window: one stray wake-up is a small part of it
constexpr int kIdleRounds = 3;          // idle windows of each program
constexpr DWORD kPollMs = 2;
constexpr double kClockTicks = 100;    // Linux's USER_HZ: the unit of utime and stime
constexpr double kStartGoalMs = 1000;  // beyond the reference
constexpr double kPeakGoalMb = 70;
constexpr double kProgramGoalMb = 8;        // Mrlk.exe as shipped, without its debug information
constexpr double kIdleGoalOverTimer = 1.5;  // the idle table's CPU over the bare window timer's
constexpr char kFirstFrameLine[] = "table: first frame shown";  // shell/framework/vn_game_table_view.cpp
constexpr char kBlitPathLine[] = "blit: vector path ";          // engine/core/engine_system.cpp

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file's size in MB (-1 when it is not there).
double FileMb(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (double(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow) / (1024.0 * 1024.0);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// The path as Linux resolves it: C: is the prefix's drive_c, which is what
// /proc/N/maps shows.
std::string RealUnixPath(const std::string& windowsPath) {
    std::string path = WineUnixPath(windowsPath);
    const std::string drive = "/dosdevices/c:/";
    size_t at = path.find(drive);
    if (at != std::string::npos) path.replace(at, drive.size(), "/drive_c/");
    return path;
}

// The value after "key=" on the first line holding tag ("" when none).
std::string FieldOf(const std::string& text, const std::string& tag, const std::string& key) {
    size_t at = text.find(tag);
    if (at == std::string::npos) return "";
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t v = line.find(" " + key + "=");
    if (v == std::string::npos) return "";
    v += key.size() + 2;
    return line.substr(v, line.find_first_of(" \r", v) - v);
}

// --- Linux processes --------------------------------------------------------

std::vector<int> LinuxPids() {
    std::vector<int> pids;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return pids;
    do {
        const char* name = found.cFileName;
        if (name[0] >= '1' && name[0] <= '9' && std::strspn(name, "0123456789") == std::strlen(name))
            pids.push_back(std::atoi(name));
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return pids;
}

std::string ProcFile(int pid, const char* name) {
    return ReadAll("Z:\\proc\\" + std::to_string(pid) + "\\" + name);
}

// The Wine process that has this program file mapped (0: none).
int LinuxPidOfProgram(const std::string& windowsExe) {
    const std::string unix = RealUnixPath(windowsExe);
    if (unix.empty()) return 0;
    std::vector<int> pids = LinuxPids();
    std::sort(pids.rbegin(), pids.rend());  // the newest first: the program was just started
    for (int pid : pids)
        if (ProcFile(pid, "maps").find(unix) != std::string::npos) return pid;
    return 0;
}

// The wineserver of this run's prefix (0: not found).
int LinuxPidOfWineServer() {
    std::string drive = WineUnixPath("C:\\");  // <prefix>/dosdevices/c:/
    size_t cut = drive.rfind("/dosdevices/");
    if (cut == std::string::npos) return 0;
    std::string prefix = std::string("WINEPREFIX=") + drive.substr(0, cut);
    prefix.push_back('\0');
    for (int pid : LinuxPids()) {
        std::string line = ProcFile(pid, "cmdline");
        if (line.find("wineserver") == std::string::npos) continue;
        std::string env = ProcFile(pid, "environ");
        if (env.find(prefix) != std::string::npos) return pid;
        std::string bare = prefix;
        bare.insert(bare.size() - 1, "/");
        if (env.find(bare) != std::string::npos) return pid;
    }
    return 0;
}

// utime + stime in seconds (-1 when unreadable).
double CpuSeconds(int pid) {
    if (pid <= 0) return -1;
    std::string stat = ProcFile(pid, "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 3 to 15 of the stat line; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());
    return ticks / kClockTicks;
}

// Run time of each thread of the process in seconds, by thread id: the first
// figure of /proc/N/task/T/schedstat, the scheduler's nanoseconds (empty when
// unreadable).
std::map<int, double> ThreadRunSeconds(int pid) {
    std::map<int, double> threads;
    if (pid <= 0) return threads;
    const std::string tasks = "Z:\\proc\\" + std::to_string(pid) + "\\task\\";
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((tasks + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return threads;
    do {
        const char* name = found.cFileName;
        if (name[0] < '1' || name[0] > '9' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
        const std::string stat = ReadAll(tasks + name + "\\schedstat");
        if (!stat.empty() && stat[0] >= '0' && stat[0] <= '9')
            threads[std::atoi(name)] = std::strtoull(stat.c_str(), nullptr, 10) / 1e9;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return threads;
}

// A "VmHWM:" or "VmRSS:" figure of /proc/N/status in MB (-1 when unreadable).
double StatusMb(int pid, const char* key) {
    if (pid <= 0) return -1;
    std::string status = ProcFile(pid, "status");
    size_t at = status.find(key);
    if (at == std::string::npos) return -1;
    return std::atof(status.c_str() + at + std::strlen(key)) / 1024.0;
}

// A process's resident memory by kind, in MB, from /proc/N/smaps: the
// program's image (what Wine read in of it: the sections whose file offsets
// are not page-aligned, debug sections among them), the other mapped files
// (DLLs, fonts, code pages, shared memory) and anonymous memory (heaps,
// pictures, surfaces).
struct Resident {
    double image = -1, files = -1, anonymous = -1;
};

// SizeOfImage of a PE file (0 when unreadable).
uint64_t ImageSize(const std::string& exe) {
    std::ifstream in(exe, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    if (head.size() < 0x40) return 0;
    uint32_t pe = 0, size = 0;
    std::memcpy(&pe, head.data() + 0x3c, 4);
    const size_t at = size_t(pe) + 4 + 20 + 56;  // the optional header's SizeOfImage
    if (head.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || at + 4 > head.size()) return 0;
    std::memcpy(&size, head.data() + at, 4);
    return size;
}

Resident ResidentByKind(int pid, const std::string& windowsExe) {
    Resident r;
    if (pid <= 0) return r;
    const std::string unix = RealUnixPath(windowsExe);
    const uint64_t imageSize = ImageSize(windowsExe);
    std::istringstream smaps(ProcFile(pid, "smaps"));
    uint64_t base = 0, start = 0;
    std::string path;
    double image = 0, files = 0, anonymous = 0;
    for (std::string line; std::getline(smaps, line);) {
        if (line.compare(0, 4, "Rss:") == 0) {
            const double mb = std::atof(line.c_str() + 4) / 1024.0;
            if (base && start >= base && start < base + imageSize)
                image += mb;
            else if (!path.empty() && path[0] == '/')
                files += mb;
            else
                anonymous += mb;
            continue;
        }
        const size_t dash = line.find('-');
        if (dash == std::string::npos || dash == 0 || line.find_first_not_of("0123456789abcdef") != dash)
            continue;
        start = std::strtoull(line.c_str(), nullptr, 16);
        std::istringstream fields(line);
        std::string field;
        path.clear();
        for (int i = 0; i < 6 && fields >> field; ++i)
            if (i == 5) path = field;
        if (!base && path == unix) base = start;
    }
    if (image + files + anonymous > 0) r = {image, files, anonymous};
    return r;
}

// The processes' run time over a window, thread by thread: a thread started
// in the window counts from 0, one ended in it is not counted (an idle
// program's threads last).
struct CpuWindow {
    std::vector<int> pids;
    std::vector<std::map<int, double>> startRun;
    double start = 0;

    void Begin(const std::vector<int>& of) {
        pids = of;
        startRun.clear();
        for (int pid : pids) startRun.push_back(ThreadRunSeconds(pid));
        start = Now();
    }
    // Per process: percent of one core since Begin (-1 when unreadable).
    std::vector<double> End() const {
        const double wall = Now() - start;
        std::vector<double> percent;
        for (size_t i = 0; i < pids.size(); ++i) {
            const std::map<int, double> now = ThreadRunSeconds(pids[i]);
            double run = 0;
            for (const auto& thread : now) {
                auto before = startRun[i].find(thread.first);
                run += thread.second - (before == startRun[i].end() ? 0 : before->second);
            }
            percent.push_back(now.empty() || startRun[i].empty() ? -1 : 100 * run / wall);
        }
        return percent;
    }
};

// --- Windows processes ------------------------------------------------------

bool Start(const std::string& commandLine, PROCESS_INFORMATION* process) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // what they print stays out of the figures
    *process = {};
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, process) !=
           0;
}

void End(PROCESS_INFORMATION* process) {
    if (!process->hProcess) return;
    if (WaitForSingleObject(process->hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process->hProcess, 9);
    WaitForSingleObject(process->hProcess, 10000);
    CloseHandle(process->hProcess);
    CloseHandle(process->hThread);
    *process = {};
}

void EndPid(DWORD pid) {
    if (!pid) return;
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) TerminateProcess(h, 9);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
}

// A named event the reference program sets at its first paint.
class ReadyEvent {
public:
    ReadyEvent() {
        static int serial = 0;
        name_ = "MrlkBenchReady-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
        event_ = CreateEventA(nullptr, TRUE, FALSE, name_.c_str());
        SetEnvironmentVariableA("MRLK_BENCH_READY", name_.c_str());
    }
    ~ReadyEvent() {
        SetEnvironmentVariableA("MRLK_BENCH_READY", nullptr);
        if (event_) CloseHandle(event_);
    }
    bool Wait(DWORD ms) const { return event_ && WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

private:
    std::string name_;
    HANDLE event_ = nullptr;
};

// --- the run ----------------------------------------------------------------

struct Paths {
    std::string root, program, hall, reference, work;
};

// Watches log files for lines: one named file, or the program folder's daily
// log (Game<yyyymmdd>.log, null name). A file is reread only when its size has
// changed; the size comes from its attributes, which cost no open.
class LogWatch {
public:
    LogWatch(std::string folder, const char* name) : folder_(std::move(folder)), name_(name ? name : "") {}
    void Refresh() {
        std::string name = name_;
        if (name.empty()) {
            SYSTEMTIME t;
            GetLocalTime(&t);
            char daily[32];
            std::snprintf(daily, sizeof daily, "Game%04d%02d%02d.log", t.wYear, t.wMonth, t.wDay);
            name = daily;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA((folder_ + name).c_str(), GetFileExInfoStandard, &data)) return;
        Log& log = logs_[name];
        if (data.nFileSizeLow == log.size) return;
        log.size = data.nFileSizeLow;
        log.text = ReadAll(folder_ + name);
    }
    // What the files hold now is not searched from here on.
    void Mark() {
        Refresh();
        for (auto& log : logs_) log.second.from = log.second.text.size();
    }
    bool Holds(const char* text) const {
        for (const auto& log : logs_)
            if (log.second.text.find(text, std::min(log.second.from, log.second.text.size())) !=
                std::string::npos)
                return true;
        return false;
    }
    // The rest of the first line from the mark on that holds text, after it ("" when none).
    std::string LineAfter(const char* text) const {
        for (const auto& log : logs_) {
            const size_t at = log.second.text.find(text, std::min(log.second.from, log.second.text.size()));
            if (at == std::string::npos) continue;
            const size_t from = at + std::strlen(text);
            return log.second.text.substr(from, log.second.text.find_first_of("\r\n", from) - from);
        }
        return "";
    }
    std::string Tail(size_t bytes) const {
        std::string all;
        for (const auto& log : logs_) all += log.second.text;
        return all.size() > bytes ? all.substr(all.size() - bytes) : all;
    }

private:
    struct Log {
        DWORD size = DWORD(-1);
        std::string text;
        size_t from = 0;
    };
    std::string folder_, name_;
    std::map<std::string, Log> logs_;
};

class TableServer {
public:
    TableServer(const Paths& paths, const std::string& name) : paths_(paths) {
        log_ = name + "-server.log";
        pidFile_ = paths.work + name + "-server.pid";
    }
    ~TableServer() {
        std::string pid = ReadAll(pidFile_);
        pid.erase(std::remove_if(pid.begin(), pid.end(), [](char c) { return c < '0' || c > '9'; }),
                  pid.end());
        if (!pid.empty()) StartUnixProgram(nullptr, "/bin/kill " + pid);
    }
    // The port it listens on, 0 when it did not start.
    int Start() {
        const std::string command =
            "/bin/sh -c \"cd '" + WineUnixPath(paths_.root) +
            "' && exec /usr/bin/timeout 600 /usr/bin/python3 tools/tableserver/tableserver.py --ini '" +
            WineUnixPath(paths_.program + "Mrlk.ini") + "' --port 0 --log '" +
            WineUnixPath(paths_.work + log_) + "' >/dev/null 2>&1 & echo $! >'" + WineUnixPath(pidFile_) +
            "'\"";
        if (!StartUnixProgram(nullptr, command)) return 0;
        for (DWORD waited = 0; waited < kStartLimitMs; waited += 20, Sleep(20)) {
            std::string port = FieldOf(ReadAll(paths_.work + log_), "LISTEN ", "port");
            if (!port.empty()) return std::atoi(port.c_str());
        }
        return 0;
    }
    const std::string& LogName() const { return log_; }

private:
    const Paths& paths_;
    std::string log_, pidFile_;
};

std::string HallLine(const Paths& paths, const std::string& client, int port, const std::string& hallLog) {
    return "\"" + paths.hall + "\" --ini \"" + paths.program + "Mrlk.ini\" --client \"" + client +
           "\" --folder \"" + paths.work + "platform\" --server 127.0.0.1 --port " + std::to_string(port) +
           " --log \"" + paths.work + hallLog + "\"";
}

// The pid of the program the hall stand-in started (0: none after a few seconds).
DWORD LaunchedPid(const std::string& hallLog) {
    for (DWORD waited = 0; waited < 5000; waited += 10, Sleep(10)) {
        std::string pid = FieldOf(ReadAll(hallLog), "LAUNCH ok=1", "pid");
        if (!pid.empty()) return DWORD(std::strtoul(pid.c_str(), nullptr, 10));
    }
    return 0;
}

// Steps of a start, each with the first time it was seen (ms from the start).
struct Milestone {
    const char* name;
    LogWatch* log;
    const char* line;
    double ms = -1;
    double cpuSeconds = -1;  // of the started program, when it is known by then
};

struct StartFigures {
    double ms = -1;          // to the last milestone
    double cpuSeconds = -1;  // the started program's CPU time by then
    std::vector<Milestone> steps;
};

// Polls the milestones in order until the last one is seen or the limit
// passes; from the step "hall started it" on, the started program (exe) is
// found in /proc and its CPU time taken at each step.
void Follow(double t0, std::vector<Milestone>* steps, const std::string& exe) {
    size_t next = 0;
    int pid = 0;
    while (next < steps->size() && Now() - t0 < kStartLimitMs / 1e3) {
        for (Milestone& m : *steps) m.log->Refresh();
        while (next < steps->size() && (*steps)[next].log->Holds((*steps)[next].line)) {
            Milestone& m = (*steps)[next++];
            m.ms = 1e3 * (Now() - t0);
            if (!pid && std::strcmp(m.name, "hall started it") == 0) pid = LinuxPidOfProgram(exe);
            m.cpuSeconds = CpuSeconds(pid);
        }
        if (next < steps->size()) Sleep(kPollMs);
    }
}

// From starting the program (or the hall stand-in that starts it) to the
// reference program's first paint.
StartFigures ReferenceStart(const Paths& paths, bool throughHall, int serial) {
    StartFigures figures;
    ReadyEvent ready;
    const std::string exe = paths.work + "ref-start.exe";
    const std::string hallLog = "ref-hall-" + std::to_string(serial) + ".log";
    LogWatch hall(paths.work, hallLog.c_str());
    if (throughHall)
        figures.steps = {{"hall runs", &hall, "READY "}, {"hall started it", &hall, "LAUNCH ok=1"}};
    PROCESS_INFORMATION process;
    const double t0 = Now();
    if (!Start(throughHall ? HallLine(paths, exe, 1, hallLog) : "\"" + exe + "\"", &process)) return figures;
    Follow(t0, &figures.steps, exe);
    const bool shown = ready.Wait(kStartLimitMs);
    const double ms = 1e3 * (Now() - t0);
    if (shown) {
        figures.ms = ms;
        figures.cpuSeconds = CpuSeconds(LinuxPidOfProgram(exe));
    }
    if (throughHall) EndPid(LaunchedPid(paths.work + hallLog));
    End(&process);
    return figures;
}

struct StyleRun {
    std::string name;
    StartFigures start;
    double peakMb = -1, rssMb = -1, windowsPeakMb = -1;
    Resident resident;
    double clientCpu = -1;
    std::vector<double> othersCpu;  // as RunStyle's others
    std::string blitPath;           // the vector path the client's log names
    std::string failure;
};

// others: processes whose CPU is taken in the same window (the wineserver,
// the bare timer);
// round: the idle round, which names the logs of the run.
StyleRun RunStyle(const Paths& paths, int style, int round, const std::vector<int>& others) {
    StyleRun run;
    const std::string ini = paths.program + "Mrlk.ini";
    char name[64] = {};
    GetPrivateProfileStringA("SKIN", ("Style" + std::to_string(style)).c_str(), "", name, sizeof name,
                             ini.c_str());
    run.name = name;
    WritePrivateProfileStringA("SKIN", "Default", std::to_string(style).c_str(), ini.c_str());

    const std::string tag = "style" + std::to_string(style) + "-round" + std::to_string(round);
    TableServer server(paths, tag);
    const int port = server.Start();
    if (!port) {
        run.failure = "the test game server did not start";
        return run;
    }
    const std::string hallLog = tag + "-hall.log";
    LogWatch hall(paths.work, hallLog.c_str()), tableServer(paths.work, server.LogName().c_str()),
        client(paths.program, nullptr);
    client.Mark();
    run.start.steps = {{"hall runs", &hall, "READY "},
                       {"hall started it", &hall, "LAUNCH ok=1"},
                       {"connected", &tableServer, "CONNECT "},
                       {"game window", &hall, "GAMEWINDOW "},
                       {"game entered", &client, "game entered"},
                       {"first frame", &client, kFirstFrameLine}};
    PROCESS_INFORMATION hallProcess;
    const double t0 = Now();
    if (!Start(HallLine(paths, paths.program + "Mrlk.exe", port, hallLog), &hallProcess)) {
        run.failure = "the hall stand-in did not start";
        return run;
    }
    Follow(t0, &run.start.steps, paths.program + "Mrlk.exe");
    const DWORD clientPid = LaunchedPid(paths.work + hallLog);
    const int clientLinuxPid = LinuxPidOfProgram(paths.program + "Mrlk.exe");
    if (run.start.steps.back().ms < 0) {
        run.failure = "no first table frame after " + std::to_string(kStartLimitMs) + " ms; hall log:\n" +
                      hall.Tail(2000) + "client log:\n" + client.Tail(2000);
        EndPid(clientPid);
        End(&hallProcess);
        return run;
    }
    run.start.ms = run.start.steps.back().ms;
    client.Refresh();
    run.blitPath = client.LineAfter(kBlitPathLine);
    run.start.cpuSeconds = CpuSeconds(clientLinuxPid);

    Sleep(kSettleMs);
    CpuWindow cpu;
    std::vector<int> pids = {clientLinuxPid};
    pids.insert(pids.end(), others.begin(), others.end());
    cpu.Begin(pids);
    Sleep(kIdleMs);
    const std::vector<double> percent = cpu.End();
    run.clientCpu = percent[0];
    run.othersCpu.assign(percent.begin() + 1, percent.end());
    run.peakMb = StatusMb(clientLinuxPid, "VmHWM:");
    run.rssMb = StatusMb(clientLinuxPid, "VmRSS:");
    run.resident = ResidentByKind(clientLinuxPid, paths.program + "Mrlk.exe");
    if (HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, clientPid)) {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(h, &counters, sizeof counters))
            run.windowsPeakMb = counters.PeakWorkingSetSize / (1024.0 * 1024.0);
        CloseHandle(h);
    }
    if (!clientLinuxPid) run.failure = "the client's Wine process was not found in /proc";
    EndPid(clientPid);
    End(&hallProcess);
    return run;
}

std::string Figure(double value, const char* format) {
    if (value < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Steps(const std::vector<Milestone>& steps) {
    std::string text;
    for (const Milestone& m : steps) {
        text += std::string(text.empty() ? "" : ", ") + m.name + " " + Figure(m.ms, "%.0f");
        if (m.cpuSeconds >= 0) text += " (CPU " + Figure(m.cpuSeconds, "%.2f") + ")";
    }
    return text;
}

// The start with the shortest time (null when none finished).
// ms from the hall stand-in's start of the program (its LAUNCH line) to the
// last step; -1 when either is missing.
double SinceLaunch(const StartFigures& s) {
    for (const Milestone& m : s.steps)
        if (std::strcmp(m.name, "hall started it") == 0 && m.ms >= 0 && s.ms >= 0) return s.ms - m.ms;
    return -1;
}

// The start with the shortest time (null when none finished); by the time
// since the hall's LAUNCH line when the starts have one.
const StartFigures* Best(const std::vector<const StartFigures*>& starts, bool sinceLaunch) {
    const StartFigures* best = nullptr;
    auto time = [&](const StartFigures* s) { return sinceLaunch ? SinceLaunch(*s) : s->ms; };
    for (const StartFigures* s : starts)
        if (time(s) >= 0 && (!best || time(s) < time(best))) best = s;
    return best;
}

}  // namespace

int main() {
    Paths paths;
    const std::string exe = ExeFolder();
    paths.hall = exe + "..\\tools\\hall\\HallStandIn.exe";
    paths.reference = exe + "bench_reference_window.exe";
    for (std::string up = exe; up.size() > 3; up = up.substr(0, up.find_last_of('\\', up.size() - 2) + 1))
        if (Exists(up + "tools\\tableserver\\tableserver.py")) {
            paths.root = up;
            break;
        }
    const std::string built = BuiltProgramFolder();
    if (!Exists(built + "Mrlk.exe") || !Exists(paths.hall) || !Exists(paths.reference) ||
        paths.root.empty() || WineUnixPath(paths.root).empty()) {
        std::printf(
            "client_bench: cannot run here (Mrlk.exe, HallStandIn.exe, the reference program or the "
            "test game server missing)\n");
        return 1;
    }
    paths.work = FreshTempFolder("mrlk-bench-client-");
    paths.program = paths.work + "program\\";
    bool copied = CopyProgramFolder(built, paths.program);
    for (const char* name : {"ref-start.exe", "ref-idle.exe", "ref-timer.exe", "ref-loop.exe"})
        copied = copied && CopyFileA(paths.reference.c_str(), (paths.work + name).c_str(), FALSE);
    if (!copied) {
        std::printf("client_bench: cannot copy the program folder to %s\n", paths.work.c_str());
        return 1;
    }

    // Start-up references; the first start (the desktop's own start among it) is not counted.
    ReferenceStart(paths, false, 0);
    std::vector<StartFigures> direct, viaHall;
    for (int i = 0; i < kReferenceStarts; ++i) {
        direct.push_back(ReferenceStart(paths, false, 0));
        viaHall.push_back(ReferenceStart(paths, true, i + 1));
    }

    // Idle references. The bare timer runs through all the rounds and is measured in every
    // window, beside each client too; the others in a window of their own before each round's
    // clients: the loop's window covers the screen, and nothing covers it (made last, it is on top).
    const int wineServerPid = LinuxPidOfWineServer();
    struct Reference {
        const char* exe;
        const char* timerMs;
        const char* repaintMs;
    };
    const std::string timerMs = std::to_string(kFrameTimerMs),
                      repaintMs = std::to_string(kEngineAnimInterval);
    const Reference references[] = {{"ref-idle.exe", nullptr, nullptr},
                                    {"ref-timer.exe", timerMs.c_str(), nullptr},
                                    {"ref-loop.exe", timerMs.c_str(), repaintMs.c_str()}};
    constexpr size_t kIdleRef = 0, kTimerRef = 1, kLoopRef = 2, kServer = 3;  // CPU figures of a round
    PROCESS_INFORMATION processes[3] = {};
    int referencePids[3] = {};
    auto startReference = [&](size_t k) {
        const Reference& r = references[k];
        ReadyEvent ready;
        SetEnvironmentVariableA("MRLK_BENCH_TIMER_MS", r.timerMs);
        SetEnvironmentVariableA("MRLK_BENCH_REPAINT_MS", r.repaintMs);
        Start("\"" + paths.work + r.exe + "\"", &processes[k]);
        SetEnvironmentVariableA("MRLK_BENCH_TIMER_MS", nullptr);
        SetEnvironmentVariableA("MRLK_BENCH_REPAINT_MS", nullptr);
        ready.Wait(kStartLimitMs);
        referencePids[k] = LinuxPidOfProgram(paths.work + r.exe);
    };
    startReference(kTimerRef);
    double idlePeak = -1;
    Resident idleResident;
    // Percent of one core per round: the three references, then the wineserver.
    std::vector<std::vector<double>> referencePercent;
    std::vector<std::vector<StyleRun>> runs(kStyles);
    for (int round = 0; round < kIdleRounds; ++round) {
        startReference(kIdleRef);
        startReference(kLoopRef);
        Sleep(kSettleMs);
        CpuWindow referenceCpu;
        referenceCpu.Begin(
            {referencePids[kIdleRef], referencePids[kTimerRef], referencePids[kLoopRef], wineServerPid});
        Sleep(kIdleMs);
        referencePercent.push_back(referenceCpu.End());
        const double peak = StatusMb(referencePids[kIdleRef], "VmHWM:");
        if (peak > idlePeak) {
            idlePeak = peak;
            idleResident = ResidentByKind(referencePids[kIdleRef], paths.work + "ref-idle.exe");
        }
        End(&processes[kIdleRef]);
        End(&processes[kLoopRef]);
        for (int style = 0; style < kStyles; ++style)
            runs[style].push_back(RunStyle(paths, style, round, {wineServerPid, referencePids[kTimerRef]}));
    }
    End(&processes[kTimerRef]);

    std::printf(
        "client_bench: Mrlk.exe started by the hall stand-in against the test game server on 127.0.0.1;\n"
        "  each skin style by a run of its own ([SKIN] Default); figures of the Wine processes in /proc\n");
    std::vector<const StartFigures*> directs, halls, clients;
    for (const StartFigures& s : direct) directs.push_back(&s);
    for (const StartFigures& s : viaHall) halls.push_back(&s);
    for (const std::vector<StyleRun>& style : runs)
        for (const StyleRun& r : style) clients.push_back(&r.start);
    const StartFigures* bestDirect = Best(directs, false);
    const StartFigures* bestHall = Best(halls, true);
    const StartFigures* bestClient = Best(clients, true);
    std::printf(
        "  start-up (ms from starting the program, or the hall stand-in that starts it; the started\n"
        "  program's own CPU time by then), references best of %d, each style best of its %d runs:\n",
        kReferenceStarts, kIdleRounds);
    std::printf("    Wine starts a trivial window program, to its first paint  %7s ms  (CPU %s s)\n",
                Figure(bestDirect ? bestDirect->ms : -1, "%.0f").c_str(),
                Figure(bestDirect ? bestDirect->cpuSeconds : -1, "%.2f").c_str());
    std::printf("    the hall stand-in starts it (the reference)               %7s ms  (CPU %s s; %s)\n",
                Figure(bestHall ? bestHall->ms : -1, "%.0f").c_str(),
                Figure(bestHall ? bestHall->cpuSeconds : -1, "%.2f").c_str(),
                bestHall ? Steps(bestHall->steps).c_str() : "");
    bool failed = false;
    double worstPeak = -1;
    std::vector<const StyleRun*> peakRuns;  // per style, its run of the largest peak working set
    std::map<std::string, int> blitPaths;   // the client's vector path by name: runs
    std::string blitPathExample;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<const StartFigures*> starts;
        const StyleRun* peakRun = &runs[i][0];
        for (const StyleRun& r : runs[i]) {
            starts.push_back(&r.start);
            if (!r.failure.empty()) {
                std::printf("      FAILED (style %zu): %s\n", i, r.failure.c_str());
                failed = true;
            }
            if (r.peakMb > peakRun->peakMb) peakRun = &r;
            worstPeak = std::max(worstPeak, r.peakMb);
            const std::string path = r.blitPath.substr(0, r.blitPath.find(' '));
            ++blitPaths[path.empty() ? "(none logged)" : path];
            if (blitPathExample.empty()) blitPathExample = r.blitPath;
        }
        peakRuns.push_back(peakRun);
        const StartFigures* best = Best(starts, true);
        std::printf("    the hall stand-in starts Mrlk.exe, style %zu \"%s\"      %7s ms  (CPU %s s; %s)\n",
                    i, runs[i][0].name.c_str(), Figure(best ? best->ms : -1, "%.0f").c_str(),
                    Figure(best ? best->cpuSeconds : -1, "%.2f").c_str(),
                    best ? Steps(best->steps).c_str() : "");
    }
    if (bestClient && bestHall) {
        // From the hall's LAUNCH line: what the hall itself takes to start varies from run to run.
        const double client = SinceLaunch(*bestClient), reference = SinceLaunch(*bestHall);
        std::printf(
            "  from the hall's start of the program to its first frame: Mrlk.exe %.0f ms (CPU %s s), the\n"
            "  trivial window program %.0f ms (CPU %s s)\n",
            client, Figure(bestClient->cpuSeconds, "%.2f").c_str(), reference,
            Figure(bestHall->cpuSeconds, "%.2f").c_str());
        std::printf("  goal: the first table frame under %.0f ms beyond the reference: %.0f ms beyond, %s\n",
                    kStartGoalMs, client - reference, client - reference < kStartGoalMs ? "met" : "NOT met");
    }
    std::string pathCounts;
    for (const auto& path : blitPaths)
        pathCounts += (pathCounts.empty() ? "" : ", ") + path.first + " in " + std::to_string(path.second);
    std::printf(
        "  the blitters' vector path the client chose at start (its log): %s of %d runs; as in \"%s\"\n",
        pathCounts.c_str(), kStyles * kIdleRounds, blitPathExample.c_str());
    std::printf(
        "  peak working set (VmHWM) at the table, per style the largest of its runs; the trivial window\n"
        "  program: %s MB (image %s, other mapped files %s, anonymous %s MB)\n",
        Figure(idlePeak, "%.1f").c_str(), Figure(idleResident.image, "%.1f").c_str(),
        Figure(idleResident.files, "%.1f").c_str(), Figure(idleResident.anonymous, "%.1f").c_str());
    for (size_t i = 0; i < peakRuns.size(); ++i) {
        const StyleRun& r = *peakRuns[i];
        std::printf(
            "    style %zu \"%s\": %s MB (Wine's PeakWorkingSetSize %s MB); resident at the end %s MB: the\n"
            "      program image %s MB, other mapped files %s MB, anonymous %s MB\n",
            i, r.name.c_str(), Figure(r.peakMb, "%.1f").c_str(), Figure(r.windowsPeakMb, "%.1f").c_str(),
            Figure(r.rssMb, "%.1f").c_str(), Figure(r.resident.image, "%.1f").c_str(),
            Figure(r.resident.files, "%.1f").c_str(), Figure(r.resident.anonymous, "%.1f").c_str());
    }
    std::printf("  goal: peak working set under %.0f MB with every style: %s\n", kPeakGoalMb,
                worstPeak >= 0 && worstPeak < kPeakGoalMb ? "met" : "NOT met");

    // Idle CPU: medians of the rounds with their range; a ratio is taken round by round, the
    // client's window beside the references' of the same round.
    auto spreadText = [](const Spread& s, const char* format) {
        if (s.median < 0) return std::string("n/a");
        return Figure(s.median, format) + " (" + Figure(s.low, format) + "-" + Figure(s.high, format) + ")";
    };
    auto referenceSpread = [&](size_t k) {
        std::vector<double> v;
        for (const std::vector<double>& round : referencePercent)
            if (k < round.size() && round[k] >= 0) v.push_back(round[k]);
        return Range(v);
    };
    std::printf(
        "  CPU while nothing moves at the table, %% of one core (the threads' run time in ns), the\n"
        "  median of %d windows of %.0f s with their range, beside this run's wineserver, which serves\n"
        "  every program; the trivial window program with a %u ms window timer like the table pane's (the\n"
        "  bare timer) runs throughout, and each client's ratio to it is taken in the client's own windows;\n"
        "  in each round, before the clients run: the trivial window program alone %s %%; the bare timer\n"
        "  %s %%; with that timer repainting all of a 1024 x 768 window every %u ms like the pane's frame\n"
        "  loop %s %% (wineserver %s %%)\n",
        kIdleRounds, kIdleMs / 1e3, kFrameTimerMs, spreadText(referenceSpread(kIdleRef), "%.3f").c_str(),
        spreadText(referenceSpread(kTimerRef), "%.3f").c_str(), kEngineAnimInterval,
        spreadText(referenceSpread(kLoopRef), "%.3f").c_str(),
        spreadText(referenceSpread(kServer), "%.3f").c_str());
    int met = 0, notMet = 0;
    Spread worst;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<double> cpu, timer, overTimer, overLoop, server;
        for (size_t round = 0; round < runs[i].size(); ++round) {
            const StyleRun& r = runs[i][round];
            const std::vector<double>& ref = referencePercent[round];
            if (r.clientCpu < 0) continue;
            cpu.push_back(r.clientCpu);
            // others: the wineserver, then the bare timer in the client's own window.
            if (r.othersCpu.size() > 0 && r.othersCpu[0] >= 0) server.push_back(r.othersCpu[0]);
            if (r.othersCpu.size() > 1 && r.othersCpu[1] > 0) {
                timer.push_back(r.othersCpu[1]);
                overTimer.push_back(r.clientCpu / r.othersCpu[1]);
            }
            if (ref[kLoopRef] > 0) overLoop.push_back(r.clientCpu / ref[kLoopRef]);
        }
        const Spread timesTimer = Range(overTimer);
        const char* verdict = AtMost(timesTimer, kIdleGoalOverTimer);
        if (std::strcmp(verdict, "met") == 0) ++met;
        if (std::strcmp(verdict, "NOT met") == 0 || timesTimer.median < 0) ++notMet;
        if (timesTimer.median > worst.median) worst = timesTimer;
        std::printf(
            "    style %zu \"%s\": %s %%, the bare timer beside it %s %%: %s x the bare timer, %s x the\n"
            "      timer repainting   (wineserver %s %%)\n",
            i, runs[i][0].name.c_str(), spreadText(Range(cpu), "%.3f").c_str(),
            spreadText(Range(timer), "%.3f").c_str(), spreadText(timesTimer, "%.2f").c_str(),
            spreadText(Range(overLoop), "%.2f").c_str(), spreadText(Range(server), "%.3f").c_str());
    }
    const int styles = static_cast<int>(runs.size());
    std::printf("  goal: at most %.1fx the bare timer with every style: %s (the largest %s x)\n",
                kIdleGoalOverTimer,
                notMet > 0      ? "NOT met"
                : met == styles ? "met"
                                : "undecided (the goal lies within the spread)",
                spreadText(worst, "%.2f").c_str());
    const double programMb = FileMb(built + "Mrlk.exe"), debugMb = FileMb(built + "Mrlk.debug");
    std::printf("  Mrlk.exe on disk %s MB, its debug information beside it (Mrlk.debug) %s MB\n",
                Figure(programMb, "%.1f").c_str(), Figure(debugMb, "%.1f").c_str());
    std::printf("  goal: Mrlk.exe under %.0f MB as shipped: %s\n", kProgramGoalMb,
                programMb >= 0 && programMb < kProgramGoalMb ? "met" : "NOT met");
    RemoveFolderTree(paths.work);
    return failed ? 1 : 0;
}
