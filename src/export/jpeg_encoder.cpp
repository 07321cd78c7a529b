// JPEG writer through libjpeg (libjpeg-turbo): baseline JFIF with the library's defaults.
#include <bitloom/export.h>

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

#include "encoder_support.h"

namespace bitloom {
namespace {

// Rows handed to libjpeg per call.
constexpr JDIMENSION kRowsPerCall = 32;

// The error manager: libjpeg calls error_exit on a fatal error and expects it not to
// return. It keeps the library's text and jumps back to the setjmp in CompressPicture.
struct JpegErrors {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is also a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr) {
    // Warnings and trace messages are of no use to the person saving the picture.
}

// The destination manager: collects the compressed bytes in memory through a small buffer.
struct JpegDestination {
    jpeg_destination_mgr manager;  // first, for the same reason as in JpegErrors
    std::vector<std::uint8_t>* bytes;
    JOCTET buffer[4096];
};

void OnJpegInitDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = sizeof destination->buffer;
}

boolean OnJpegEmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // libjpeg hands over a full buffer here whatever free_in_buffer says.
    if (!detail::AppendBytes(*destination->bytes, destination->buffer,
                             sizeof destination->buffer)) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    OnJpegInitDestination(cinfo);
    return TRUE;
}

void OnJpegTermDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<JpegDestination*>(cinfo->dest);
    const std::size_t used = sizeof destination->buffer - destination->manager.free_in_buffer;
    if (!detail::AppendBytes(*destination->bytes, destination->buffer, used)) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
}

// Runs every libjpeg call of one file. libjpeg reports an error by a long jump back to the
// setjmp here, so this function and the callbacks hold no object with a destructor; the
// caller destroys the compressor. Returns false after an error, with the text in errors.
bool CompressPicture(jpeg_compress_struct& cinfo, JpegErrors& errors, JpegDestination& destination,
                     const Bitmap& bitmap) {
    if (setjmp(errors.jump)) {
        jpeg_abort_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    cinfo.dest = &destination.manager;

    cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    // libjpeg-turbo reads the picture's 4-byte blue, green, red, unused pixels as they are.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;

    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg only reads the rows, so the picture's line array can be handed over as is.
    JSAMPARRAY rows = const_cast<JSAMPARRAY>(bitmap.LineArray());
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION count = std::min(kRowsPerCall, cinfo.image_height - cinfo.next_scanline);
        if (jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline, count) == 0) break;
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Destroys the compressor on every way out of Encode.
class JpegCompressor {
public:
    explicit JpegCompressor(jpeg_compress_struct& cinfo) : cinfo_(cinfo) {}
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;
    ~JpegCompressor() { jpeg_destroy_compress(&cinfo_); }

private:
    jpeg_compress_struct& cinfo_;
};

}  // namespace

Result<EncodedFile> JpegEncoder::Encode(const Bitmap& bitmap) {
    if (Result<void> has = CheckHasPixels(bitmap, FileTypeForFormat(ImageFormat::Jpeg).name); !has)
        return has.error();

    std::vector<std::uint8_t> bytes;
    JpegErrors errors{};
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = OnJpegMessage;

    JpegDestination destination{};
    destination.bytes = &bytes;
    destination.manager.init_destination = OnJpegInitDestination;
    destination.manager.empty_output_buffer = OnJpegEmptyOutputBuffer;
    destination.manager.term_destination = OnJpegTermDestination;

    jpeg_compress_struct cinfo{};
    cinfo.err = &errors.manager;
    const JpegCompressor release(cinfo);

    if (!CompressPicture(cinfo, errors, destination, bitmap)) {
        if (errors.manager.msg_code == JERR_OUT_OF_MEMORY)
            return Error{ErrorCode::OutOfMemory, errors.message};
        return Error{ErrorCode::LibraryFailed, errors.message};
    }
    return bytes;
}

}  // namespace bitloom
