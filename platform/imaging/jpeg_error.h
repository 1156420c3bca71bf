// libjpeg error manager that returns to the caller by longjmp instead of
// ending the process (libjpeg's default error exit), and keeps the message.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace imaging {
namespace detail {

struct JpegErrorManager {
    jpeg_error_mgr base;  // first member: libjpeg sees only this
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool hit_end;  // data ended early (libjpeg would pad it and warn)
};

// Sets up mgr for cinfo->err; the caller then calls setjmp(mgr->jump).
jpeg_error_mgr* InitJpegErrors(JpegErrorManager* mgr);

}  // namespace detail
}  // namespace imaging
