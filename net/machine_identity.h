// Machine identity text and the platform's configuration file (wdqh.ini in
// the system folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The identity has at most this many characters; buffers hold one more.
constexpr size_t kMachineIdMaxChars = 31;
constexpr size_t kMachineIdBufferBytes = kMachineIdMaxChars + 1;
// Room for the hardware addresses of the Ethernet adapters.
constexpr size_t kMacAddressBytes = 128;
// Longest platform path read from the configuration file.
constexpr size_t kPlatformPathChars = 259;

// Seam for the adapter list: fills target (kMacAddressBytes) and returns the
// number of addresses, or -1 when the list cannot be read.
using MacAddressSource = int (*)(uint8_t* target);
void SetMacAddressSource(MacAddressSource source);  // null: the system's
// Seam for the configuration file's path (null: "<system folder>\wdqh.ini").
void SetPlatformIniPath(const char* path);
std::string GetPlatformIniPath();

// Copies the addresses of all Ethernet adapters one after another into
// target; addresses that would not fit are left out.
int GetEthernetMacAddresses(uint8_t target[kMacAddressBytes]);

// Writes the identity, NUL-terminated, into text (kMachineIdBufferBytes):
// the adapters' addresses in hex, else the stored "UniqueID", else a new
// random value that is stored.
void GetMachineUniqueId(char* text);

std::string GetPlatformExePath();
std::string GetPlatformFolder();
std::string GetAdvertDomainFile();
