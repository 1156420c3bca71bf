/*
 * Keeps a table of resources keyed by a 32-bit id, taken from one of three string hashes of the
 * name joined with the type; the other two hashes serve as check keys. Lookups by id or name load
 * a record's data on demand, dispatching on its type hash to pictures, scripts, global palettes or
 * raw bytes. A load that fails goes to FatalMissing, which shows a message, releases everything
 * and ends the process. Pictures come from the image decoder, or from .pps data whose global
 * palette must already be loaded under its name. The manager also tracks memory blocks with
 * optional release callbacks, hands out increasing unique ids, and loads the BASS audio library to
 * make samples.
 */
#include "engine/media/resource_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/sound_resource.h"
#include "engine/core/engine_log.h"
#include "engine/core/file_utils.h"
#include "engine/pictures/pps_decoder.h"
#include "engine/core/script_interpreter.h"
#include "engine/core/string_hash.h"
#include "platform/imaging/image_decoder.h"

namespace {

// When no hook has been set, EndProcess falls back to ExitProcess.
ProcessExitFn g_processExit = nullptr;

constexpr int kDefaultFrameMs = 100;
// For example, a decoder delay of 8 becomes 80 ms.
constexpr int kDelayUnitMs = 10;  // decoder delays are hundredths of a second

void EndProcess(unsigned code) {
    if (g_processExit) {
        g_processExit(code);
        return;
    }
    ExitProcess(code);
}

// Holds the name lock for its scope and mirrors the state in a flag, so the destructor can leave
// the section if it runs while the lock is held.
class NameLock {
public:
    NameLock(CRITICAL_SECTION* section, bool* held) : section_(section), held_(held) {
        EnterCriticalSection(section_);
        *held_ = true;
    }
    ~NameLock() {
        *held_ = false;
        LeaveCriticalSection(section_);
    }

private:
    CRITICAL_SECTION* section_;
    bool* held_;
};

// The key colour 0xff00ff read as 0x00BBGGRR.
imaging::RgbColor KeyColour(uint32_t key) {
    // The low byte is red, so 0xff00ff gives r 0xff, g 0, b 0xff.
    return imaging::RgbColor{static_cast<uint8_t>(key & 0xff), static_cast<uint8_t>((key >> 8) & 0xff),
                             static_cast<uint8_t>((key >> 16) & 0xff)};
}

// Packs back into 0x00BBGGRR, the inverse of KeyColour.
uint32_t ColorRef(imaging::RgbColor c) {
    return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) |
           (static_cast<uint32_t>(c.b) << 16);
}

// Fills image from a decoded picture (every format but .pps).
bool ConvertDecoded(imaging::DecodedImage& decoded, imaging::ImageFormat format, EngineImage* image) {
    // GIF and PNG carry their own transparency; other formats are keyed on the engine's colour key
    // instead.
    const bool keyFromDecoder = format == imaging::ImageFormat::kGif || format == imaging::ImageFormat::kPng;
    const bool alpha = decoded.HasAlpha();
    uint32_t flags = IMAGE_COLOR_KEY;
    if (alpha) flags |= IMAGE_ALPHA;
    const int width = decoded.IsEmpty() ? 0 : decoded.Width();
    const int height = decoded.IsEmpty() ? 0 : decoded.Height();
    // The picture's width, height and frame count are 16-bit fields, so anything larger is
    // refused.
    if (width > 0xffff || height > 0xffff) return false;
    // A frame count above 0 means per-frame durations; 0 is stored as a single frame without
    // durations.
    int frames = decoded.FrameCount();
    if (frames > 0)
        flags |= IMAGE_DURATIONS;
    else
        frames = 1;
    if (frames > 0xffff) return false;
    // The decoder may hold fewer frames than it reports. Frames past the stored ones stay
    // zero-filled in the pixel buffer.
    const int stored = decoded.IsEmpty() ? 0 : decoded.StoredFrames();

    const int entries = decoded.PaletteEntries();
    const bool paletted = decoded.IsPaletted() && entries >= 1 && entries <= 256;
    const size_t framePixels = static_cast<size_t>(width) * height;
    size_t bytes = 0;
    if (paletted) {
        flags |= IMAGE_LOCAL_PALETTE;
        // One index byte per pixel, plus one alpha byte when the picture has alpha. For example,
        // 10x10 pixels with 2 frames and alpha gives 100 * 2 * 2 = 400 bytes.
        bytes = framePixels * frames * (alpha ? 2 : 1);
        // The palette buffer always has room for kPaletteMaxEntries entries and is zeroed. Only
        // the decoder's entries are filled in.
        image->palette = new (std::nothrow) uint8_t[kPaletteMaxEntries * 3]();
        if (!image->palette) return false;
        for (int i = 0; i < entries; ++i) {
            const imaging::RgbColor c = decoded.PaletteColor(i);
            image->palette[i * 3] = c.r;
            image->palette[i * 3 + 1] = c.g;
            image->palette[i * 3 + 2] = c.b;
        }
        image->palette_entries = static_cast<uint16_t>(entries);
        if (keyFromDecoder) {
            const int index = decoded.TransparentIndex();
            // kNoKeyIndex marks a paletted picture that has no transparent entry.
            image->color_key = index >= 0 ? static_cast<uint32_t>(index) : kNoKeyIndex;
        } else {
            const imaging::RgbColor key = KeyColour(image->color_key);
            const int nearest = decoded.NearestIndex(key);
            // Only an exact palette match becomes the key; a nearest entry of another colour turns
            // transparency off.
            if (nearest >= 0 && decoded.PaletteColor(nearest) == key) {
                decoded.SetTransparentIndex(nearest);
                image->color_key = static_cast<uint32_t>(nearest);
            } else {
                decoded.SetTransparentIndex(-1);
                image->color_key = kNoKeyIndex;
            }
        }
    } else {
        // Four bytes per pixel, in the order blue, green, red, alpha.
        bytes = framePixels * frames * 4;
        if (keyFromDecoder) {
            if (decoded.HasTransparentColor()) image->color_key = ColorRef(decoded.TransparentColor());
        } else {
            // Formats other than GIF and PNG get the engine key colour as their transparent
            // colour. The pixel loop below compares against it.
            decoded.SetTransparentColor(KeyColour(image->color_key));
        }
    }
    image->flags = flags;
    image->width = static_cast<uint16_t>(width);
    image->height = static_cast<uint16_t>(height);
    image->frame_count = static_cast<uint16_t>(frames);

    if (flags & IMAGE_DURATIONS) {
        image->durations = new (std::nothrow) uint32_t[frames];
        if (!image->durations) {
            // The flag is dropped together with the array it describes.
            image->flags &= ~IMAGE_DURATIONS;
            return false;
        }
        // The first frame always lasts kDefaultFrameMs; later frames take the decoder's delay
        // times kDelayUnitMs.
        image->durations[0] = kDefaultFrameMs;
        for (int i = 1; i < frames; ++i)
            image->durations[i] = static_cast<uint32_t>(decoded.FrameDelay(i)) * kDelayUnitMs;
    }

    int counted = 0;
    if (bytes > 0) {
        // The size must fit data_size, a 32-bit field.
        if (bytes > UINT32_MAX) return false;
        image->pixels = new (std::nothrow) uint8_t[bytes]();
        if (!image->pixels) return false;
        image->data_size = static_cast<uint32_t>(bytes);
        uint8_t* out = image->pixels;
        const int transparentIndex = decoded.TransparentIndex();
        const bool hasKeyColour = decoded.HasTransparentColor();
        const imaging::RgbColor keyColour = decoded.TransparentColor();
        for (int f = 0; f < frames && f < stored; ++f) {
            // Storage rows are top-down already: picture row r is decoder row height - 1 - r.
            for (int r = 0; r < height; ++r) {
                const uint8_t* row = decoded.Row(r, f);
                if (paletted) {
                    const uint8_t* alphaRow = alpha ? decoded.AlphaRow(r, f) : nullptr;
                    for (int x = 0; x < width; ++x) {
                        *out++ = row[x];
                        if (alpha) {
                            *out++ = alphaRow ? alphaRow[x] : 255;
                        } else if (row[x] == transparentIndex) {
                            // Counts keyed pixels only when there is no alpha channel; the count
                            // decides whether the key flag stays.
                            ++counted;
                        }
                    }
                } else {
                    for (int x = 0; x < width; ++x) {
                        const uint8_t b = row[x * 4], g = row[x * 4 + 1], rr = row[x * 4 + 2];
                        uint8_t a = 255;
                        if (alpha) {
                            a = row[x * 4 + 3];
                        } else if (hasKeyColour && rr == keyColour.r && g == keyColour.g &&
                                   b == keyColour.b) {
                            // A pixel exactly matching the key colour becomes fully transparent.
                            a = 0;
                            ++counted;
                        }
                        *out++ = b;
                        *out++ = g;
                        *out++ = rr;
                        *out++ = a;
                    }
                }
            }
        }
    }
    // The colour-key flag stays only when the picture has alpha or at least one pixel matched the
    // key.
    if (!alpha && counted == 0) image->flags &= ~IMAGE_COLOR_KEY;
    return true;
}

}  // namespace

void SetProcessExitHook(ProcessExitFn fn) { g_processExit = fn; }

ResourceManager* ResourceManager::GetInstance() {
    // Never destroyed: engine objects torn down at exit may still reach it.
    static ResourceManager* instance = new ResourceManager;
    return instance;
}

ResourceManager::ResourceManager() {
    InitializeCriticalSection(&nameLock_);
    // Relative paths given to AddResource are based on the program directory until SetRootDir
    // changes it.
    SetRootDir(GetProgramDir());
}

ResourceManager::~ResourceManager() {
    // The section is left first, in case the destructor runs while FindByName holds it.
    if (nameLockHeld_) LeaveCriticalSection(&nameLock_);
    DeleteCriticalSection(&nameLock_);
    for (auto& entry : records_) UnloadRecord(&entry.second);
    FreeAllMemRes();
}

// ---- registration and lookup ----

int ResourceManager::AddResource(const char* path, const char* name, const char* type, int loadNow,
                                 int relative) {
    // A path and a type are required. Without a name, the title of the path is used.
    if (!path || !type) return 0;
    const uint32_t flags = loadNow ? RESOURCE_RESIDENT : 0;
    const std::string ext = GetPathExtension(path);
    const std::string title = name ? std::string(name) : GetPathTitle(path);
    std::string stored;
    // Relative paths get the root prefix, are cut to kEnginePathMax and lowercased; other paths
    // are stored exactly as given.
    if (relative == 1) {
        stored = std::string(rootDir_) + path;
        if (stored.size() > kEnginePathMax) stored.resize(kEnginePathMax);
        ToLowerGbk(&stored[0]);
    } else {
        stored = path;
    }
    // Because the key joins the title and the type, one title can be registered under several
    // types as separate records.
    const std::string key = title + type;
    // A path without an extension stores an extension hash of 0.
    return AddRecord(key.c_str(), stored.c_str(), flags, HashRS(type), ext.empty() ? 0 : HashRS(ext.c_str()),
                     0, 0);
}

int ResourceManager::AddRecord(const char* key, const char* path, uint32_t flags, int typeHash, int extHash,
                               int offset, int size) {
    if (!key) return 0;
    return InsertRecord(HashRS(key), HashJS(key), HashBKDR(key), path, flags, typeHash, extHash, offset,
                        size);
}

// A record's id can be any of the three hashes, with the other two as check keys in a fixed
// rotation, so each rotation is tried.
int ResourceManager::FindIdByHashes(int rs, int js, int bkdr) const {
    if (int id = HasId(rs, js, bkdr)) return id;
    if (int id = HasId(js, bkdr, rs)) return id;
    if (int id = HasId(bkdr, rs, js)) return id;
    return 0;
}

int ResourceManager::InsertRecord(int rs, int js, int bkdr, const char* path, uint32_t flags, int typeHash,
                                  int extHash, int offset, int size) {
    // The same key registered before, under whichever rotation it got: it
    // keeps its id and takes the new path and flags.
    if (int old = FindIdByHashes(rs, js, bkdr)) RemoveResource(old);

    ResourceRecord record;
    // The first hash not yet used as an id becomes the id. The check keys follow the same rotation
    // that FindIdByHashes tries.
    if (!IdExists(rs)) {
        record.id = rs;
        record.checkKey1 = js;
        record.checkKey2 = bkdr;
    } else if (!IdExists(js)) {
        record.id = js;
        record.checkKey1 = bkdr;
        record.checkKey2 = rs;
    } else if (!IdExists(bkdr)) {
        record.id = bkdr;
        record.checkKey1 = rs;
        record.checkKey2 = js;
    } else {
        // When all three hashes are already ids, the key is logged and FatalMissing ends the
        // process.
        char text[kEngineLogMessageMax + 1];
        std::snprintf(text, sizeof text, "资源名哈希冲突:%s resID:%d key1:%d key2:%d", path ? path : "", rs,
                      js, bkdr);
        WriteGameLog(text);
        FatalMissing(text);
        return 0;
    }
    record.extHash = extHash;
    record.typeHash = typeHash;
    record.flags = flags;
    record.path = path ? path : "";
    record.offset = offset;
    record.size = size;
    // A resident record is loaded at once, and failing to load it is fatal.
    if (flags & RESOURCE_RESIDENT) {
        if (!LoadByType(&record)) {
            UnloadRecord(&record);
            FatalMissing(record.path.c_str());
            return 0;
        }
    }
    const int id = record.id;
    records_[static_cast<uint32_t>(id)] = std::move(record);
    return id;
}

int ResourceManager::FindIdByName(const char* key) {
    if (!key) return 0;
    return FindIdByHashes(HashRS(key), HashJS(key), HashBKDR(key));
}

int ResourceManager::FindImageId(const char* name) {
    if (!name) return 0;
    // Builds the same name-plus-type key that AddResource registers, so pictures are found by
    // their bare name.
    return FindIdByName((std::string(name) + kTypeImage).c_str());
}

int ResourceManager::HasId(int id, int checkKey1, int checkKey2) const {
    auto it = records_.find(static_cast<uint32_t>(id));
    if (it == records_.end()) return 0;
    // The check keys must match too; otherwise the id belongs to another name whose hash has the
    // same value.
    if (it->second.checkKey1 != checkKey1 || it->second.checkKey2 != checkKey2) return 0;
    return id;
}

bool ResourceManager::IdExists(int id) const { return records_.count(static_cast<uint32_t>(id)) != 0; }

ResourceRecord* ResourceManager::FindRecord(int id) {
    auto it = records_.find(static_cast<uint32_t>(id));
    return it == records_.end() ? nullptr : &it->second;
}

ResourceRecord* ResourceManager::FindById(int id) {
    ResourceRecord* record = FindRecord(id);
    if (!record) return nullptr;
    if (record->flags & RESOURCE_RESIDENT) return record;
    // A non-resident record that already has data returns at once, because LoadByType reports
    // success when an object is present.
    if (!LoadByType(record)) {
        const std::string path = record->path;
        UnloadRecord(record);
        // The path is copied before UnloadRecord so the fatal message can still name it.
        FatalMissing(path.c_str());
        return nullptr;
    }
    return record;
}

ResourceRecord* ResourceManager::FindByName(const char* key) {
    if (!key) return nullptr;
    std::string fatalPath;
    {
        // The lock covers both the lookup and the load. FatalMissing runs after the lock is
        // released, because it releases every record and ends the process.
        NameLock lock(&nameLock_, &nameLockHeld_);
        const int id = FindIdByHashes(HashRS(key), HashJS(key), HashBKDR(key));
        if (id == 0) return nullptr;
        ResourceRecord* record = FindRecord(id);
        if (!record) return nullptr;
        if ((record->flags & RESOURCE_RESIDENT) || LoadByType(record)) return record;
        fatalPath = record->path;
        UnloadRecord(record);
    }
    FatalMissing(fatalPath.c_str());
    return nullptr;
}

void* ResourceManager::GetDataById(int id) {
    ResourceRecord* record = FindById(id);
    return record ? record->object : nullptr;
}

EngineImage* ResourceManager::GetImageData(int id) {
    ResourceRecord* record = FindById(id);
    // The type hash is checked so that no other kind of data is handed out as a picture.
    if (!record || record->typeHash != kTypeIdImage) return nullptr;
    return static_cast<EngineImage*>(record->object);
}

void* ResourceManager::GetDataByName(const char* key) {
    ResourceRecord* record = FindByName(key);
    return record ? record->object : nullptr;
}

EngineImage* ResourceManager::GetImageByName(const char* name) {
    if (!name) return nullptr;
    ResourceRecord* record = FindByName((std::string(name) + kTypeImage).c_str());
    if (!record || record->typeHash != kTypeIdImage) return nullptr;
    return static_cast<EngineImage*>(record->object);
}

int ResourceManager::FindHandle(const char* name) const {
    if (!name) return 0;
    auto it = handles_.find(name);
    return it == handles_.end() ? 0 : it->second;
}

GlobalPalette* ResourceManager::FindPalette(const char* name) {
    if (!name) return nullptr;
    auto it = palettes_.find(name);
    return it == palettes_.end() ? nullptr : &it->second;
}

void ResourceManager::UnloadById(int id) {
    if (ResourceRecord* record = FindRecord(id)) UnloadRecord(record);
}

// The data is unloaded before the entry is erased, so nothing loaded is left behind.
void ResourceManager::RemoveResource(int id) {
    auto it = records_.find(static_cast<uint32_t>(id));
    if (it == records_.end()) return;
    UnloadRecord(&it->second);
    records_.erase(it);
}

// ---- loaders ----

bool ResourceManager::LoadByType(ResourceRecord* record) {
    // An already loaded record is reported as a success, which makes repeated lookups cheap.
    if (record->object) return true;
    switch (record->typeHash) {
        case kTypeIdImage:
            return LoadImage(record);
        case kTypeIdScript:
            return LoadScript(record);
        case kTypeIdQuad:
            return LoadGlobalPalette(record);
        default:
            // Raw bytes: a file that cannot be read leaves the record empty
            // and the next lookup tries again.
            record->object = ReadBytes(record);
            return true;
    }
}

bool ResourceManager::LoadImage(ResourceRecord* record) {
    // The picture is attached to the record before decoding, so UnloadRecord frees it on any
    // failure below.
    EngineImage* image = new (std::nothrow) EngineImage{};
    if (!image) return false;
    image->resource_id = static_cast<uint32_t>(record->id);
    image->color_key = kDefaultColorKey;
    image->flags = IMAGE_COLOR_KEY;
    record->object = image;
    bool ok;
    if (record->extHash == kExtHashPps) {
        uint8_t* bytes = ReadBytes(record);
        // ReadBytes sets record->size to the file length when it was 0, so the size is read after
        // that call.
        ok = LoadPps(bytes, bytes ? static_cast<size_t>(record->size) : 0, image);
    } else {
        ok = DecodeImageFile(record->path.c_str(), GetPathExtension(record->path.c_str()), image);
        if (!ok) WriteGameLogF("图片%s加载失败!", record->path.c_str());
    }
    if (!ok) UnloadRecord(record);
    return ok;
}

bool ResourceManager::LoadPps(uint8_t* bytes, size_t size, EngineImage* image) {
    if (!bytes) return false;
    // The resource id is saved and restored around ParsePps.
    const uint32_t resourceId = image->resource_id;
    const bool parsed = ParsePps(bytes, size, image) != 0;
    // The bytes are freed here whatever the result, so the caller must not free them.
    delete[] bytes;
    if (!parsed) return false;
    image->resource_id = resourceId;
    if (image->flags & IMAGE_GLOBAL_PALETTE) {
        // The zeroed buffer is one byte longer than the name, so the copied name is always
        // terminated.
        char name[kPpsPaletteNameSize + 1] = "";
        if (image->palette) std::memcpy(name, image->palette, kPpsPaletteNameSize);
        // The parsed name buffer is ours until it is swapped for the entries.
        delete[] image->palette;
        image->palette = nullptr;
        GlobalPalette* palette = FindPalette(name);
        if (!palette) {
            WriteGameLogF("pps:结构加载错误,全局调色板%s未在内存中!", name);
            return false;
        }
        // The global palette needs at least as many entries as the picture uses.
        if (palette->GetCount() < image->palette_entries) {
            WriteGameLogF("pps:结构加载错误,全局调色板%s长度不匹配!", name);
            return false;
        }
        // The picture then points at the entries of the palette stored in palettes_ rather than
        // owning a copy.
        image->palette = palette->GetEntries();
    }
    return true;
}

bool ResourceManager::DecodeImageFile(const char* path, const std::string& ext, EngineImage* image) {
    size_t length = 0;
    char* bytes = ReadWholeFile(path, &length);
    if (!bytes) return false;
    // An extension the decoder does not know fails without decoding.
    const imaging::ImageFormat format = imaging::FormatFromExtension(ext.c_str());
    bool ok = false;
    if (format != imaging::ImageFormat::kUnknown) {
        imaging::DecodedImage decoded;
        // MNG, PCX, WMF and pictures the decoder refuses load as empty pictures.
        imaging::DecodeImage(reinterpret_cast<const uint8_t*>(bytes), length, format, decoded);
        ok = ConvertDecoded(decoded, format, image);
    }
    delete[] bytes;
    return ok;
}

bool ResourceManager::LoadGlobalPalette(ResourceRecord* record) {
    uint8_t* bytes = ReadBytes(record);
    if (!bytes) return false;
    GlobalPalette palette;
    // Load returning -1 means the palette was rejected, and nothing is stored.
    const bool ok = palette.Load(bytes, static_cast<size_t>(record->size)) != -1;
    delete[] bytes;
    if (!ok) return false;
    palettes_.emplace(palette.GetName(), palette);  // a name present keeps its first palette
    return true;
}

bool ResourceManager::LoadScript(ResourceRecord* record) {
    // Scripts can only load once an interpreter has been set.
    if (!interpreter_ || !record) return false;
    uint8_t* bytes = ReadBytes(record);
    if (!bytes) return false;
    const int result = interpreter_->LoadText(reinterpret_cast<const char*>(bytes));
    delete[] bytes;
    return result != -1;
}

uint8_t* ResourceManager::ReadBytes(ResourceRecord* record) {
    FILE* file = std::fopen(record->path.c_str(), "rb");
    if (!file) {
        WriteGameLogF("文件%s 打开失败!", record->path.c_str());
        return nullptr;
    }
    long length = -1;
    // When the seek fails, the length stays -1 and no buffer is made.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    uint8_t* buffer = nullptr;
    if (length > kMaxResourceFileBytes)
        WriteGameLogF("文件%s 超过 kMaxResourceFileBytes (%ld)!", record->path.c_str(),
                      kMaxResourceFileBytes);
    if (length >= 0 && length <= kMaxResourceFileBytes) {
        // A size of 0 means the whole file. The length found is stored back in the record for
        // later reads.
        if (record->size == 0) record->size = static_cast<int>(length);
        const long offset = record->offset;
        const long size = record->size;
        // The part must lie inside the file. For example, offset 100 with size 50 in a 120-byte
        // file fails, because 50 > 120 - 100.
        if (offset >= 0 && size >= 0 && offset <= length && size <= length - offset &&
            std::fseek(file, offset, SEEK_SET) == 0) {
            // One extra byte holds a terminating zero, so scripts can be read as text.
            buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
            if (buffer) {
                if (std::fread(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
                    buffer[size] = 0;
                } else {
                    delete[] buffer;
                    buffer = nullptr;
                }
            }
        }
    }
    std::fclose(file);
    if (!buffer) WriteGameLogF("文件%s 打开失败!", record->path.c_str());
    return buffer;
}

void ResourceManager::UnloadRecord(ResourceRecord* record) {
    if (record->object) {
        // Pictures are freed through FreeEngineImage and then deleted. Other data is freed as the
        // byte arrays that ReadBytes returns.
        if (record->typeHash == kTypeIdImage) {
            EngineImage* image = static_cast<EngineImage*>(record->object);
            FreeEngineImage(image);
            delete image;
        } else {
            delete[] static_cast<uint8_t*>(record->object);
        }
        record->object = nullptr;
    }
    // Clearing the resident flag makes the next lookup load the record again.
    record->flags &= ~RESOURCE_RESIDENT;
}

// ---- life cycle ----

void ResourceManager::ReleaseAll() {
    // With two or more references, a call only drops one reference; the full release runs when 1
    // or fewer remain.
    if (refCount_ >= 2) {
        --refCount_;
        return;
    }
    refCount_ = 0;
    uniqueIds_.clear();
    for (auto& entry : records_) UnloadRecord(&entry.second);
    // BASS is freed before the tables, and FreeBass also clears the sample table.
    if (flags_ & RM_BASS_LOADED) FreeBass();
    records_.clear();
    palettes_.clear();
    handles_.clear();
    FreeAllMemRes();
}

void ResourceManager::FatalMissing(const char* text) {
    if (!text) text = "";
    WriteGameLogF("资源载入错误:%s未找到", text);
    char message[kEngineLogMessageMax + 1];
    std::snprintf(message, sizeof message, "资源:%s未能正确的载入,请重新下载游戏!", text);
    ShowMessageBox(nullptr, message, nullptr, MB_OK);
    // Everything is released before the exit, so no loaded data outlives the message.
    ReleaseAll();
    EndProcess(kFatalResourceExitCode);
}

// ---- memory blocks ----

void* ResourceManager::NewMemRes(int size, MemReleaseFn release) {
    memBlocks_.push_front(MemBlock{});
    // A negative size, or an allocation that fails, takes the failure path: a message box, a quit
    // posted to the main window, and null.
    void* block = size >= 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(size)] : nullptr;
    if (!block) {
        WriteGameLog("ResourceManager::NewMemRes,内存申请失败");
        ShowMessageBox(nullptr, "系统内存不足!请重新启动您的电脑。", nullptr, MB_OK);
        PostMainWindowQuit();
        return nullptr;
    }
    MemBlock& entry = memBlocks_.front();
    entry.block = block;
    entry.size = size;
    entry.release = release;
    return block;
}

// Blocks with a release callback are freed through it; the rest are deleted as byte arrays.
void ResourceManager::FreeBlock(const MemBlock& block) {
    if (!block.block) return;
    if (block.release)
        block.release(block.block);
    else
        delete[] static_cast<uint8_t*>(block.block);
}

int ResourceManager::FreeMemRes(void* block) {
    if (!block) return 0;
    for (auto it = memBlocks_.begin(); it != memBlocks_.end(); ++it) {
        if (it->block == block) {
            // The entry is copied before erase, which invalidates the iterator, so its size can
            // still be returned.
            const MemBlock entry = *it;
            memBlocks_.erase(it);
            FreeBlock(entry);
            return entry.size;
        }
    }
    // A pointer that is not in the list is still deleted as a byte array, and 0 is returned.
    delete[] static_cast<uint8_t*>(block);
    return 0;
}

void ResourceManager::FreeAllMemRes() {
    std::list<MemBlock> blocks;
    // The list is swapped out first, so it is already empty while the release callbacks run.
    blocks.swap(memBlocks_);
    for (const MemBlock& block : blocks) FreeBlock(block);
}

int ResourceManager::GetMemResTotal() const {
    int total = 0;
    for (const MemBlock& block : memBlocks_) total += block.size;
    return total;
}

int ResourceManager::SetRootDir(const char* dir) {
    // The directory is cut to fit rootDir_. The return value is the stored length plus one.
    std::snprintf(rootDir_, sizeof rootDir_, "%s", dir ? dir : "");
    return static_cast<int>(std::strlen(rootDir_)) + 1;
}

int ResourceManager::NewUniqueId() {
    // Ids count up from the last one handed out, starting at kFirstUniqueId. ReleaseAll clears the
    // list and restarts them.
    int id = uniqueIds_.empty() ? kFirstUniqueId : uniqueIds_.back() + 1;
    uniqueIds_.push_back(id);
    return id;
}

// ---- BASS ----

namespace {
template <typename T>
bool Resolve(HMODULE module, const char* name, T* out) {
    *out = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *out != nullptr;
}
}  // namespace

HMODULE ResourceManager::LoadBass() {
    // A loaded library is reused, so BASS is started only once.
    if (flags_ & RM_BASS_LOADED) return bassModule_;
    if (!FileExistsInProgramDir("bass.dll")) return nullptr;
    const std::string path = ProgramPath("bass.dll");
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return nullptr;
    BassApi api;
    bool ok;
    // Whether BASS_SamplePlayEx exists decides which set of entry points is resolved, and with it
    // the Init and SampleLoad signatures.
    const bool v1 = GetProcAddress(module, "BASS_SamplePlayEx") != nullptr;
    if (v1) {
        ok = Resolve(module, "BASS_Init", &api.init1) && Resolve(module, "BASS_Start", &api.start) &&
             Resolve(module, "BASS_SampleLoad", &api.sampleLoad1) &&
             Resolve(module, "BASS_Stop", &api.stop) && Resolve(module, "BASS_Free", &api.release) &&
             Resolve(module, "BASS_SamplePlayEx", &api.samplePlayEx);
    } else {
        ok = Resolve(module, "BASS_Init", &api.init2) &&
             Resolve(module, "BASS_SampleGetChannel", &api.sampleGetChannel) &&
             Resolve(module, "BASS_ChannelPlay", &api.channelPlay) &&
             Resolve(module, "BASS_Start", &api.start) &&
             Resolve(module, "BASS_SampleLoad", &api.sampleLoad2) &&
             Resolve(module, "BASS_Stop", &api.stop) && Resolve(module, "BASS_Free", &api.release);
    }
    // If any entry point is missing, the library is unloaded and nothing is stored.
    if (!ok) {
        FreeLibrary(module);
        return nullptr;
    }
    bass_ = api;
    bassModule_ = module;
    if (v1) {
        flags_ |= RM_BASS_V1;
        // Initialises the default device at 44100 Hz on the main window, then starts output below.
        bass_.init1(-1, 44100, 0, GetMainWindowHandle());
    } else {
        flags_ &= ~RM_BASS_V1;
        bass_.init2(-1, 44100, 0, GetMainWindowHandle(), nullptr);
    }
    bass_.start();
    flags_ |= RM_BASS_LOADED;
    return module;
}

void ResourceManager::FreeBass() {
    if (bassModule_) {
        // Output is stopped and freed before the module is unloaded.
        if (bass_.stop) bass_.stop();
        if (bass_.release) bass_.release();
        FreeLibrary(bassModule_);
    }
    bassModule_ = nullptr;
    bass_ = BassApi();
    // The sample handles came from the unloaded library, so the table is cleared.
    samples_.clear();
    flags_ &= ~RM_BASS_LOADED;
}

DWORD ResourceManager::FindSample(const char* name) const {
    if (!(flags_ & RM_BASS_LOADED) || !name) return 0;
    auto it = samples_.find(name);
    return it == samples_.end() ? 0 : it->second;
}

DWORD ResourceManager::BassSampleLoad(BOOL mem, const void* file, DWORD length) {
    if (!(flags_ & RM_BASS_LOADED)) return 0;
    // The V1 flag picks which of the two SampleLoad signatures is called.
    if (flags_ & RM_BASS_V1) return bass_.sampleLoad1(mem, file, 0, length, kBassSampleMax, kBassSampleFlags);
    return bass_.sampleLoad2(mem, file, 0, length, kBassSampleMax, kBassSampleFlags);
}

DWORD ResourceManager::LoadSampleFromWinResource(int id, const char* key, const char* type) {
    if (!(flags_ & RM_BASS_LOADED) || !key || !type) return 0;
    const SoundResource sound = LoadSoundResource(static_cast<UINT>(id), type);
    if (!sound.data) return 0;
    const DWORD sample = BassSampleLoad(TRUE, sound.data, sound.size);
    // A sample that fails to load is not entered in the table.
    if (sample == 0) return 0;
    samples_[key] = sample;
    return sample;
}

DWORD ResourceManager::LoadSampleFromFile(const char* name) {
    if (!(flags_ & RM_BASS_LOADED) || !name) return 0;
    const std::string title = GetPathTitle(name);
    const std::string ext = GetPathExtension(name);
    DWORD sample = 0;
    // A name without an extension is looked up as a registered sound record.
    bool fromRecord = ext.empty();
    if (ext == ".wav" || ext == ".mp3" || ext == ".ogg") {
        sample = BassSampleLoad(FALSE, name, 0);
    } else if (ext == ".sound") {
        sample = BassSampleLoad(FALSE, name, 0);
        // A .sound file that cannot be loaded from disk falls back to the registered record.
        fromRecord = sample == 0;
    } else if (!ext.empty()) {
        // Any other extension is refused.
        return 0;
    }
    if (fromRecord) {
        // The record key joins the title with kTypeSound, matching what AddResource builds.
        ResourceRecord* record = FindByName((title + kTypeSound).c_str());
        if (!record) return 0;
        if (record->object && record->size > 0)
            sample = BassSampleLoad(TRUE, record->object, static_cast<DWORD>(record->size));
        // The record's data is unloaded once the sample has been made from it, or the attempt has
        // failed.
        UnloadById(record->id);
    }
    if (sample == 0) return 0;
    // When the name is already present, the stored sample is kept, but this call still returns the
    // new handle.
    samples_.emplace(name, sample);  // a name present keeps its first sample
    return sample;
}
