/*
 * Installs libjpeg callbacks that jump back to the caller on fatal errors, keeping the formatted
 * message, and that count warnings silently while flagging an early end of data.
 */
#include "platform/imaging/jpeg_error.h"

#include <jerror.h>

#include <cstring>

namespace imaging {
namespace detail {

namespace {

void JpegErrorExit(j_common_ptr cinfo) {
    JpegErrorManager* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, mgr->message);
    std::longjmp(mgr->jump, 1);
}

// Warnings are not printed; the premature end of the data is remembered.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    JpegErrorManager* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level < 0) {
        // Negative levels are warnings; the end-of-data warning sets hit_end for the decoder to
        // check.
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) mgr->hit_end = true;
        cinfo->err->num_warnings++;
    }
}

void JpegOutputMessage(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InitJpegErrors(JpegErrorManager* mgr) {
    // Zeroing clears message and hit_end before libjpeg fills base.
    std::memset(mgr, 0, sizeof *mgr);
    jpeg_error_mgr* e = jpeg_std_error(&mgr->base);
    e->error_exit = JpegErrorExit;
    e->emit_message = JpegEmitMessage;
    e->output_message = JpegOutputMessage;
    return e;
}

}  // namespace detail
}  // namespace imaging
