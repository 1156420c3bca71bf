// JPEG decoding through libjpeg from memory.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <vector>

#include "platform/imaging/format_decoders.h"
#include "platform/imaging/jpeg_error.h"

namespace imaging {
namespace detail {

namespace {

// Set as libjpeg's max_memory_to_use once the decompressor exists.
constexpr long kMaxJpegWorkMemory = 256L << 20;  // libjpeg's own buffers
// Compared with libjpeg's warning count after every scanline.
constexpr unsigned kMaxJpegWarnings = 1000;      // damaged data beyond this is refused
// Compared with input_scan_number in JpegProgress.
constexpr int kMaxJpegScans = 500;               // progressive scans (each one costs a pass)

// All decoder state kept together on the heap; result starts at kCorrupt, so any failure that sets
// no other result reports corrupt data.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    std::vector<uint8_t> row;
    DecodeResult result = DecodeResult::kCorrupt;
    const char* reason = nullptr;
};

// Refuses files with more scans than any real picture has, which would
// otherwise cost a pass over the whole picture each.
void JpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Uses the same jump buffer as libjpeg errors, so the decode ends like any other error, with
    // this message.
    if (d->input_scan_number > kMaxJpegScans) {
        JpegErrorManager* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(mgr->message, sizeof mgr->message, "JPEG has too many scans");
        std::longjmp(mgr->jump, 1);
    }
}

// Returns false on any failure, with job->reason set, or after a libjpeg error only the error
// manager's message.
bool RunJpeg(JpegJob* job, const uint8_t* data, size_t size, DecodedImage& out) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    // Rearms the jump buffer, so libjpeg errors raised during this function return false here.
    if (setjmp(job->errors.jump)) return false;
    jpeg_mem_src(cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    // libjpeg only warns when the header runs off the end of the data, so the flag is checked
    // explicitly.
    if (job->errors.hit_end) {
        job->reason = "JPEG data cut short";
        return false;
    }
    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        cinfo->image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo->image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        job->result = DecodeResult::kTooLarge;
        job->reason = "JPEG dimensions over the limit";
        return false;
    }
    // CMYK and YCCK are read as CMYK, greyscale stays one channel, and everything else is
    // converted to RGB.
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_RGB);
    int w = static_cast<int>(cinfo->image_width), h = static_cast<int>(cinfo->image_height);
    // Greyscale becomes a paletted picture whose ramp maps index n to grey n, so samples are
    // stored unchanged.
    if (!out.Reset(w, h, grey, false) || !out.AddFrame()) {
        job->result = DecodeResult::kTooLarge;
        job->reason = "JPEG dimensions over the limit";
        return false;
    }
    if (grey) {
        std::vector<RgbColor> palette;
        for (int i = 0; i < 256; ++i)
            palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
        out.SetPalette(palette);
    }
    jpeg_start_decompress(cinfo);
    // The picture was sized from the header; rows are copied only when the output size matches it.
    if (static_cast<int>(cinfo->output_width) != w || static_cast<int>(cinfo->output_height) != h) {
        job->reason = "JPEG output size differs";
        return false;
    }
    int comps = cinfo->output_components;
    job->row.resize(static_cast<size_t>(w) * static_cast<size_t>(comps));
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW rows[1] = {job->row.data()};
        // libjpeg pads a cut-short stream and warns, so the end flag and the warning count are
        // checked after each row.
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1 || job->errors.hit_end ||
            cinfo->err->num_warnings > static_cast<long>(kMaxJpegWarnings)) {
            job->reason = "JPEG data cut short or damaged";
            return false;
        }
        uint8_t* dst = out.Row(y);
        const uint8_t* src = job->row.data();
        for (int x = 0; x < w; ++x) {
            if (grey) {
                dst[x] = src[x];
            } else if (cmyk) {
                // Adobe files store CMYK inverted: R = C x K / 255 on the stored values.
                const uint8_t* p = src + static_cast<size_t>(x) * 4;
                // Stored C 200 and K 128 give R = 200 x 128 / 255 = 100.
                PutBgra(dst, x, static_cast<uint8_t>(p[0] * p[3] / 255),
                        static_cast<uint8_t>(p[1] * p[3] / 255), static_cast<uint8_t>(p[2] * p[3] / 255),
                        255);
            } else {
                const uint8_t* p = src + static_cast<size_t>(x) * 3;
                PutBgra(dst, x, p[0], p[1], p[2], 255);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    // The end of the data can also be met while finishing.
    if (job->errors.hit_end) {
        job->reason = "JPEG data cut short";
        return false;
    }
    job->result = DecodeResult::kOk;
    return true;
}

}  // namespace

// Checks the FF D8 start-of-image marker and runs the decode in a heap job. Decompressor and job
// are freed on every return path. A std::bad_alloc from new reaches DecodeImage.
DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out) {
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8) return Corrupt("not a JPEG file");
    JpegJob* job = new JpegJob();
    job->cinfo.err = InitJpegErrors(&job->errors);
    // volatile because they change after setjmp and are read after a possible longjmp.
    volatile bool created = false;
    volatile bool ok = false;
    // Catches errors raised while the decompressor is being created, before RunJpeg sets its own
    // jump point.
    if (!setjmp(job->errors.jump)) {
        jpeg_create_decompress(&job->cinfo);
        created = true;
        job->cinfo.mem->max_memory_to_use = kMaxJpegWorkMemory;
        job->progress.progress_monitor = JpegProgress;
        job->cinfo.progress = &job->progress;
        ok = RunJpeg(job, data, size, out);
    }
    // The decoder's own reason comes first, then libjpeg's formatted message, then a generic text.
    std::string reason =
        job->reason ? job->reason : (job->errors.message[0] ? job->errors.message : "JPEG decoding failed");
    DecodeResult result = job->result;
    if (created) jpeg_destroy_decompress(&job->cinfo);
    delete job;
    if (ok) return {};
    // A failure is never reported as kOk.
    return Fail(result == DecodeResult::kOk ? DecodeResult::kCorrupt : result, reason);
}

}  // namespace detail
}  // namespace imaging
