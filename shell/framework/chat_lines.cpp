/*
 * Builds each line of the chat pane as a chat mark-up CString. Names and other outside text go
 * through Name, which escapes them with EscapeChatText and a tag to resume after them. A player's
 * speech goes through SpokenMarkup, which only drops control bytes. The line builders format
 * colour tags from ChatColourTag, the escaped names and the speech into fixed templates, and most
 * of them end the line with "\r\n".
 */
#include "shell/framework/chat_lines.h"

#include <cstring>

#include "shell/controls/chat_markup.h"

namespace ChatLines {

namespace {
CString Colour(int colour) { return ChatColourTag(colour); }
bool IsControl(char c) {
    // The unsigned cast makes bytes 0x80 to 0xFF count as 128 to 255, so they are kept. As signed
    // chars they would be negative and pass the < 0x20 test.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}
}  // namespace

CString Name(const char* name, const char* resumeTag) {
    // A null name is escaped as an empty string. resumeTag is handed to EscapeChatText as the
    // format to return to after the name.
    return EscapeChatText(name ? name : "", resumeTag, false);
}

CString SpokenMarkup(const char* text) {
    CString out;
    // Filters byte by byte and keeps tags as they are. For example, "hi\r\nyou" becomes "hiyou". A
    // null text gives an empty string.
    for (const char* p = text ? text : ""; *p; ++p)
        if (!IsControl(*p)) out += *p;
    return out;
}

CString PlayerChat(const char* name, const char* text) {
    CString colour = Colour(kChatSpeechColour), line;
    // The colour tag sits between the escaped name and the speech, so only the speech takes the
    // speech colour.
    line.Format(" %s说：%s%s\r\n", Name(name).GetString(), colour.GetString(),
                SpokenMarkup(text).GetString());
    return line;
}

CString OwnChat(const char* text) {
    CString colour = Colour(kChatSpeechColour), line;
    line.Format(" 我说：%s%s<>\r\n", colour.GetString(), SpokenMarkup(text).GetString());
    return line;
}

CString FaceText(int face) {
    CString text;
    // The face tag is preceded by "<>", so it starts from the plain format.
    text.Format("<><z=%d>", face);
    return text;
}

CString OwnFace(int face) {
    CString line;
    line.Format(" 我说：%s\r\n", FaceText(face).GetString());
    return line;
}

CString SystemSpeech(const char* name, const char* text) {
    // The server's text ends its own line: a line break among the control
    // characters at its end stays, as "\r\n".
    bool ended = false;
    if (text)
        for (const char* p = text + std::strlen(text); p != text && IsControl(p[-1]); --p)
            ended = ended || p[-1] == '\r' || p[-1] == '\n';
    CString line;
    line.Format(" %s说：%s%s", Name(name).GetString(), SpokenMarkup(text).GetString(), ended ? "\r\n" : "");
    return line;
}

CString Call(const char* caller, const char* called) {
    CString colour = Colour(kChatCallColour), line;
    line.Format(" %s呼叫 %s%s\r\n", Name(caller).GetString(), colour.GetString(),
                Name(called, colour).GetString());
    return line;
}

namespace {
CString Coloured(int colourValue, const char* format, const char* name) {
    CString colour = Colour(colourValue), line;
    // format must take the colour tag first and the escaped name second. The name resumes that
    // colour.
    line.Format(format, colour.GetString(), Name(name, colour).GetString());
    return line;
}
CString ColouredTable(int colourValue, const char* format, const char* name, int table) {
    CString colour = Colour(colourValue), line;
    // table is 0-based, so table 0 prints as table 1 in the line.
    line.Format(format, colour.GetString(), Name(name, colour).GetString(), table + 1);
    return line;
}
}  // namespace

CString LookerJoined(const char* name) { return Coloured(kChatLookerColour, " %s%s进入旁观 \r\n", name); }
CString LookerLeft(const char* name) { return Coloured(kChatLookerColour, " %s%s退出旁观 \r\n", name); }
CString PlayerSeated(const char* name, int table) {
    return ColouredTable(kChatSeatColour, " %s%s进入第%d桌 \r\n", name, table);
}
CString PlayerLeft(const char* name, int table) {
    return ColouredTable(kChatSeatColour, " %s%s离开第%d桌 \r\n", name, table);
}

CString RandomTable(int table) {
    CString line;
    line.Format(" <c=255>您已经被随机分配到第%d桌\r\n", table + 1);
    return line;
}

CString PlayerStarted(const char* displayName) {
    CString colour = Colour(kChatReadyColour), line;
    line.Format("%s %s 已经开始\r\n", colour.GetString(), Name(displayName, colour).GetString());
    return line;
}

CString LookCardAnswer(const char* answerer, bool allowed, const char* asker) {
    CString colour = Colour(kChatLookerColour), line;
    line.Format(" %s%s%s%s看牌 \r\n", colour.GetString(), Name(answerer, colour).GetString(),
                allowed ? "允许" : "禁止", Name(asker, colour).GetString());
    return line;
}

CString LookCardAsk(const char* displayName) {
    return Coloured(kChatLookerColour, " %s请求%s给我看牌\r\n", displayName);
}

CString QuitRequest(const char* name) { return Coloured(kChatLookerColour, " %s%s请求退出 \r\n", name); }

CString QuitAnswer(const char* answerer, bool agreed, const char* asker) {
    CString colour = Colour(kChatLookerColour), line;
    line.Format(" %s%s%s%s的退出请求 \r\n", colour.GetString(), Name(answerer, colour).GetString(),
                agreed ? "答应" : "拒绝", Name(asker, colour).GetString());
    return line;
}

CString Welcome(const char* gameName, const char* roomName, int table) {
    CString nameTag, line;
    // The game name resumes nameTag after any escape. The "<>" after the line break returns the
    // room line to the plain format.
    nameTag.Format("<s=180,c=%d,e=b>", kChatGameNameColour);
    line.Format(" 欢迎来到%s%s\r\n<> 您的位置：%s 第%d桌\r\n", nameTag.GetString(),
                Name(gameName, nameTag).GetString(), Name(roomName).GetString(), table + 1);
    return line;
}

}  // namespace ChatLines
