// The chat mark-up: the format of every chat and notice line.
// A text is cut into pieces at every '<'; a piece that begins with '<' and
// holds a '>' starts with a tag, which sets the format of the text after it:
// "s=" height in twips, "c=" colour (decimal 0x00BBGGRR), "f=" face name,
// "l=" link target, "e=" effects (u, b, i, l, p) and "z=" a face picture.
// Everything here is pure text work; the rich-edit control applies it.
#pragma once
#include <windows.h>
#include <richedit.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/chat_escape.h"
#include "platform/classlib/cstring.h"

// The character-format mask and effects every piece starts from: size,
// colour, face, character set, bold, italic, underline and link; with bold,
// italic, underline, link and automatic colour off.
constexpr DWORD kChatFormatMask = 0xE8000027;
constexpr DWORD kChatFormatEffects = 0xBFFFFFD8;
constexpr BYTE kChatCharSet = 134;            // GB2312
constexpr LONG kChatDefaultHeight = 180;      // twips (9 points)
constexpr LONG kChatDefaultCeiling = 2000;    // the control's size ceiling at construction
constexpr size_t kChatFaceNameBytes = 32;     // at most 31 bytes of "f="
constexpr size_t kChatLinkTargetBytes = 256;  // at most 255 bytes of "l="
extern const char kChatDefaultFace[];         // "宋体"

// The format of one appended piece (320 bytes: the rich-edit control's
// 60-byte CHARFORMATA, the link target and the sign flag).
struct ChatCharFormat {
    CHARFORMATA cf;
    char linkTarget[kChatLinkTargetBytes];
    int32_t signFlag;
};
static_assert(sizeof(CHARFORMATA) == 60, "CHARFORMATA layout");
static_assert(sizeof(ChatCharFormat) == 320, "ChatCharFormat layout");

// What ParseTag may do beyond the text of the tag.
struct ChatTagOptions {
    LONG sizeCeiling = kChatDefaultCeiling;  // larger heights become the ceiling
    bool linksEnabled = false;               // the effect letter 'l' counts only while on
};

// What one appended text (a chat line, a notice) may cost the control. A
// received line may hold up to a whole message's bytes, every piece of it
// costs an insertion and a format change, each dearer the more the history
// holds, and a paragraph takes the longer to lay out per byte the longer it
// is (4096 bytes of words take over ten times what 1024 bytes take): the
// bytes, the insertions and the faces of one text are bounded.
// A text carries at most kChatTextBytes bytes: a player's client sends at
// most 61, the longest line the client writes itself (a round's result) a
// few hundred.
constexpr size_t kChatTextBytes = 1024;
// A text appended with links (the platform's notice, the screenshot line: no
// player writes them) carries at most kChatLinkTextBytes: a notice of a few
// paragraphs; with the history's bound (chat_rich_edit.h) this keeps the
// control below its default text limit of 32767 characters.
constexpr size_t kChatLinkTextBytes = 4096;
// A text makes at most kChatTextRuns insertions (neighbouring pieces of one
// format are one insertion; a face starts one): every line the client writes
// makes fewer than 20, the 61 bytes a player's client sends at most 13.
constexpr size_t kChatTextRuns = 32;
// A text shows at most kChatTextFaces faces: each is a picture file read and
// an OLE object made (milliseconds); a player's 61 bytes hold at most 12.
constexpr size_t kChatTextFaces = 16;

// One insertion: the face picture (0: none), then the text in the format.
struct ChatRun {
    int face = 0;
    std::string text;
    ChatCharFormat format;
};

// A text as the insertions it makes.
struct ChatRunList {
    std::vector<ChatRun> runs;
    size_t textBytes = 0;   // the whole text's length
    bool bytesCut = false;  // its bytes past kChatTextBytes (kChatLinkTextBytes) were left out
    bool runsCut = false;   // its pieces past kChatTextRuns insertions were left out
    bool facesCut = false;  // its faces past kChatTextFaces were left out (their text stays)
};

// Starts a piece's format from the control's default character format:
// mask kChatFormatMask, effects kChatFormatEffects, character set 134.
void StartChatFormat(ChatCharFormat* format, const CHARFORMATA& controlDefault);

// Reads a tag (from its '<' up to and including its first '>') into the
// format. Every tag sets height, colour, face, link target and sign flag
// (to their defaults when missing). Returns the face picture the tag asks
// for (its "z=" value), or 0 for none. A height of 0 or below is shown at
// the default 180 twips.
int ParseChatTag(const char* tag, size_t length, const ChatTagOptions& options, ChatCharFormat* format);
inline int ParseChatTag(const std::string& tag, const ChatTagOptions& options, ChatCharFormat* format) {
    return ParseChatTag(tag.data(), tag.size(), options, format);
}

// Whether two formats show alike and make the same link record.
bool SameChatFormat(const ChatCharFormat& a, const ChatCharFormat& b);

// Cuts a text into its pieces (SplitChatPieces) and reads each piece's tag,
// as the control appends them: pieces without text or face add nothing; a
// piece without a face that has the format of the run before it joins that
// run. Within the bounds above (kChatLinkTextBytes while links are on): a
// text that is cut and ended with a line break still ends with one, in the
// plain format.
ChatRunList CutChatRuns(const char* text, const CHARFORMATA& controlDefault, const ChatTagOptions& options);

// A piece's tag, when it begins with '<' and holds a '>': the tag's length
// (up to and including the first '>'); 0 when the whole piece is text.
size_t ChatTagLength(const std::string& piece);

// EscapeChatMarkup as a CString.
CString EscapeChatText(const char* text, const char* resumeTag, bool keepFaces = false);
// The tag that gives the colour (decimal) in the mark-up: "<c=%d>".
CString ChatColourTag(int colour);
