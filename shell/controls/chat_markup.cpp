/*
 * Turns chat mark-up into the list of insertions the rich-edit control makes. CutChatRuns bounds
 * the text's bytes without splitting a double-byte character, cuts it at each '<', and reads each
 * piece's leading tag through ParseChatTag into a format begun by StartChatFormat. Neighbouring
 * faceless pieces whose formats SameChatFormat finds alike are joined into one run. FindKey and
 * ValueAt find the tag values, and CopyCut copies them into the fixed face and link fields. The
 * byte, run and face bounds are checked while the pieces are read, and each cut is reported in the
 * returned list's flags.
 */
#include "shell/controls/chat_markup.h"

#include <cstdlib>
#include <cstring>

const char kChatDefaultFace[] = "宋体";

namespace {

// The first occurrence of key in the tag, when the character before it is
// '<', ',' or ' '; npos when the key is missing or that occurrence does not count.
size_t FindKey(const std::string& tag, const char* key) {
    size_t at = tag.find(key);
    // The result is the value's start, not the key's: in "<s=200,c=255>" the key "c=" sits at 7
    // after a ',', so 9 comes back. A key at index 0 has no byte before it and never counts.
    if (at == std::string::npos || at == 0) return std::string::npos;
    char before = tag[at - 1];
    return before == '<' || before == ',' || before == ' ' ? at + std::strlen(key) : std::string::npos;
}

// A value that runs to the first ',' after it, or else to the first '>'.
std::string ValueAt(const std::string& tag, size_t from) {
    // For "<s=200,c=255>", reading from 3 stops at the ',' at 6 and gives "200". Reading from 9
    // finds no ',', so the '>' at 12 ends it and gives "255".
    size_t end = tag.find(',', from);
    if (end == std::string::npos) end = tag.find('>', from);
    if (end == std::string::npos) end = tag.size();
    return tag.substr(from, end - from);
}

// Copies at most size - 1 bytes and a NUL, never ending inside a double-byte character.
void CopyCut(char* out, size_t size, const std::string& value) {
    size_t n = 0;
    while (n < value.size() && n + 1 < size) {
        unsigned char c = static_cast<unsigned char>(value[n]);
        // A byte from 0x81 to 0xFE with a byte after it starts a GBK pair, which is moved over as
        // one unit. With size 32 and a pair at 30, 30 + 2 leaves no room for the NUL, so 30 bytes
        // are kept.
        bool lead = c >= 0x81 && c <= 0xFE && n + 1 < value.size();
        if (lead && n + 2 >= size) break;
        n += lead ? 2 : 1;
    }
    if (n > value.size()) n = value.size();
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
}

// The length of text's first at most limit bytes, never ending inside a double-byte character.
size_t CutLength(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t n = 0;
    while (n < limit) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        size_t step = c >= 0x81 && c <= 0xFE ? 2 : 1;
        // With limit 1024 and a lead byte at 1023, its pair would end at 1025, so 1023 comes back
        // and the text stops before that character.
        if (n + step > limit) break;
        n += step;
    }
    return n;
}

}  // namespace

void StartChatFormat(ChatCharFormat* format, const CHARFORMATA& controlDefault) {
    // The memset leaves the link target empty and the sign flag 0 until a tag sets them. The
    // control's default then supplies every CHARFORMATA field the next lines do not override, such
    // as the offset and pitch.
    std::memset(format, 0, sizeof *format);
    format->cf = controlDefault;
    format->cf.cbSize = sizeof(CHARFORMATA);
    format->cf.dwMask = kChatFormatMask;
    format->cf.dwEffects = kChatFormatEffects;
    format->cf.bCharSet = kChatCharSet;
}

int ParseChatTag(const char* tagText, size_t length, const ChatTagOptions& options, ChatCharFormat* format) {
    const std::string tag(tagText, length);
    CHARFORMATA& cf = format->cf;

    LONG height = kChatDefaultHeight;
    size_t at = FindKey(tag, "s=");
    if (at != std::string::npos) height = std::atoi(ValueAt(tag, at).c_str());
    // The ceiling is applied before the lower check. Under the default ceiling "s=5000" becomes
    // 2000, while "s=0", a negative value or a non-numeric one (atoi gives 0) falls back to 180.
    if (height > options.sizeCeiling) height = options.sizeCeiling;
    if (height <= 0) height = kChatDefaultHeight;
    cf.yHeight = height;

    at = FindKey(tag, "c=");
    // A tag without "c=" shows colour 0, black, not the control's default colour.
    cf.crTextColor = at == std::string::npos ? 0 : COLORREF(std::atoi(ValueAt(tag, at).c_str()));

    at = FindKey(tag, "f=");
    // Every tag names a face (without "f=" the default one), so a tag never inherits the control's
    // face.
    CopyCut(cf.szFaceName, kChatFaceNameBytes,
            at == std::string::npos ? std::string(kChatDefaultFace) : ValueAt(tag, at));

    at = FindKey(tag, "l=");
    CopyCut(format->linkTarget, kChatLinkTargetBytes,
            at == std::string::npos ? std::string() : ValueAt(tag, at));

    // Cleared first, so only a 'p' in this tag sets it.
    format->signFlag = 0;
    at = FindKey(tag, "e=");
    if (at != std::string::npos) {
        // The letters are ORed onto kChatFormatEffects, where these effects start off, so "e=bu"
        // gives bold underline. Unknown letters change nothing, and neither does 'l' while links
        // are off.
        for (char letter : ValueAt(tag, at)) {
            switch (letter) {
                case 'u':
                    cf.dwEffects |= CFE_UNDERLINE;
                    break;
                case 'b':
                    cf.dwEffects |= CFE_BOLD;
                    break;
                case 'i':
                    cf.dwEffects |= CFE_ITALIC;
                    break;
                case 'l':
                    if (options.linksEnabled) cf.dwEffects |= CFE_LINK;
                    break;
                case 'p':
                    format->signFlag = 1;
                    break;
                default:
                    break;
            }
        }
    }

    int face = 0;
    at = FindKey(tag, "z=");
    if (at != std::string::npos) {
        // Three characters, but never past the tag.
        std::string digits = tag.substr(at, kChatFaceDigits);
        // For "<z=12>" the three bytes "12>" read as 12, and "<z=1234>" reads "123". A value of 0,
        // a negative one or a non-numeric one gives no face.
        face = std::atoi(digits.c_str());
    }
    return face > 0 ? face : 0;
}

bool SameChatFormat(const ChatCharFormat& a, const ChatCharFormat& b) {
    const CHARFORMATA &x = a.cf, &y = b.cf;
    // Only the fields that a run's appearance and link record depend on are compared. The two
    // names compare up to their first NUL within their field sizes.
    return x.dwMask == y.dwMask && x.dwEffects == y.dwEffects && x.yHeight == y.yHeight &&
           x.yOffset == y.yOffset && x.crTextColor == y.crTextColor && x.bCharSet == y.bCharSet &&
           x.bPitchAndFamily == y.bPitchAndFamily &&
           std::strncmp(x.szFaceName, y.szFaceName, sizeof x.szFaceName) == 0 &&
           std::strncmp(a.linkTarget, b.linkTarget, sizeof a.linkTarget) == 0 && a.signFlag == b.signFlag;
}

ChatRunList CutChatRuns(const char* text, const CHARFORMATA& controlDefault, const ChatTagOptions& options) {
    ChatRunList list;
    // A null text gives no runs and a textBytes of 0.
    if (!text) return list;
    list.textBytes = std::strlen(text);
    const size_t end =
        CutLength(text, list.textBytes, options.linksEnabled ? kChatLinkTextBytes : kChatTextBytes);
    list.bytesCut = end < list.textBytes;
    // The pieces run from one '<' to the next; the first one from the start.
    size_t at = 0, faces = 0;
    while (at < end) {
        // The search starts one byte past the piece's start, so a piece that opens with '<' is not
        // cut at its own '<'. "hi<c=255>red<>x" gives the pieces "hi", "<c=255>red" and "<>x".
        const void* found = std::memchr(text + at + 1, '<', end - at - 1);
        size_t next = found ? size_t(static_cast<const char*>(found) - text) : end;
        const char* piece = text + at;
        size_t length = next - at;
        at = next;
        ChatRun run;
        StartChatFormat(&run.format, controlDefault);
        size_t tag = 0;
        if (piece[0] == '<') {
            const void* close = std::memchr(piece, '>', length);
            // A '<' with no '>' before the next '<' leaves the whole piece as text in the default
            // format.
            if (close) tag = size_t(static_cast<const char*>(close) - piece) + 1;
        }
        if (tag) run.face = ParseChatTag(piece, tag, options, &run.format);
        // Faces are counted in text order, so the 17th and later lose their picture but keep any
        // text after their tag.
        if (run.face > 0 && ++faces > kChatTextFaces) {
            list.facesCut = true;
            run.face = 0;
        }
        // A piece that is only a tag adds nothing. Its format does not carry over, because every
        // later piece starts again from StartChatFormat.
        if (length == tag && run.face == 0) continue;
        ChatRun* last = list.runs.empty() ? nullptr : &list.runs.back();
        // A face run is never joined, since its picture must go in before its text. A faceless run
        // may join a run that had a face, and its text then follows that run's text.
        if (last && run.face == 0 && SameChatFormat(last->format, run.format)) {
            last->text.append(piece + tag, length - tag);
            continue;
        }
        // The bound is checked only for a run that would be new, so joining pieces onto run 32
        // still works. The first piece that needs a 33rd run ends the walk and drops itself and
        // everything after it.
        if (list.runs.size() == kChatTextRuns) {
            list.runsCut = true;
            break;
        }
        run.text.assign(piece + tag, length - tag);
        list.runs.push_back(std::move(run));
    }
    const bool lineEnd = list.textBytes > 0 && text[list.textBytes - 1] == '\n';
    // The test reads the whole text's last byte, so a line break past the cut still counts. "<>"
    // parses to the tag defaults (180 twips, colour 0, the default face, no link, no effects), and
    // the "\r\n" joins the last run when that run already has this format.
    if ((list.bytesCut || list.runsCut) && lineEnd) {
        ChatRun run;
        StartChatFormat(&run.format, controlDefault);
        ParseChatTag("<>", 2, options, &run.format);
        run.text = "\r\n";
        if (!list.runs.empty() && SameChatFormat(list.runs.back().format, run.format))
            list.runs.back().text += run.text;
        else
            list.runs.push_back(std::move(run));
    }
    return list;
}

size_t ChatTagLength(const std::string& piece) {
    // Follows the same rule as CutChatRuns: "<b" gives 0, and "<c=1>x" gives 5.
    if (piece.empty() || piece[0] != '<') return 0;
    size_t close = piece.find('>');
    return close == std::string::npos ? 0 : close + 1;
}

CString EscapeChatText(const char* text, const char* resumeTag, bool keepFaces) {
    return CString(EscapeChatMarkup(text, resumeTag, keepFaces).c_str());
}

CString ChatColourTag(int colour) {
    CString tag;
    // Colour 255 gives "<c=255>", which is red in the 0x00BBGGRR layout.
    tag.Format("<c=%d>", colour);
    return tag;
}
