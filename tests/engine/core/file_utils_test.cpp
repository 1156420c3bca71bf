// String hashes, path and text helpers, array growth and the block pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/string_hash.h"
#include "tests/engine/engine_test_util.h"
#include "tests/engine/resource_test_dir.h"

namespace {

TEST(StringHash, ReferenceValues) {
    struct Case {
        const char* text;
        int rs;
    } cases[] = {
        {".imge", 1397249876}, {".script", 543995969},  {".sound", 522717461},
        {".quad", 1833991565}, {".unkown", 1766688376}, {".pps", 1612805297},
    };
    // Fixed reference values. Any change to HashRS's arithmetic shows up here.
    for (const Case& c : cases) EXPECT_EQ(HashRS(c.text), c.rs) << c.text;
    EXPECT_EQ(HashJS("abc"), 446371745);
    EXPECT_EQ(HashBKDR("abc"), 96354);
    EXPECT_EQ(HashRS(""), 0);
    // JS on an empty string gives back its starting value, the same 1315423911 the next test seeds
    // with.
    EXPECT_EQ(HashJS(""), 1315423911);
    EXPECT_EQ(HashBKDR(""), 0);
}

TEST(StringHash, HighBytesAreSignedForRsAndJsUnsignedForBkdr) {
    const char text[] = "\xC4\xE3z";  // a GBK character, then 'z'
    // The same formulas over the bytes as unsigned values.
    uint32_t rsU = 0, a = 63689, jsU = 1315423911u;
    // Computes the RS and JS formulas with each byte taken as unsigned. The engine's hashes must
    // differ from these.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        rsU = rsU * a + *p;
        a *= 378551u;
        jsU ^= (jsU << 5) + (jsU >> 2) + *p;
    }
    EXPECT_NE(HashRS(text), static_cast<int>(rsU & 0x7FFFFFFF));
    EXPECT_NE(HashJS(text), static_cast<int>(jsU & 0x7FFFFFFF));
    // Signed bytes: -60, -29, 'z'.
    uint32_t rsS = 0;
    a = 63689;
    for (int c : {-60, -29, static_cast<int>('z')}) {
        rsS = rsS * a + static_cast<uint32_t>(c);
        a *= 378551u;
    }
    EXPECT_EQ(HashRS(text), static_cast<int>(rsS & 0x7FFFFFFF));
    // BKDR takes bytes unsigned: (196 * 31 + 227) * 31 + 122 = 6303 * 31 + 122 = 195515.
    EXPECT_EQ(HashBKDR(text), static_cast<int>((0xC4u * 31 + 0xE3u) * 31 + 'z'));
}

TEST(FileUtils, ToLowerGbkKeepsDoubleByteCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ABC.PNG", "abc.png"},
        {"A\xC4"
         "Bz",
         "a\xC4"
         "Bz"},              // 'B' is the second byte of a character
        {"Q\xC4", "q\xC4"},  // lead byte right before the end
        {"", ""},
    };
    for (const Case& c : cases) {
        // ToLowerGbk writes in place, so each literal is copied into a writable buffer. The + 1
        // keeps the terminator.
        std::vector<char> buffer(c.in, c.in + std::strlen(c.in) + 1);
        ToLowerGbk(buffer.data());
        EXPECT_STREQ(buffer.data(), c.out) << c.in;
    }
}

TEST(FileUtils, SplitByComma) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"0,255,0", {"0", "255", "0"}}, {"", {}}, {"a,,b", {"a", "", "b"}}, {"a,", {"a"}},
        {"single", {"single"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts;
        EXPECT_EQ(SplitByComma(c.text, &parts), static_cast<int>(c.parts.size())) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

TEST(FileUtils, QuotedPartAndParseInt) {
    EXPECT_EQ(QuotedPart("font=\"宋体\""), "宋体");
    // A lone quote leaves the text whole, and text with no quotes comes back unchanged. Otherwise
    // the part runs from the first quote to the last, so "x"y" gives x"y.
    EXPECT_EQ(QuotedPart("a\"b"), "a\"b");
    EXPECT_EQ(QuotedPart("\"x\"y\""), "x\"y");
    EXPECT_EQ(QuotedPart("plain"), "plain");
    // ParseInt skips leading spaces and stops at the first non-digit. Text with no number gives 0.
    EXPECT_EQ(ParseInt("  -42x"), -42);
    EXPECT_EQ(ParseInt("abc"), 0);
}

TEST(FileUtils, ExtensionAndTitleSkipSecondBytes) {
    // 0x95 0x5C is one GBK character whose second byte is a backslash.
    const char path[] =
        "C:\\Skins\\a\x95\x5C"
        "b.PNG";
    // The extension comes back lowercased. The 0x5C after 0x95 is the second byte of a character,
    // so it is not taken as a separator.
    EXPECT_EQ(GetPathExtension(path), ".png");
    EXPECT_EQ(GetPathTitle(path),
              "a\x95\x5C"
              "b");
    // The dot lies before the last separator, so there is no extension. Forward slashes also count
    // as separators.
    EXPECT_EQ(GetPathExtension("dir.v2\\noext"), "");
    EXPECT_EQ(GetPathTitle("dir.v2/noext"), "noext");
    EXPECT_EQ(GetPathTitle("骰子1.bmp"), "骰子1");
}

TEST(FileUtils, ProgramPathAndExistence) {
    const std::string dir = GetProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(std::string(ProgramPath("x.ini")), dir + "x.ini");
    // Relies on a file named test_engine.exe being in the program directory.
    EXPECT_TRUE(FileExistsInProgramDir("test_engine.exe"));
    EXPECT_FALSE(FileExistsInProgramDir("no_such_file.dll"));
}

TEST(FileUtils, ReadWholeFileWorksOnACopyOfThePath) {
    ResourceTestDir dir;
    dir.Write("data.bin", std::string("abc\0def", 7));
    std::string slashed = dir.Path() + "data.bin";
    // Turns backslashes into forward slashes. The later check shows ReadWholeFile left the
    // caller's string unchanged.
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const std::string before = slashed;
    size_t length = 0;
    char* bytes = ReadWholeFile(slashed.c_str(), &length);
    ASSERT_NE(bytes, nullptr);
    // The length is 7 and includes the embedded NUL. An extra zero follows at [7], and the caller
    // frees the buffer with delete[].
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::string(bytes, 7), std::string("abc\0def", 7));
    EXPECT_EQ(bytes[7], 0);
    delete[] bytes;
    EXPECT_EQ(slashed, before);

    LogCapture log;
    const std::string missing = dir.Path() + "missing.bin";
    EXPECT_EQ(ReadWholeFile(missing.c_str(), &length), nullptr);
    // A missing file returns nullptr and logs one line built from the full path.
    EXPECT_EQ(log.Count("文件" + missing + " 打开失败!"), 1);
    EXPECT_EQ(ReadWholeFile("", &length), nullptr);
}

TEST(FileUtils, GrowArrayHeapRule) {
    uint32_t capacity = 2;
    int* block = new int[2]{7, 9};
    // A growth of 0 doubles the capacity, from 2 to 4. The old values stay and the new slots are
    // zeroed. The returned pointer must replace the old one.
    block = static_cast<int*>(GrowArrayHeap(block, sizeof(int), &capacity, 0));
    ASSERT_EQ(capacity, 4u);
    EXPECT_EQ(std::vector<int>(block, block + 4), (std::vector<int>{7, 9, 0, 0}));
    // A growth of 3 adds exactly three slots, from 4 to 7.
    block = static_cast<int*>(GrowArrayHeap(block, sizeof(int), &capacity, 3));
    ASSERT_EQ(capacity, 7u);
    EXPECT_EQ(std::vector<int>(block, block + 7), (std::vector<int>{7, 9, 0, 0, 0, 0, 0}));
    FreeArrayHeap(block);
}

TEST(FileUtils, MemPoolBlocks) {
    MemPool pool;
    ASSERT_TRUE(pool.Init(4, 10));
    // Init(4, 10) makes one block of 10 * (4 + 8) = 120 bytes. Its only free entry spans 120 - 8 =
    // 112 bytes.
    EXPECT_EQ(pool.GetBlockSize(), 10 * (4 + 8));
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_EQ(pool.GetAllocated(), 120);
    MemPool::Block* first = pool.GetFirstBlock();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->freeList, nullptr);
    EXPECT_EQ(first->freeList->length, 120 - 8);
    EXPECT_EQ(first->freeList->next, nullptr);
    // A second block of 64 bytes raises the total to 120 + 64 = 184.
    MemPool::Block* second = pool.NewBlock(64);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 2);
    EXPECT_EQ(pool.GetAllocated(), 184);
    pool.FreeBlocks(second);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    // FreeAll leaves no blocks and no first block.
    pool.FreeAll();
    EXPECT_EQ(pool.GetBlockCount(), 0);
    EXPECT_EQ(pool.GetFirstBlock(), nullptr);
}

}  // namespace

namespace {

struct BoxSeen {
    std::string text, caption;
    UINT type = 0;
    // Starts at 1, so reading nullptr afterwards proves the hook wrote the owner.
    HWND owner = reinterpret_cast<HWND>(1);
};
BoxSeen g_box;
// Takes MessageBox's arguments, records them without showing anything, and answers IDOK.
int RecordBox(HWND owner, const char* text, const char* caption, UINT type) {
    g_box.owner = owner;
    g_box.text = text ? text : "";
    g_box.caption = caption ? caption : "";
    g_box.type = type;
    return IDOK;
}

TEST(FileUtils, LastErrorBoxNamesTheOperationAndTheSystemText) {
    SetMessageBoxHook(RecordBox);
    SetLastError(ERROR_FILE_NOT_FOUND);
    ShowLastErrorBox("CreateDIBSection");
    // Removed right after the call, so the hook does not stay set for other tests.
    SetMessageBoxHook(nullptr);
    const std::string prefix = "CreateDIBSection 由于以下错误而失败: ";
    // rfind at position 0 returns 0 only when the text starts with the prefix. The size check then
    // asks for system text after it.
    EXPECT_EQ(g_box.text.rfind(prefix, 0), 0u);
    EXPECT_GT(g_box.text.size(), prefix.size());
    EXPECT_EQ(g_box.caption, "错误");
    EXPECT_EQ(g_box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(g_box.owner, nullptr);
}

}  // namespace
