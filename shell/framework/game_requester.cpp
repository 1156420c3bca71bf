/*
 * Carries the framework's own requests to the game server over one SocketConnection, optionally
 * opened through the hall's proxy and encrypted with the deployment's channel key. Each operation
 * lays out a fixed-size little-endian body, starting with the requester header read from
 * GameRequesterHost, and hands it to SendRequest. SendRequest waits with the time-out
 * GetRequestTimeoutMs picks for the id, then returns the reply code, length and a new[] block that
 * ReplyHolder frees. The expected call order is LoadProxySettings and LoadChannelKey, then
 * OpenChannel, then SetChannelKey, then the requests.
 */
#include "shell/framework/game_requester.h"

#include <cstring>
#include <memory>

#include "net/machine_identity.h"
#include "net/packet_codec.h"
#include "platform/classlib/controls.h"

// The bit count SetChannelKey passes to the codec must equal eight times the cipher byte count of
// the deploy key, or the build stops.
static_assert(kChannelKeyBits == 8 * int(kDeployKeyCipherBytes), "the key check reads what the cipher uses");

namespace {

// User-facing texts that SendRequest and the operations below put in *text, used exactly as
// written.
const char kTextNotConnected[] = "与服务器连接断开。";
const char kTextTimedOut[] = "请求处理超时。";
const char kTextSendFailed[] = "请求发送失败。";
const char kTextServerBusy[] = "服务器繁忙，请稍候再试。";
const char kTextTooOld[] = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
const char kTextUpdating[] = "服务正在更新中，请稍候再试。";
const char kTextNeedsUpdate[] = "您的游戏程序需要更新。";
const char kTextNoObject[] = "对象不存在。";
const char kTextLeaveRefused[] =
    "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
// Formatted by AskLeave with the waiting seconds as its one %d argument.
const char kTextLeaveWait[] = "系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。";

const char kProxySection[] = "PROXY";

struct ErrorText {
    uint32_t code;
    const char* text;
};
// Searched in order by GetErrorText; a server code missing from this table leaves the caller's
// text untouched.
const ErrorText kErrorTexts[] = {
    {1000, "对象不存在。"},
    {1001, "对象已存在。"},
    {1010, "请求处理失败。"},
    {10000, "不支持的请求。"},
    {210008, "用户认证失败。"},
    {210010, "游戏还没有准备好,请稍候再旁观。"},
    {210020, "没有空余的旁观位置。"},
    {210060, "进入游戏失败，请重新开始。"},
    {210070, "进入游戏失败，请重新开始。"},
    {210078, "进入游戏失败，请重新开始。"},
};

// Every body field is a 32-bit little-endian word, whatever the host byte order.
void PutI32(uint8_t* at, int32_t value) { WriteU32Le(at, uint32_t(value)); }
int32_t GetI32(const uint8_t* at) { return int32_t(ReadU32Le(at)); }

// The machine identity into a 32-byte field (NUL-terminated).
void PutMachineId(uint8_t* at) {
    char id[kMachineIdBufferBytes] = {};
    GetMachineUniqueId(id);
    static_assert(kMachineIdBufferBytes <= kMachineIdFieldBytes, "machine id field");
    // Only the id's characters are copied, without its NUL, so every caller zeroes the body first
    // to keep the field terminated.
    std::memcpy(at, id, std::strlen(id));
}

// Zero-fills the whole target and copies at most size-1 bytes, so the result is always terminated.
// A null text leaves it empty, and a 40-character host in a 32-byte field keeps its first 31
// characters.
void CopyBounded(char* target, size_t size, const char* text) {
    std::memset(target, 0, size);
    if (!text) return;
    size_t n = strnlen(text, size - 1);
    std::memcpy(target, text, n);
}

// Frees a reply block when it goes out of scope.
struct ReplyHolder {
    uint8_t* data = nullptr;
    ~ReplyHolder() { delete[] data; }
};

}  // namespace

CGameRequester::CGameRequester(GameRequesterHost* host)
    : SocketConnection(nullptr, 0, 0, 0, 1, kChannelMaxPayload), host_(host) {
    // The key stays zeroed and hasKey_ stays false until LoadChannelKey or SetChannelKeyTable
    // succeeds.
    std::memset(channelKey_, 0, sizeof channelKey_);
}

CGameRequester::~CGameRequester() {
    // The channel is closed before the key and the proxy password are wiped.
    SocketConnection::Close();
    SecureZeroMemory(channelKey_, sizeof channelKey_);
    SecureZeroMemory(proxy_.password, sizeof proxy_.password);
}

// The stack copy of the table is wiped on both paths. On failure an earlier key, if any, stays as
// it was.
BOOL CGameRequester::LoadChannelKey(const char* iniPath) {
    uint8_t table[kDeployKeyBytes];
    bool ok = ReadDeployKey(iniPath, kDeployChannelKey, table);
    if (ok) SetChannelKeyTable(table);
    SecureZeroMemory(table, sizeof table);
    return ok ? TRUE : FALSE;
}

void CGameRequester::SetChannelKeyTable(const uint8_t table[kDeployKeyBytes]) {
    std::memcpy(channelKey_, table, kDeployKeyBytes);
    hasKey_ = true;
}

// Must follow a successful key load; otherwise FALSE is returned and no codec is set.
BOOL CGameRequester::SetChannelKey() {
    if (!hasKey_) return FALSE;
    SetCodec(channelKey_, kChannelKeyBits, kChannelCipherFlags, 0);
    return TRUE;
}

void CGameRequester::Close() {
    // The proxy channel gave its handle to the connection when the channel
    // opened, so the handle is closed once, by the connection.
    proxyChannel_.Close();
    SocketConnection::Close();
}

BOOL CGameRequester::OpenChannel(const char* channelName, const char* host, int port, int* proxyFailed) {
    CWaitCursor wait;
    if (proxyFailed) *proxyFailed = 0;
    // The qualified call closes the proxy channel as well as the connection, even in a derived
    // class that overrides Close.
    CGameRequester::Close();
    BOOL ok;
    if (proxy_.need) {
        // The user name and password always go along, empty ones included.
        BOOL through = proxyChannel_.ConnectAndWait(host, port, proxy_.type, proxy_.host, proxy_.port,
                                                    proxy_.user, proxy_.password, kProxyHandshakeTimeoutSec);
        // The password is wiped after the first proxy attempt, successful or not. A later
        // OpenChannel through the proxy therefore sends an empty password unless LoadProxySettings
        // runs again.
        SecureZeroMemory(proxy_.password, sizeof proxy_.password);
        if (!through) {
            if (proxyFailed) *proxyFailed = 1;
            return FALSE;
        }
        // The connection takes over the socket the proxy handshake produced, so it owns that
        // handle from here on.
        ok =
            Attach(proxyChannel_.Release(), nullptr, ownerThread_, 0, kGameGreeting, int(kGameGreetingLength),
                   kChannelFirstReceptionMs, nullptr, 0, kChannelConnectTimeoutSec);
    } else {
        ok = Create(host, port, kChannelConnectTimeoutSec, nullptr, ownerThread_, 0, kGameGreeting,
                    int(kGameGreetingLength), kChannelFirstReceptionMs, 0);
    }
    // Port, name and host are recorded only for a channel that opened; a failed attempt keeps the
    // previous values.
    if (ok) {
        channelPort_ = port;
        CopyBounded(channelName_, sizeof channelName_, channelName);
        CopyBounded(channelHost_, sizeof channelHost_, host);
    }
    return ok;
}

CString CGameRequester::GetProxyDescription() { return CString(proxy_.host); }

void CGameRequester::SetOwnerThread(DWORD threadId) { ownerThread_ = threadId; }

// With a null path the defaults stay, and need 0 means no proxy. The old password is wiped before
// the new settings replace it, and the local copy is wiped after.
void CGameRequester::LoadProxySettings(const char* hallIniPath) {
    HallProxySettings settings;
    if (hallIniPath) {
        settings.need = int(GetPrivateProfileIntA(kProxySection, "Need", 0, hallIniPath));
        settings.port = int(GetPrivateProfileIntA(kProxySection, "Port", kProxyDefaultPort, hallIniPath));
        settings.type = int(GetPrivateProfileIntA(kProxySection, "Sock", kProxyDefaultType, hallIniPath));
        GetPrivateProfileStringA(kProxySection, "Host", "", settings.host, sizeof settings.host, hallIniPath);
        GetPrivateProfileStringA(kProxySection, "User", "", settings.user, sizeof settings.user, hallIniPath);
        GetPrivateProfileStringA(kProxySection, "pwd", "", settings.password, sizeof settings.password,
                                 hallIniPath);
    }
    SecureZeroMemory(proxy_.password, sizeof proxy_.password);
    proxy_ = settings;
    SecureZeroMemory(settings.password, sizeof settings.password);
}

// Time-outs in seconds; GetRequestTimeoutMs turns them into milliseconds. Entering waits 30, the
// version check 15, leave asking and running checks 5, and every other id 10.
int CGameRequester::GetRequestTimeout(uint32_t id) {
    switch (id) {
        case kReqEnterGame:
            return 30;
        case kReqCheckVersion:
            return 15;
        case kReqAskLeave:
        case kReqIsGameRunning:
            return 5;
        default:
            return 10;
    }
}

// Duplicates are not filtered and each one uses a slot.
bool CGameRequester::ShortenRequest(uint32_t id) {
    if (shortenedCount_ >= kMaxShortenedRequests) return false;
    shortenedIds_[shortenedCount_++] = id;
    return true;
}

DWORD CGameRequester::GetRequestTimeoutMs(uint32_t id) {
    // With no ids named, a nonzero override applies to every request. Once ids are named it
    // applies only to them. Example: override 200 and 201130 named gives 201130 200 ms, while
    // 200110 gets 30*1000 = 30000 ms.
    bool shortened = timeoutOverrideMs_ != 0 && shortenedCount_ == 0;
    for (int i = 0; i < shortenedCount_ && timeoutOverrideMs_; ++i)
        shortened = shortened || shortenedIds_[i] == id;
    return shortened ? timeoutOverrideMs_ : DWORD(GetRequestTimeout(id)) * 1000;
}

void CGameRequester::GetErrorText(CString* text, uint32_t code) {
    if (!text) return;
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            *text = entry.text;
            return;
        }
    }
}

// *reply is cleared first, so a caller's ReplyHolder holds null on every failure path.
BOOL CGameRequester::SendRequest(CString* text, uint32_t id, int* length, const void* body, uint32_t* code,
                                 uint8_t** reply, BOOL wait) {
    CWaitCursor cursor;
    if (reply) *reply = nullptr;
    if (!IsAlive()) {
        if (code) *code = kReplyNotConnected;
        if (text) *text = kTextNotConnected;
        return FALSE;
    }
    int bodyLength = length ? *length : 0;
    // A negative length, or a positive one with no body, fails before anything is sent. *code is
    // not set on that path.
    if (bodyLength < 0 || (bodyLength > 0 && !body)) {
        if (text) *text = kTextSendFailed;
        return FALSE;
    }

    MessageEnvelope envelope;
    envelope.replyWanted = wait ? 1 : 0;
    MessageRecord message;
    message.id = id;
    message.length = bodyLength;
    message.data = const_cast<uint8_t*>(static_cast<const uint8_t*>(body));
    MessageRecord answer;
    int timedOut = 0;
    DWORD timeoutMs = GetRequestTimeoutMs(id);

    BOOL ok = SocketConnection::SendRequest(&envelope, &message, &answer, &timedOut, timeoutMs, 0, 0, 1,
                                            nullptr, 0);
    // Whatever partial answer the connection left is freed. timedOut chooses between the time-out
    // code and text and the plain send failure, which sets no code.
    if (!ok) {
        MessageRecord::FreeData(&answer);
        if (timedOut) {
            if (code) *code = kReplyTimedOut;
            if (text) *text = kTextTimedOut;
        } else if (text) {
            *text = kTextSendFailed;
        }
        return FALSE;
    }
    // A reply claiming data it does not have is treated as empty rather than handed on.
    if (answer.length < 0 || (answer.length > 0 && !answer.data)) {
        MessageRecord::FreeData(&answer);
        answer.length = 0;
    }
    if (length) *length = answer.length;
    if (code) *code = answer.id;
    // Ownership of the reply block passes to the caller, and answer.data is cleared so it is not
    // freed here.
    if (reply) {
        *reply = answer.data;
        answer.data = nullptr;
    } else {
        MessageRecord::FreeData(&answer);
    }
    // Runs after a successful send, so *text changes only for the server codes kErrorTexts lists.
    GetErrorText(text, answer.id);
    return TRUE;
}

// Sent with wait FALSE, so the reply code is discarded and only delivery counts.
BOOL CGameRequester::PostBody(uint32_t id, const uint8_t* body, size_t length) {
    int n = int(length);
    uint32_t code = 0;
    return SendRequest(nullptr, id, &n, body, &code, nullptr, FALSE);
}

void CGameRequester::WriteRequestHeader(uint8_t* out) const {
    if (!host_) return;
    PutI32(out + 0, host_->GetMyUserId());
    PutI32(out + 4, host_->GetMyRoomId());
    PutI32(out + 8, host_->GetMyTable());
    PutI32(out + 12, host_->GetMyChair());
}

// Layout: target user, room, my table, the given chair, 1 when the target is someone else, my
// table again, my chair, my id, then the machine id at 32. The rest up to 96 bytes stays zero.
void CGameRequester::WriteLeaveRequest(uint8_t out[kLeaveRequestBytes], int32_t userId, int32_t chair) const {
    std::memset(out, 0, kLeaveRequestBytes);
    int32_t me = host_ ? host_->GetMyUserId() : 0;
    int32_t table = host_ ? host_->GetMyTable() : 0;
    PutI32(out + 0, userId);
    PutI32(out + 4, host_ ? host_->GetMyRoomId() : 0);
    PutI32(out + 8, table);
    PutI32(out + 12, chair);
    PutI32(out + 16, userId != me ? 1 : 0);
    PutI32(out + 20, table);
    PutI32(out + 24, host_ ? host_->GetMyChair() : 0);
    PutI32(out + 28, me);
    PutMachineId(out + 32);
}

BOOL CGameRequester::CheckVersion(CString* text, int* requiredMajor, int* requiredMinor) {
    int length = 0;
    uint32_t code = 0;
    ReplyHolder reply;
    BOOL ok = SendRequest(text, kReqCheckVersion, &length, nullptr, &code, &reply.data, TRUE);
    // A failed send, a missing reply or fewer than 8 bytes all show the busy text, replacing any
    // text SendRequest set.
    if (!ok || !reply.data || size_t(length) < kVersionReplyMinBytes) {
        if (text) text->Format("%s", kTextServerBusy);
        return FALSE;
    }
    int serverMajor = GetI32(reply.data);
    int serverMinor = GetI32(reply.data + 4);
    int myMajor = host_ ? host_->GetVersionMajor() : 0;
    int myMinor = host_ ? host_->GetVersionMinor() : 0;
    if (serverMajor == myMajor && serverMinor == myMinor) return TRUE;
    // Major decides first. Example: server 3.2 and mine 3.1 give the needs-update text with
    // *requiredMinor = 2. Server 4.0 gives the too-old text with *requiredMajor = 4. Server 2.9 or
    // 3.0 gives the updating text.
    if (serverMajor > myMajor) {
        if (text) text->Format("%s", kTextTooOld);
        if (requiredMajor) *requiredMajor = serverMajor;
    } else if (serverMajor < myMajor) {
        if (text) text->Format("%s", kTextUpdating);
    } else if (serverMinor > myMinor) {
        if (text) text->Format("%s", kTextNeedsUpdate);
        if (requiredMinor) *requiredMinor = serverMinor;
    } else {
        if (text) text->Format("%s", kTextUpdating);
    }
    return FALSE;
}

BOOL CGameRequester::BuildEnterHeader(uint8_t out[kEnterHeaderBytes]) {
    if (!host_) return FALSE;
    const PlayerRecord* me = host_->FindPlayerRecord(host_->GetMyUserId());
    if (!me) return FALSE;
    // Offsets 24 to 55 hold the machine id. The gaps left at 60, 76 and 92 stay zero because of
    // this memset.
    std::memset(out, 0, kEnterHeaderBytes);
    PutI32(out + 0, me->userId);
    PutI32(out + 4, me->secondId);
    PutI32(out + 8, host_->GetGameId());
    PutI32(out + 12, host_->GetMyRoomId());
    PutI32(out + 16, host_->GetMyTable());
    PutI32(out + 20, host_->GetMyChair());
    PutMachineId(out + 24);
    PutI32(out + 56, host_->IsLooker() ? 1 : 0);
    PutI32(out + 72, host_->IsQuickCatch() ? 1 : 0);
    PutI32(out + 88, host_->GetRoomEnterValue());
    return TRUE;
}

BOOL CGameRequester::BuildEnterPlayer(uint8_t out[sizeof(NetPlayerRecord)]) {
    if (!host_) return FALSE;
    const PlayerRecord* me = host_->FindPlayerRecord(host_->GetMyUserId());
    if (!me) return FALSE;
    NetPlayerRecord net;
    std::memset(&net, 0, sizeof net);
    NetFromPlayer(&net, *me);
    std::memcpy(out, &net, sizeof net);
    return TRUE;
}

// At most kGameStateBytes are copied. A shorter reply overwrites only its own length, and the rest
// of the block keeps its old contents.
void CGameRequester::StoreGameState(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0 || !host_) return;
    uint8_t* block = host_->GetGameSnapshot();
    if (!block) return;
    size_t n = size_t(length) < kGameStateBytes ? size_t(length) : kGameStateBytes;
    std::memcpy(block, bytes, n);
}

BOOL CGameRequester::EnterGame(CString* text) {
    uint8_t body[kEnterRandomSeatBytes] = {};
    BuildEnterHeader(body);
    BuildEnterPlayer(body + kEnterHeaderBytes);
    // When BuildEnterHeader fails (no host, or no record for me), the zeroed body has user id 0
    // and nothing is sent. Reaching the send therefore means host_ is non-null.
    if (GetI32(body) == 0) {
        if (text) *text = kTextNoObject;
        return FALSE;
    }
    // Random-seat rooms get header plus player record (244 bytes); other rooms send only the
    // 108-byte header.
    int length = int(host_ && host_->IsRandomSeatRoom() ? kEnterRandomSeatBytes : kEnterHeaderBytes);
    uint32_t code = 0;
    ReplyHolder reply;
    if (!SendRequest(text, kReqEnterGame, &length, body, &code, &reply.data, TRUE)) return FALSE;
    if (code != kReplyEntered) return FALSE;
    if (reply.data && length > 0) {
        // A reply carrying state means a game is under way: only a seated player is marked as in
        // it, and the state is stored.
        host_->SetInRunningGame(!host_->IsLooker());
        StoreGameState(reply.data, length);
    } else {
        host_->SetInRunningGame(false);
    }
    return TRUE;
}

BOOL CGameRequester::IsGameRunning() {
    uint8_t body[kHeaderRequestBytes] = {};
    WriteRequestHeader(body);
    int length = int(sizeof body);
    uint32_t code = 0;
    ReplyHolder reply;
    if (!SendRequest(nullptr, kReqIsGameRunning, &length, body, &code, &reply.data, TRUE)) return FALSE;
    // The room options come from the reply's first word whatever the code. TRUE needs the code
    // kReplyGameRunning.
    if (reply.data && length >= 4 && host_) host_->SetRoomOptionsA(GetI32(reply.data));
    return code == kReplyGameRunning ? TRUE : FALSE;
}

BOOL CGameRequester::FetchGameState() {
    uint8_t body[kHeaderRequestBytes] = {};
    WriteRequestHeader(body);
    int length = int(sizeof body);
    uint32_t code = 0;
    ReplyHolder reply;
    if (!SendRequest(nullptr, kReqFetchGameState, &length, body, &code, &reply.data, TRUE)) return FALSE;
    if (code != kReplySuccess || !reply.data || length <= 0) return FALSE;
    StoreGameState(reply.data, length);
    return TRUE;
}

BOOL CGameRequester::SendReady(CString* text) {
    if (text) text->Empty();
    uint8_t body[kHeaderRequestBytes] = {};
    WriteRequestHeader(body);
    int length = int(sizeof body);
    uint32_t code = 0;
    return SendRequest(text, kReqReady, &length, body, &code, nullptr, FALSE);
}

BOOL CGameRequester::SendLeave(int32_t userId, int32_t chair) {
    uint8_t body[kLeaveRequestBytes];
    WriteLeaveRequest(body, userId, chair);
    return PostBody(kReqLeave, body, sizeof body);
}

BOOL CGameRequester::AskLeave(CString* text, int32_t userId, int32_t chair) {
    if (text) text->Empty();
    uint8_t body[kLeaveRequestBytes];
    WriteLeaveRequest(body, userId, chair);
    int length = int(sizeof body);
    uint32_t code = 0;
    ReplyHolder reply;
    if (!SendRequest(text, kReqAskLeave, &length, body, &code, &reply.data, TRUE)) return FALSE;
    // Both answers return TRUE with a text to show. The wait text tells the seconds still to go.
    if (code == kReplyLeaveRefused) {
        if (text) *text = kTextLeaveRefused;
        return TRUE;
    }
    if (code == kReplyLeaveWait) {
        // A reply without the seconds counts as 0 seconds.
        int seconds = (reply.data && length >= 4) ? GetI32(reply.data) : 0;
        if (text) text->Format(kTextLeaveWait, seconds);
        return TRUE;
    }
    // Any other code returns FALSE, with *text as SendRequest left it.
    return FALSE;
}

BOOL CGameRequester::SendChatWithId(uint32_t id, const char* text) {
    uint8_t body[kChatRequestBytes] = {};
    WriteRequestHeader(body);
    // Header at 0 to 15, machine id at 16 to 47, text from 48. The text is cut at 61 bytes, and
    // the zeroed body supplies the NUL inside 128 bytes.
    PutMachineId(body + kRequestHeaderBytes);
    if (text) std::memcpy(body + kChatTextOffset, text, strnlen(text, kChatTextMaxBytes));
    return PostBody(id, body, sizeof body);
}

BOOL CGameRequester::SendChat(const char* text) { return SendChatWithId(kReqChat, text); }

BOOL CGameRequester::SendChatNoEcho(const char* text) { return SendChatWithId(kReqChatNoEcho, text); }

BOOL CGameRequester::CallPlayer(int32_t userId) {
    uint8_t body[kCallPlayerBytes] = {};
    WriteRequestHeader(body);
    PutI32(body + 16, userId);
    // A missing host sends chair -1, the same value the host gives for a user it does not know.
    PutI32(body + 20, host_ ? host_->GetUserChair(userId) : -1);
    return PostBody(kReqCallPlayer, body, sizeof body);
}

BOOL CGameRequester::SendRequest201180(int32_t value) {
    uint8_t body[kRequest201180Bytes] = {};
    WriteRequestHeader(body);
    PutI32(body + 16, value);
    return PostBody(kReqUnnamed201180, body, sizeof body);
}

BOOL CGameRequester::SendKeepAlive() {
    uint8_t body[kKeepAliveBytes] = {};
    // Unlike the other requests, this body holds only my user id, not the full header.
    PutI32(body, host_ ? host_->GetMyUserId() : 0);
    return PostBody(kReqKeepAlive, body, sizeof body);
}
