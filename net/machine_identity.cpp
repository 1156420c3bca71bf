/*
 * Derives a machine identity from the Ethernet adapters' addresses, falling back on a value in the
 * platform configuration file, and reads platform paths from that file. The path override is
 * guarded by a mutex; the adapter source is a plain pointer.
 */
#include "net/machine_identity.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "net/client_text.h"
#include "net/system_utils.h"
#include "net/text_utils.h"

namespace {

MacAddressSource g_macSource = nullptr;

std::mutex& PathLock()
{
    static std::mutex lock;
    return lock;
}

std::string& IniOverride()
{
    static std::string path;
    return path;
}

const char kSection[] = "SYSTEM";

}  // namespace

void SetMacAddressSource(MacAddressSource source) { g_macSource = source; }

void SetPlatformIniPath(const char* path)
{
    std::lock_guard<std::mutex> hold(PathLock());
    IniOverride() = path ? path : "";
}

std::string GetPlatformIniPath()
{
    {
        std::lock_guard<std::mutex> hold(PathLock());
        if (!IniOverride().empty()) return IniOverride();
    }
    char folder[MAX_PATH + 1] = {0};
    UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    // Zero means the call failed and a count above MAX_PATH means the buffer was too small. Both
    // give an empty path, which callers here treat as having no configuration file.
    if (n == 0 || n > MAX_PATH) return std::string();
    return std::string(folder) + "\\wdqh.ini";
}

int GetEthernetMacAddresses(uint8_t target[kMacAddressBytes])
{
    if (g_macSource) return g_macSource(target);
    ULONG size = 0;
    // The first call, with no buffer, asks for the size. Any other result, including no adapters
    // at all, counts as unreadable.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return -1;
    std::vector<uint8_t> block(size);
    IP_ADAPTER_INFO* list = reinterpret_cast<IP_ADAPTER_INFO*>(block.data());
    if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return -1;
    int count = 0;
    size_t used = 0;
    for (IP_ADAPTER_INFO* a = list; a; a = a->Next) {
        if (a->Type != MIB_IF_TYPE_ETHERNET) continue;
        size_t length = a->AddressLength;
        if (length > sizeof a->Address) length = sizeof a->Address;
        // An address that would pass the 128 bytes is skipped, but a later, shorter one may still
        // fit. Only copied addresses are counted.
        if (used + length > kMacAddressBytes) continue;
        std::memcpy(target + used, a->Address, length);
        used += length;
        ++count;
    }
    return count;
}

void GetMachineUniqueId(char* text)
{
    if (!text) return;
    text[0] = '\0';
    uint8_t addresses[kMacAddressBytes] = {0};
    // When any Ethernet address is found, the configuration file is neither read nor written.
    if (GetEthernetMacAddresses(addresses) > 0) {
        std::string hex;
        BytesToHex(addresses, sizeof addresses, hex);
        std::memcpy(text, hex.data(), kMachineIdMaxChars);
        text[kMachineIdMaxChars] = '\0';
        return;
    }
    std::string ini = GetPlatformIniPath();
    char stored[kMachineIdBufferBytes] = {0};
    if (!ini.empty()) {
        GetPrivateProfileStringA(kSection, "UniqueID", "", stored, sizeof stored, ini.c_str());
    }
    // The value is cut to the identity length before trimming. An empty or blank entry then counts
    // as missing and is replaced by a new random one.
    stored[kMachineIdMaxChars] = '\0';
    TrimSpaces(stored);
    if (!stored[0]) {
        MakeRandomId(stored);
        if (!ini.empty()) WritePrivateProfileStringA(kSection, "UniqueID", stored, ini.c_str());
    }
    std::memcpy(text, stored, kMachineIdBufferBytes);
}

std::string GetPlatformExePath()
{
    std::string ini = GetPlatformIniPath();
    if (ini.empty()) return std::string();
    char path[kPlatformPathChars + 1] = {0};
    GetPrivateProfileStringA(kSection, "ExePath", "", path, sizeof path, ini.c_str());
    path[kPlatformPathChars] = '\0';
    return path;
}

std::string GetPlatformFolder()
{
    std::string exe = GetPlatformExePath();
    if (exe.empty()) return std::string();
    char folder[kMaxPathChars + 1];
    // On failure the folder is empty, and GetAdvertDomainFile then returns only the relative
    // "Share\advert\domain.dat".
    if (!GetPathParts(exe.c_str(), kPathDrive | kPathDirectory, folder)) return std::string();
    return folder;
}

std::string GetAdvertDomainFile() { return GetPlatformFolder() + "Share\\advert\\domain.dat"; }
