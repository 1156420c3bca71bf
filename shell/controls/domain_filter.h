// The embedded browser's domain filter: an enciphered list of the platform's
// domains and the test whether an address goes to one of them.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/classlib/cstring.h"
#include "shell/framework/deploy_settings.h"

// domain.dat: records of this many bytes, each one AES-128 (ECB) enciphered name.
constexpr size_t kDomainRecordBytes = 64;
// Longest domain list read; the rest of a larger file is ignored.
constexpr size_t kMaxDomainRecords = 4096;

// The address, then "?" (or "&" when it has a '?' already) and the query; the
// address alone when the query is empty.
CString AppendQuery(const char* address, const char* query);

// The lower-case host an address goes to, for the domain test: "http://" is
// taken off, the authority ends at '/', '\\', '?' or '#', user info (up to the
// last '@') and the port are dropped. False for any other scheme (https,
// javascript:, vbscript: and data: included), user info with a '%' escape,
// an empty host or a host with characters a domain name lacks.
bool DomainTestHost(const char* address, CString* host);

// Enciphers one name into a record (names longer than 63 bytes fail).
bool EncodeDomainRecord(const char* name, const uint8_t key[kDeployKeyBytes],
                        uint8_t out[kDomainRecordBytes]);

class CDomainFilter {
public:
    CDomainFilter();
    void SetDomainListFile(const char* path) { listFile_ = path ? path : ""; }
    // The key of the list; without one every list is empty.
    void SetKey(const uint8_t key[kDeployKeyBytes]);
    // Reads the list file: the lower-case names, in file order; a missing file
    // or no key gives an empty list. Returns the count.
    virtual int LoadAllowedDomains(std::vector<CString>* list) const;
    // An http address passes when its host, the host without its first label,
    // or its last two labels are listed; an IP-literal host only when it is
    // listed itself. Script and data schemes never pass. The list is read at
    // every test.
    virtual bool IsAllowedUrl(const char* address) const;
    virtual ~CDomainFilter() = default;

private:
    CString listFile_;
    bool hasKey_ = false;
    uint8_t key_[kDeployKeyBytes] = {};
};

// address signed with "uid=%d&sign=%s" when signedAddress is set and the
// filter allows its host; getSign is asked only then.
CString SignAllowedUrl(const CDomainFilter& filter, const char* address, bool signedAddress, int32_t userId,
                       const std::function<CString()>& getSign);
