/*
 * Holds small Windows helpers: turning version data into flag bits, checking whether a path exists
 * as a file or as a directory, finding the executable's directory, and filling buffers with random
 * bytes taken from generated UUIDs. GetOsVersionFlags gathers the version data from the system and
 * hands it to OsVersionFlagsFrom. MakeRandomId builds on FillRandomBytes. None of the functions
 * keeps any shared state.
 */
#include "net/system_utils.h"

#include <windows.h>
#include <rpc.h>

#include <cstring>
#include <string>

#include "net/text_utils.h"

// Sets at most one version bit, plus at most one product bit on NT. For example, NT 6.1 with a
// workstation product type gives kOsWin7 | kOsWorkstation.
uint32_t OsVersionFlagsFrom(const OsVersionInfo& info)
{
    uint32_t bits = 0;
    switch (info.platformId) {
        case VER_PLATFORM_WIN32s:
            bits |= kOsWin32s;
            break;
        case VER_PLATFORM_WIN32_WINDOWS:
            // On the 9x family, a major below 4 or version 4.0 means 95, minor 10 means 98 and
            // minor 90 means Me; any other minor sets no bit.
            if (info.major < 4 || (info.major == 4 && info.minor == 0))
                bits |= kOsWin95;
            else if (info.minor == 10)
                bits |= kOsWin98;
            else if (info.minor == 90)
                bits |= kOsWinMe;
            break;
        case VER_PLATFORM_WIN32_NT:
            // Major 3 and 4 both map to kOsNt4. Version 6.3 sets no version bit, because only
            // majors above 6 get kOsNtAbove6.
            if (info.major <= 4)
                bits |= kOsNt4;
            else if (info.major == 5 && info.minor == 0)
                bits |= kOsWin2000;
            else if (info.major == 5 && info.minor == 1)
                bits |= kOsWinXp;
            else if (info.major == 6 && info.minor == 0)
                bits |= kOsVista;
            else if (info.major == 6 && info.minor == 1)
                bits |= kOsWin7;
            else if (info.major == 6 && info.minor == 2)
                bits |= kOsWin8;
            else if (info.major > 6)
                bits |= kOsNtAbove6;
            if (info.haveExtended) {
                if (info.productType == VER_NT_WORKSTATION)
                    bits |= kOsWorkstation;
                else if (info.productType == VER_NT_SERVER)
                    bits |= kOsServer;
                else if (info.productType == VER_NT_DOMAIN_CONTROLLER)
                    bits |= kOsDomainController;
            } else if (info.registryProduct) {
                // The registry text is compared without regard to case; any other value adds no
                // product bit.
                if (_stricmp(info.registryProduct, "WINNT") == 0)
                    bits |= kOsWorkstationRegistry;
                else if (_stricmp(info.registryProduct, "SERVERNT") == 0)
                    bits |= kOsServer;
            }
            break;
        default:
            break;
    }
    return bits;
}

bool GetOsVersionFlags(uint32_t* bits)
{
    if (!bits) return false;
    OsVersionInfo info;
    OSVERSIONINFOEXA ex;
    std::memset(&ex, 0, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    char product[64] = {0};
    // Tries the extended structure first; if that size is refused, retries with the basic size and
    // takes the product type from the registry.
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
        info.haveExtended = true;
        info.productType = ex.wProductType;
    } else {
        ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) return false;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                          KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            // One byte is held back so that a terminator always fits.
            DWORD size = sizeof product - 1;
            DWORD type = 0;
            if (RegQueryValueExA(key, "ProductType", nullptr, &type, reinterpret_cast<BYTE*>(product),
                                 &size) == ERROR_SUCCESS &&
                type == REG_SZ) {
                product[size < sizeof product ? size : sizeof product - 1] = '\0';
                // Points into the local buffer, so it is valid only until this function returns;
                // OsVersionFlagsFrom reads it before then.
                info.registryProduct = product;
            }
            RegCloseKey(key);
        }
    }
    info.platformId = ex.dwPlatformId;
    info.major = ex.dwMajorVersion;
    info.minor = ex.dwMinorVersion;
    *bits = OsVersionFlagsFrom(info);
    return true;
}

bool PathExists(const char* path, int wantDirectory)
{
    if (!path || !*path) return false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A nonzero wantDirectory accepts only directories, and zero accepts only non-directories, so
    // an existing directory checked with 0 gives false.
    return wantDirectory ? isDirectory : !isDirectory;
}

bool GetExeDirectory(char* target)
{
    if (!target) return false;
    char path[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH or more is treated as a truncated path, so the call fails and target is
    // emptied.
    if (n == 0 || n >= MAX_PATH) {
        target[0] = '\0';
        return false;
    }
    return GetPathParts(path, kPathDrive | kPathDirectory, target);
}

bool FillRandomBytes(uint8_t* target, size_t n)
{
    if (!target) return false;
    std::memset(target, 0, n);
    for (size_t done = 0; done < n;) {
        UUID id;
        // Only this status stops the loop, which leaves the bytes not yet filled at zero.
        if (UuidCreate(&id) == RPC_S_UUID_NO_ADDRESS) return false;
        // Each UUID supplies up to 16 bytes; for n = 40 the copies are 16, 16 and 8 bytes.
        size_t take = n - done < sizeof id ? n - done : sizeof id;
        std::memcpy(target + done, &id, take);
        done += take;
    }
    return true;
}

bool MakeRandomId(char* text)
{
    // The buffer must arrive holding an empty string.
    if (!text || text[0] != '\0') return false;
    uint8_t bytes[32];
    FillRandomBytes(bytes, sizeof bytes);
    std::string hex;
    BytesToHex(bytes, sizeof bytes, hex);
    std::memcpy(text, hex.data(), kRandomIdDigits);
    text[kRandomIdDigits] = '\0';
    return true;
}
