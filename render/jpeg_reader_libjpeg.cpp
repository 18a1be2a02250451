// JPEG from memory through libjpeg-turbo; the picture decoder and its fuzz target call it.
#include "image_readers.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's errors and warnings land here instead of ending the process; any of them refuses the picture.
struct ErrorTrap {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the trap
    std::jmp_buf jump;
};

[[noreturn]] void refuse(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Level -1 is a warning about corrupt or missing data (a truncated file among them); other levels only trace.
void refuseWarnings(j_common_ptr info, int level) {
    if (level < 0) {
        refuse(info);
    }
}

// Kept apart from readJpeg so that no object with a destructor lives in the frame that setjmp marks.
bool decode(jpeg_decompress_struct& info, ErrorTrap& trap, const std::uint8_t* bytes, std::size_t size,
            DecodedImage& image) {
    if (setjmp(trap.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (info.image_width > static_cast<unsigned>(maxPictureSide) ||
        info.image_height > static_cast<unsigned>(maxPictureSide) ||
        static_cast<std::int64_t>(info.image_width) * info.image_height > maxPicturePixels ||
        (info.num_components != 1 && info.num_components != 3)) {
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        return false;
    }
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.rgb.data() + static_cast<std::size_t>(info.output_scanline) * image.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool readJpeg(const std::uint8_t* bytes, std::size_t size, DecodedImage& image) {
    if (size == 0) {
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = refuse;
    trap.manager.emit_message = refuseWarnings;
    const bool decoded = decode(info, trap, bytes, size, image);
    jpeg_destroy_decompress(&info);
    return decoded;
}
