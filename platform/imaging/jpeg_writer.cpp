/*
 * Encodes a packed 24-bit RGB buffer into a JPEG file with libjpeg, returning a result code and,
 * when asked, a reason text. WriteJpegFile checks the arguments and opens the file. It keeps the
 * compressor and its error manager together in a heap-allocated JpegWriteJob, then lets Compress
 * set the parameters and feed scanlines, reversing row order for bottom-up input. A libjpeg error
 * returns through setjmp/longjmp to whichever frame last armed the jump buffer. Any failure,
 * including a failed flush or close, removes the partly written file.
 */
#include "platform/imaging/jpeg_writer.h"

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdio>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/jpeg_error.h"

namespace imaging {

namespace {

struct JpegWriteJob {
    jpeg_compress_struct cinfo;
    detail::JpegErrorManager errors;
};

// Runs the compression; false after a libjpeg error.
bool Compress(JpegWriteJob* job, FILE* file, const uint8_t* rgb, int width, int height, int quality,
              bool bottom_up) {
    jpeg_compress_struct* cinfo = &job->cinfo;
    // Re-arms the jump buffer in this frame so an error during compression returns false here; the
    // caller still destroys the compressor afterwards.
    if (setjmp(job->errors.jump)) return false;
    jpeg_stdio_dest(cinfo, file);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    // Rows are packed with no padding, so each is exactly width * 3 bytes.
    size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo->next_scanline < cinfo->image_height) {
        size_t y = cinfo->next_scanline;
        // Example: height 4 with bottom_up, scanline 0 takes source row 3 and scanline 3 takes row
        // 0.
        size_t src_row = bottom_up ? static_cast<size_t>(height) - 1 - y : y;
        JSAMPROW row = const_cast<JSAMPROW>(rgb + src_row * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

JpegWriteResult WriteJpegFile(const char* path, const uint8_t* rgb, int width, int height, int quality,
                              bool bottom_up, std::string* reason) {
    auto fail = [&](JpegWriteResult r, const std::string& why) {
        if (reason) *reason = why;
        return r;
    };
    if (!path || !rgb || !DimensionsAllowed(width, height, 3) || quality < 1 || quality > 100)
        return fail(JpegWriteResult::kBadArguments, "bad arguments");
    FILE* file = std::fopen(path, "wb");
    if (!file) return fail(JpegWriteResult::kOpenFailed, "cannot open the file");
    JpegWriteJob* job = new JpegWriteJob();
    job->cinfo.err = detail::InitJpegErrors(&job->errors);
    // volatile so its value can be relied on after a longjmp back to the setjmp below.
    volatile bool ok = false;
    if (!setjmp(job->errors.jump)) {
        jpeg_create_compress(&job->cinfo);
        ok = Compress(job, file, rgb, width, height, quality, bottom_up);
        jpeg_destroy_compress(&job->cinfo);
    }
    // The error text is copied out before the job holding it is deleted.
    std::string message = job->errors.message;
    delete job;
    // A failed flush or close is a write error too.
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    bool closed = std::fclose(file) == 0;
    if (!ok || !flushed || !closed) {
        std::remove(path);
        return fail(JpegWriteResult::kEncodeFailed, message.empty() ? "write error" : message);
    }
    if (reason) reason->clear();
    return JpegWriteResult::kOk;
}

}  // namespace imaging
