// Registration, ids, lookups, loading on demand, memory blocks, unique ids
// and the fatal path of the resource manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string_hash.h"
#include "tests/engine/media/resource_test_env.h"
#include "tests/fixtures/imaging/image_fixtures.h"
#include "tests/fixtures/pps/pps_writer.h"

namespace {

using fixtures::ColourPicture;

// Builds a BMP of one uniform colour. Tests change only the width to tell one load from the next.
fixtures::Bytes Bmp24(int width, int height) {
    ColourPicture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(static_cast<size_t>(width) * height, fixtures::RgbaColor{10, 20, 30, 255});
    fixtures::BmpOptions o;
    o.bits = 24;
    return fixtures::WriteBmp(pic, o);
}

// Two names whose keys (name + ".sound") have the same HashRS.
const char kCollideA[] = "n24351";
// The collision test first asserts that these two keys collide, so a change to HashRS fails there
// rather than as a wrong id.
const char kCollideB[] = "n129522";

using ResourceRegistry = ResourceTest;

// Adding the same file under the same name returns the same id, which is HashRS of the name plus
// the type suffix. It keeps one record and replaces the loaded picture, width 2 then 3.
// GetImageByName and FindImageId take the name without the suffix.
TEST_F(ResourceRegistry, SameFileTwiceKeepsTheIdAndReplacesThePicture) {
    dir_.Write("dice.bmp", Bmp24(2, 1));
    const int first = rm_->AddResource("dice.bmp", "骰子1", ".imge", 1, 1);
    ASSERT_NE(first, 0);
    EXPECT_EQ(first, HashRS("骰子1.imge"));
    ASSERT_NE(rm_->GetImageData(first), nullptr);
    EXPECT_EQ(rm_->GetImageData(first)->width, 2);

    dir_.Write("dice.bmp", Bmp24(3, 1));
    const int second = rm_->AddResource("dice.bmp", "骰子1", ".imge", 1, 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(rm_->GetResourceCount(), 1);
    ASSERT_NE(rm_->GetImageData(first), nullptr);
    EXPECT_EQ(rm_->GetImageData(first)->width, 3);
    EXPECT_EQ(rm_->GetImageByName("骰子1"), rm_->GetImageData(first));
    EXPECT_EQ(rm_->FindImageId("骰子1"), first);
}

// The first key keeps its HashRS id. The second key, whose HashRS is taken, gets HashJS of its key
// instead. Both stay findable by full key, and HasId given the second key's BKDR and RS hashes
// resolves to that id.
TEST_F(ResourceRegistry, CollidingRsHashTakesTheSecondRotation) {
    const std::string keyA = std::string(kCollideA) + ".sound";
    const std::string keyB = std::string(kCollideB) + ".sound";
    ASSERT_EQ(HashRS(keyA.c_str()), HashRS(keyB.c_str()));
    const int a = rm_->AddResource("a.wav", kCollideA, ".sound", 0, 1);
    const int b = rm_->AddResource("b.wav", kCollideB, ".sound", 0, 1);
    EXPECT_EQ(a, HashRS(keyA.c_str()));
    EXPECT_EQ(b, HashJS(keyB.c_str()));
    EXPECT_EQ(rm_->FindIdByName(keyA.c_str()), a);
    EXPECT_EQ(rm_->FindIdByName(keyB.c_str()), b);
    EXPECT_EQ(rm_->HasId(b, HashBKDR(keyB.c_str()), HashRS(keyB.c_str())), b);

    // Registering the second key again finds its record: no duplicate.
    const int again = rm_->AddResource("c.wav", kCollideB, ".sound", 0, 1);
    EXPECT_EQ(again, b);
    EXPECT_EQ(rm_->GetResourceCount(), 2);
    ASSERT_NE(rm_->FindByName(keyB.c_str()), nullptr);
    // The repeat registration moved the record to c.wav, stored joined to the root directory and
    // lowercased.
    EXPECT_EQ(rm_->FindByName(keyB.c_str())->path, Lower(dir_.Path() + "c.wav"));
}

// InsertRecord tries its three ids in order and uses the first one free: p1 gets 10, p2 gets 21,
// and p3 gets 20 because 10 is taken. For p4, 10, 21 and 20 are all taken, so it returns 0, logs
// one line starting with the conflict message that names the path and all three ids, and records
// one nonzero exit.
TEST_F(ResourceRegistry, AllThreeIdsTakenIsFatal) {
    ASSERT_EQ(rm_->InsertRecord(10, 20, 30, "p1", 0, 0, 0, 0, 0), 10);
    ASSERT_EQ(rm_->InsertRecord(10, 21, 31, "p2", 0, 0, 0, 0, 0), 21);
    ASSERT_EQ(rm_->InsertRecord(10, 20, 40, "p3", 0, 0, 0, 0, 0), 20);
    EXPECT_EQ(rm_->InsertRecord(10, 21, 20, "p4", 0, 0, 0, 0, 0), 0);
    ASSERT_FALSE(LogCapture::Lines().empty());
    EXPECT_EQ(LogCapture::Lines()[0].rfind("资源名哈希冲突", 0), 0u);
    EXPECT_NE(LogCapture::Lines()[0].find("p4"), std::string::npos);
    EXPECT_NE(LogCapture::Lines()[0].find("resID:10"), std::string::npos);
    EXPECT_NE(LogCapture::Lines()[0].find("key1:21"), std::string::npos);
    EXPECT_NE(LogCapture::Lines()[0].find("key2:20"), std::string::npos);
    ASSERT_EQ(FatalRecord::Exits().size(), 1u);
    EXPECT_NE(FatalRecord::Exits()[0], 0u);
}

// Relative paths are joined to the root and lowercased for storage, while names keep their case,
// so "Ab" and "ab" get separate ids. extHash holds HashRS of the lowercased extension.
TEST_F(ResourceRegistry, RelativePathIsLowerCasedNameKeepsItsCase) {
    const int upper = rm_->AddResource("Pics\\Ab.WAV", "Ab", ".sound", 0, 1);
    const int lower = rm_->AddResource("Pics\\Ab.WAV", "ab", ".sound", 0, 1);
    // Without a name, the file title "Case" is used with its case kept. The drive-letter path is
    // stored exactly as given, not joined or lowercased.
    const int absolute = rm_->AddResource("D:\\Keep\\Case.WAV", nullptr, ".sound", 0, 0);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(rm_->FindIdByName("Ab.sound"), upper);
    EXPECT_EQ(rm_->FindIdByName("ab.sound"), lower);
    ResourceRecord* record = rm_->FindByName("Ab.sound");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->path, Lower(dir_.Path() + "Pics\\Ab.WAV"));
    EXPECT_EQ(record->extHash, HashRS(".wav"));
    EXPECT_EQ(record->typeHash, kTypeIdSound);
    // No name: the file title, case kept; an absolute path is kept as given.
    EXPECT_EQ(rm_->FindIdByName("Case.sound"), absolute);
    EXPECT_EQ(rm_->FindById(absolute)->path, "D:\\Keep\\Case.WAV");
}

// Unknown ids and names return null or 0 without logging and without a fatal box.
TEST_F(ResourceRegistry, UnknownIdGivesNullQuietly) {
    EXPECT_EQ(rm_->FindById(12345), nullptr);
    EXPECT_EQ(rm_->GetImageData(12345), nullptr);
    EXPECT_EQ(rm_->FindByName("nothing.imge"), nullptr);
    EXPECT_EQ(rm_->FindIdByName("nothing.imge"), 0);
    EXPECT_TRUE(LogCapture::Lines().empty());
    EXPECT_TRUE(FatalRecord::Boxes().empty());
}

// UnloadById drops the loaded picture but keeps the record, so the next GetImageData reads the
// file again, now 5 wide, and sets the image's resource_id.
TEST_F(ResourceRegistry, UnloadThenLookupLoadsTheFileAgain) {
    dir_.Write("desk.bmp", Bmp24(4, 2));
    const int id = rm_->AddResource("desk.bmp", "桌面", ".imge", 1, 1);
    ASSERT_NE(id, 0);
    ASSERT_EQ(rm_->GetImageData(id)->width, 4);
    rm_->UnloadById(id);
    EXPECT_EQ(rm_->GetResourceCount(), 1);
    dir_.Write("desk.bmp", Bmp24(5, 2));
    EngineImage* image = rm_->GetImageData(id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->resource_id, static_cast<uint32_t>(id));
}

// A ".sound" resource whose file is missing returns null and logs one line on every lookup, by id
// or by name, without exiting. Once the file exists, the next lookup loads its 8 bytes and records
// the size.
TEST_F(ResourceRegistry, RawResourceWithMissingFileRetriesAndLogsEachTime) {
    const int id = rm_->AddResource("gone.wav", "gone", ".sound", 0, 1);
    ASSERT_NE(id, 0);
    const std::string line = "文件" + Lower(dir_.Path() + "gone.wav") + " 打开失败!";
    EXPECT_EQ(rm_->GetDataById(id), nullptr);
    EXPECT_EQ(log_.Count(line), 1);
    EXPECT_EQ(rm_->GetDataByName("gone.sound"), nullptr);
    EXPECT_EQ(log_.Count(line), 2);
    EXPECT_TRUE(FatalRecord::Exits().empty());

    dir_.Write("gone.wav", std::string("RIFF1234"));
    const char* bytes = static_cast<const char*>(rm_->GetDataById(id));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes), "RIFF1234");
    EXPECT_EQ(rm_->FindById(id)->size, 8);
}

// NewUniqueId counts up from kFirstUniqueId. ReleaseAll drops one reference and empties the
// manager only when the count reaches 0, which also restarts the counter: 2 references, release,
// then release again.
TEST_F(ResourceRegistry, UniqueIdsStartAgainAfterReleaseAll) {
    EXPECT_EQ(rm_->NewUniqueId(), kFirstUniqueId);
    EXPECT_EQ(rm_->NewUniqueId(), kFirstUniqueId + 1);
    rm_->AddRef();
    rm_->AddRef();
    rm_->ReleaseAll();  // one of two references: nothing emptied
    EXPECT_EQ(rm_->NewUniqueId(), kFirstUniqueId + 2);
    rm_->ReleaseAll();
    EXPECT_EQ(rm_->GetRefCount(), 0);
    EXPECT_EQ(rm_->NewUniqueId(), kFirstUniqueId);
}

// With no reference taken, ReleaseAll empties the records, the palette the .quad file registered
// and the 32-byte memory block, but keeps the root directory.
TEST_F(ResourceRegistry, ReleaseAllEmptiesRecordsPalettesAndBlocks) {
    dir_.Write("p.quad", fixtures::WriteQuad("desk", {1, 2, 3}, 1));
    rm_->AddResource("p.quad", nullptr, ".quad", 1, 1);
    rm_->AddResource("x.wav", nullptr, ".sound", 0, 1);
    rm_->NewMemRes(32, nullptr);
    EXPECT_EQ(rm_->GetResourceCount(), 2);
    EXPECT_EQ(rm_->GetPaletteCount(), 1);
    EXPECT_EQ(rm_->GetMemResTotal(), 32);
    rm_->ReleaseAll();
    EXPECT_EQ(rm_->GetResourceCount(), 0);
    EXPECT_EQ(rm_->GetPaletteCount(), 0);
    EXPECT_EQ(rm_->GetMemResTotal(), 0);
    EXPECT_EQ(std::string(rm_->GetRootDir()), dir_.Path());
}

int g_released = 0;
// The callback both counts the release and frees the block with delete[].
void CountRelease(void* block) {
    ++g_released;
    delete[] static_cast<uint8_t*>(block);
}

// FreeMemRes returns the block's size, runs its callback and lowers the total: 24 - 16 = 8.
// FreeAllMemRes runs the remaining callback, that of the 4-byte block (b has none), and zeroes the
// total. A null block frees nothing and returns 0.
TEST_F(ResourceRegistry, MemoryBlocksAreTrackedAndReleased) {
    g_released = 0;
    void* a = rm_->NewMemRes(16, CountRelease);
    void* b = rm_->NewMemRes(8, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rm_->GetMemResTotal(), 24);
    EXPECT_EQ(rm_->FreeMemRes(a), 16);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(rm_->GetMemResTotal(), 8);
    rm_->NewMemRes(4, CountRelease);
    rm_->FreeAllMemRes();
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(rm_->GetMemResTotal(), 0);
    EXPECT_EQ(rm_->FreeMemRes(nullptr), 0);
}

// Registering a missing picture returns 0 and takes the fatal path: three log lines built from the
// lowercased path, one box naming it, one exit with kFatalResourceExitCode, and an empty manager.
TEST_F(ResourceRegistry, MissingPictureShowsTheFatalBoxAndExitsNonZero) {
    const std::string path = Lower(dir_.Path() + "nothere.png");
    EXPECT_EQ(rm_->AddResource("nothere.png", "缺", ".imge", 1, 1), 0);
    ASSERT_EQ(FatalRecord::Boxes().size(), 1u);
    EXPECT_EQ(FatalRecord::Boxes()[0], "资源:" + path + "未能正确的载入,请重新下载游戏!");
    ASSERT_EQ(FatalRecord::Exits().size(), 1u);
    EXPECT_EQ(FatalRecord::Exits()[0], kFatalResourceExitCode);
    EXPECT_NE(kFatalResourceExitCode, 0u);
    EXPECT_EQ(log_.Count("文件" + path + " 打开失败!"), 1);
    EXPECT_EQ(log_.Count("图片" + path + "加载失败!"), 1);
    EXPECT_EQ(log_.Count("资源载入错误:" + path + "未找到"), 1);
    EXPECT_EQ(rm_->GetResourceCount(), 0);
}

// The entry point a caller outside the manager uses when the game's own
// folders are missing: the box with the text, the manager emptied, the end.
TEST_F(ResourceRegistry, FatalMissingCalledFromOutsideShowsTheTextAndEnds) {
    // The reference from AddRef shows that FatalMissing empties the manager down to a reference
    // count of 0. It also shows the box and logs the given path unchanged, then exits with the
    // fatal code.
    dir_.Write("held.wav", std::string("RIFF"));
    ASSERT_NE(rm_->AddResource("held.wav", nullptr, ".sound", 1, 1), 0);
    rm_->AddRef();  // the engine's reference
    rm_->FatalMissing("skins\\Common");
    ASSERT_EQ(FatalRecord::Boxes().size(), 1u);
    EXPECT_EQ(FatalRecord::Boxes()[0], "资源:skins\\Common未能正确的载入,请重新下载游戏!");
    EXPECT_EQ(log_.Count("资源载入错误:skins\\Common未找到"), 1);
    ASSERT_EQ(FatalRecord::Exits().size(), 1u);
    EXPECT_EQ(FatalRecord::Exits()[0], kFatalResourceExitCode);
    EXPECT_EQ(rm_->GetResourceCount(), 0);
    EXPECT_EQ(rm_->GetRefCount(), 0);
}

// Registration succeeds here although the file is absent, and no exit happens; the fatal exit
// comes only when the first lookup tries to load the file.
TEST_F(ResourceRegistry, LoadOnDemandFailureIsFatal) {
    const int id = rm_->AddResource("later.bmp", "later", ".imge", 0, 1);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(FatalRecord::Exits().empty());
    EXPECT_EQ(rm_->GetImageByName("later"), nullptr);
    ASSERT_EQ(FatalRecord::Exits().size(), 1u);
    EXPECT_EQ(FatalRecord::Exits()[0], kFatalResourceExitCode);
}

// A .jpeg file is refused at registration with one fatal exit. .mng, .pcx and .wmf files register
// and load as empty 0 x 0 images with no pixels, and no second exit follows.
TEST_F(ResourceRegistry, ExtensionsOutsideTheListAreRefusedSomeLoadEmpty) {
    dir_.Write("photo.jpeg", std::string("not a picture"));
    EXPECT_EQ(rm_->AddResource("photo.jpeg", nullptr, ".imge", 1, 1), 0);
    EXPECT_EQ(FatalRecord::Exits().size(), 1u);
    for (const char* name : {"anim.mng", "old.pcx", "clip.wmf"}) {
        dir_.Write(name, std::string("whatever"));
        const int id = rm_->AddResource(name, nullptr, ".imge", 1, 1);
        ASSERT_NE(id, 0) << name;
        EngineImage* image = rm_->GetImageData(id);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->width, 0) << name;
        EXPECT_EQ(image->height, 0) << name;
        EXPECT_EQ(image->pixels, nullptr) << name;
    }
    EXPECT_EQ(FatalRecord::Exits().size(), 1u);
}

// The PPS file names the palette "desk", which the .quad file registered first. The loaded image's
// palette pointer equals that palette's entries, so the entries are shared, not copied.
TEST_F(ResourceRegistry, PpsWithGlobalPaletteSharesItsEntries) {
    dir_.Write("desk.quad", fixtures::WriteQuad("desk", {1, 2, 3, 4, 5, 6}, 2));
    ASSERT_NE(rm_->AddResource("desk.quad", nullptr, ".quad", 1, 1), 0);
    fixtures::PpsSpec spec;
    spec.codec = 1;
    spec.flags = 0x2;
    spec.width = 2;
    spec.height = 1;
    spec.palette.assign(2 * 3, 0);  // entry count 2
    spec.palette_name = "desk";
    fixtures::PpsFrameSpec frame;
    frame.flags = 0x1;
    frame.pixels = {0, 1};
    spec.frames.push_back(frame);
    dir_.Write("tile.pps", fixtures::WritePps(spec));
    const int id = rm_->AddResource("tile.pps", nullptr, ".imge", 1, 1);
    ASSERT_NE(id, 0);
    EngineImage* image = rm_->GetImageData(id);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(rm_->FindPalette("desk"), nullptr);
    EXPECT_EQ(image->palette, rm_->FindPalette("desk")->GetEntries());
    EXPECT_EQ(image->resource_id, static_cast<uint32_t>(id));
    EXPECT_EQ(image->pixels[1], 1);

    spec.palette_name = "none";
    dir_.Write("lost.pps", fixtures::WritePps(spec));
    // Naming a palette that is not in memory fails registration with a logged structure error. The
    // fatal path empties the manager as well.
    EXPECT_EQ(rm_->AddResource("lost.pps", nullptr, ".imge", 1, 1), 0);
    EXPECT_EQ(log_.Count("pps:结构加载错误,全局调色板none未在内存中!"), 1);
    // The fatal path emptied the manager: the palette comes back first.
    ASSERT_NE(rm_->AddResource("desk.quad", nullptr, ".quad", 1, 1), 0);
    spec.palette_name = "desk";
    spec.palette.assign(3 * 3, 0);  // three entries, the palette has two
    dir_.Write("long.pps", fixtures::WritePps(spec));
    // An entry count that differs from the global palette's is refused too, with its own log line
    // naming the palette.
    EXPECT_EQ(rm_->AddResource("long.pps", nullptr, ".imge", 1, 1), 0);
    EXPECT_EQ(log_.Count("pps:结构加载错误,全局调色板desk长度不匹配!"), 1);
}

}  // namespace
