/*
 * Builds the address tests and signing for the embedded browser's domain filter. DomainTestHost
 * reduces an address to a lower-case host, or rejects it. IsAllowedUrl takes that host and
 * compares it with the names LoadAllowedDomains deciphers from the list file. The key must be set
 * before any list is read. SignAllowedUrl runs the same tests before it asks for a sign, and wipes
 * the sign text once it has built the signed address.
 */
#include "shell/controls/domain_filter.h"

#include <cstring>
#include <string>

#include "net/packet_codec.h"
#include "shell/framework/hall_messages.h"

namespace {

constexpr int kDomainKeyBits = 128;
// The key-length argument given to the cipher must match the key bytes it reads, and this is
// checked at compile time.
static_assert(kDomainKeyBits == 8 * int(kDeployKeyCipherBytes), "the key check reads what the cipher uses");
const char kHttpPrefix[] = "http://";

bool StartsWithNoCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// True when text begins with "name:" where name has the form of a scheme.
bool HasScheme(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(text[i])) return false;
    return true;
}

bool IsHostChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// An IP literal (digits and dots only) is no domain: it names one host.
bool IsNumericName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

bool Holds(const std::vector<CString>& list, const std::string& name) {
    for (const CString& entry : list)
        if (name == (const char*)entry) return true;
    return false;
}

}  // namespace

CString AppendQuery(const char* address, const char* query) {
    CString out(address ? address : "");
    if (!query || !*query) return out;
    // Written in place: the query may carry the sign text, and a temporary
    // copy of it would be freed unwiped.
    const char separator = out.Find('?') < 0 ? '?' : '&';
    // For example, "a?x" with "y=1" becomes "a?x&y=1", and "a" with "y=1" becomes "a?y=1".
    const int length = out.GetLength();
    const int add = int(std::strlen(query));
    char* text = out.GetBuffer(length + 1 + add);
    text[length] = separator;
    std::memcpy(text + length + 1, query, size_t(add));
    out.ReleaseBuffer(length + 1 + add);
    return out;
}

bool DomainTestHost(const char* address, CString* host) {
    if (!address) return false;
    std::string s(address);
    // The prefix match ignores case. Any other scheme-like prefix is refused, so a scheme-less
    // "example.com:80" reads as the scheme "example.com" and fails.
    if (StartsWithNoCase(address, kHttpPrefix))
        s.erase(0, std::strlen(kHttpPrefix));
    else if (HasScheme(s))
        return false;
    s = s.substr(0, s.find_first_of("/\\?#"));
    size_t at = s.rfind('@');
    // A reader that decodes an escape of the user info first ("%5C" to '\\')
    // ends the host before the '@'.
    if (at != std::string::npos && s.find('%') < at) return false;
    if (at != std::string::npos) s.erase(0, at + 1);
    // The port is cut only after the user info is gone, so a ':' inside the user info cannot end
    // the host early.
    s = s.substr(0, s.find(':'));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string::npos) return false;
    for (char c : s)
        if (!IsHostChar(c)) return false;
    if (host) *host = CString(s.c_str());
    return true;
}

bool EncodeDomainRecord(const char* name, const uint8_t key[kDeployKeyBytes],
                        uint8_t out[kDomainRecordBytes]) {
    size_t n = name ? std::strlen(name) : 0;
    // Names of 64 bytes or more are refused, so every record keeps at least one zero byte after
    // its name.
    if (n >= kDomainRecordBytes) return false;
    uint8_t plain[kDomainRecordBytes] = {};
    std::memcpy(plain, name, n);
    // The buffer has room for one extra block of output, but only the first 64 bytes become the
    // record.
    uint8_t cipher[kDomainRecordBytes + 16] = {};
    size_t length = 0;
    CipherHelper helper;
    if (!helper.Apply(key, kDomainKeyBits, plain, sizeof plain, cipher, &length, kCipherFlag | kEncodeBit))
        return false;
    std::memcpy(out, cipher, kDomainRecordBytes);
    return true;
}

CDomainFilter::CDomainFilter() = default;

void CDomainFilter::SetKey(const uint8_t key[kDeployKeyBytes]) {
    // A null key marks the filter keyless; the old key bytes stay but are not used.
    hasKey_ = key != nullptr;
    if (key) std::memcpy(key_, key, kDeployKeyBytes);
}

// Names are appended to what the list already holds. Without a key or a file name, the existing
// size is returned. A file that cannot be opened returns 0.
int CDomainFilter::LoadAllowedDomains(std::vector<CString>* list) const {
    if (!list) return 0;
    if (!hasKey_ || listFile_.IsEmpty()) return int(list->size());
    HANDLE file = ::CreateFileA(listFile_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CipherHelper helper;
    uint8_t record[kDomainRecordBytes];
    // Reading stops at a short or failed read, at a failed decipher, or after 4096 records.
    for (size_t count = 0; count < kMaxDomainRecords; ++count) {
        DWORD got = 0;
        if (!::ReadFile(file, record, DWORD(sizeof record), &got, nullptr) || got < sizeof record) break;
        // Deciphering whole blocks writes exactly the record's length.
        uint8_t plain[kDomainRecordBytes + 1] = {};
        size_t length = 0;
        if (!helper.Apply(key_, kDomainKeyBits, record, sizeof record, plain, &length,
                          kCipherFlag | kDecodeBit))
            break;
        CString name(reinterpret_cast<const char*>(plain));
        // Names are lowered so that they compare with the host DomainTestHost lowered.
        name.MakeLower();
        list->push_back(name);
    }
    ::CloseHandle(file);
    return int(list->size());
}

bool CDomainFilter::IsAllowedUrl(const char* address) const {
    if (!address) return false;
    CString hostText;
    if (!DomainTestHost(address, &hostText)) return false;
    std::vector<CString> list;
    // An empty list refuses every address.
    if (LoadAllowedDomains(&list) == 0) return false;
    std::string host((const char*)hostText);
    if (Holds(list, host)) return true;
    size_t firstDot = host.find('.');
    if (firstDot == std::string::npos) return false;
    // The parent domains of the host; an IP literal counts only as itself.
    auto holdsDomain = [&list](const std::string& name) { return !IsNumericName(name) && Holds(list, name); };
    if (holdsDomain(host.substr(firstDot + 1))) return true;
    size_t lastDot = host.rfind('.');
    // For a host with one dot, such as "example.com", there is no earlier dot, so only the whole
    // host and "com" are tested.
    size_t before = host.rfind('.', lastDot - 1);
    if (lastDot > 0 && before != std::string::npos && holdsDomain(host.substr(before + 1))) return true;
    return false;
}

CString SignAllowedUrl(const CDomainFilter& filter, const char* address, bool signedAddress, int32_t userId,
                       const std::function<CString()>& getSign) {
    CString url(address ? address : "");
    if (!signedAddress || !DomainTestHost(address, nullptr) || !filter.IsAllowedUrl(address)) return url;
    // getSign is called only after the address has passed both tests.
    CString sign = getSign ? getSign() : CString();
    CString signedUrl = BuildSignedUrl(address, true, userId, sign);
    WipeText(&sign);
    return signedUrl;
}
