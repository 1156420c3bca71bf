// Text from outside the program (a player's name or chat text, as the server
// sends it) made safe for the chat mark-up, which every layer that writes a
// chat line shares. In the mark-up a text is cut into pieces at every '<'; a
// piece that begins with '<' and holds a '>' starts with a tag.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int kChatFaceDigits = 3;  // "z=" reads three characters

// A text cut into its pieces: the first is all before the first '<' (it may
// be empty); each further one runs from a '<' to the next '<' or the end.
std::vector<std::string> SplitChatPieces(const char* text);

// Escapes outside text before it enters mark-up, so that it cannot begin a
// tag or a link: every '<' of it is shown as text. The text after such a '<'
// goes on in the format of resumeTag (the tag in force where the text is
// put, "<>" for the plain format). The two tags the client itself sends in
// chat texts, a face "<z=n>" and the empty tag "<>", are kept when keepFaces
// is set; they carry nothing but a face number.
std::string EscapeChatMarkup(const char* text, const char* resumeTag, bool keepFaces = false);
