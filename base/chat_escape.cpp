#include "base/chat_escape.h"

#include <cstdlib>
#include <cstring>

namespace {

// A face tag the client itself sends: "<z=" with one to three digits and '>'.
// Its length, and the face number; 0 when the run does not begin with one.
size_t FaceTagLength(const char* run, int* face)
{
    if (std::strncmp(run, "<z=", 3) != 0) return 0;
    size_t n = 3;
    while (run[n] >= '0' && run[n] <= '9' && n < 3 + kChatFaceDigits) ++n;
    if (n == 3 || run[n] != '>') return 0;
    *face = std::atoi(run + 3);
    return *face > 0 ? n + 1 : 0;
}

}  // namespace

std::vector<std::string> SplitChatPieces(const char* text)
{
    std::vector<std::string> pieces;
    if (!text) return pieces;
    const char* p = text;
    const char* first = std::strchr(p, '<');
    pieces.emplace_back(p, first ? size_t(first - p) : std::strlen(p));
    while (first) {
        const char* next = std::strchr(first + 1, '<');
        pieces.emplace_back(first, next ? size_t(next - first) : std::strlen(first));
        first = next;
    }
    return pieces;
}

std::string EscapeChatMarkup(const char* text, const char* resumeTag, bool keepFaces)
{
    std::string out;
    if (!text) return out;
    const std::string resume =
        resumeTag && resumeTag[0] == '<' && std::strchr(resumeTag, '>') ? resumeTag : "<>";
    std::vector<std::string> runs = SplitChatPieces(text);
    out += runs[0];
    for (size_t i = 1; i < runs.size(); ++i) {
        const std::string& run = runs[i];
        int face = 0;
        if (keepFaces && run.compare(0, 2, "<>") == 0) {
            // The client's own reset before a face: the format in force instead.
            out += resume;
            out += run.c_str() + 2;
            continue;
        }
        size_t faceTag = keepFaces ? FaceTagLength(run.c_str(), &face) : 0;
        if (faceTag) {
            // The face number alone, with the format in force for the text after it.
            out += resume.substr(0, resume.size() - 1);
            out += ",z=" + std::to_string(face) + ">";
            out += run.c_str() + faceTag;
            continue;
        }
        // A '<' and what follows it up to its '>' form a piece without '>',
        // which is shown as text; the format in force then goes on.
        size_t close = run.find('>');
        out += run.substr(0, close);
        out += resume;
        if (close != std::string::npos) out += run.c_str() + close;
    }
    return out;
}
