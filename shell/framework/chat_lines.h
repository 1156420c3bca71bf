// The chat pane's lines and the dispatcher's, as chat mark-up. Every name
// and every other text from outside the program is escaped (EscapeChatText):
// it can neither begin a tag nor a link. What a player says is put in as the
// mark-up it is (links are live only in texts appended with links), on one
// line: its line breaks and other control characters are left out.
#pragma once
#include "platform/classlib/classlib.h"

// Colours of the lines (decimal in the mark-up).
constexpr int kChatSpeechColour = 8421440;     // 0x808040: spoken text
constexpr int kChatLookerColour = 2906200;     // 0x2C5858: looker-on and look-card lines
constexpr int kChatSeatColour = 255;           // seat and random-table lines
constexpr int kChatCallColour = 32768;         // 0x008000: the called player's name
constexpr int kChatReadyColour = 8421504;      // 0x808080: a player's start
constexpr int kChatGameNameColour = 10715996;  // 0xA3835C: the welcome line's game name

namespace ChatLines {

// A name in the format of the tag in force where it is put ("<>" for the plain format).
CString Name(const char* name, const char* resumeTag = "<>");
// A player's chat text as mark-up, without control characters.
CString SpokenMarkup(const char* text);

CString PlayerChat(const char* name, const char* text);  // " %s说：<c=8421440>%s\r\n"
CString OwnChat(const char* text);                       // " 我说：<c=8421440>%s<>\r\n"
CString OwnFace(int face);                               // " 我说：<><z=%d>\r\n"
CString FaceText(int face);                              // "<><z=%d>"
// " %s说：%s" (name "我" for my own): the speech as PlayerChat's, ending its
// line only where the server's text did.
CString SystemSpeech(const char* name, const char* text);
CString Call(const char* caller, const char* called);  // " %s呼叫 <c=32768>%s\r\n"
CString LookerJoined(const char* name);                // " <c=2906200>%s进入旁观 \r\n"
CString LookerLeft(const char* name);                  // " <c=2906200>%s退出旁观 \r\n"
CString PlayerSeated(const char* name, int table);     // table is 0-based
CString PlayerLeft(const char* name, int table);
CString RandomTable(int table);
CString PlayerStarted(const char* displayName);  // "<c=8421504> %s 已经开始\r\n"
CString LookCardAnswer(const char* answerer, bool allowed, const char* asker);
CString LookCardAsk(const char* displayName);  // " <c=2906200>请求%s给我看牌\r\n"
CString QuitRequest(const char* name);         // " <c=2906200>%s请求退出 \r\n"
CString QuitAnswer(const char* answerer, bool agreed, const char* asker);
CString Welcome(const char* gameName, const char* roomName, int table);

}  // namespace ChatLines
