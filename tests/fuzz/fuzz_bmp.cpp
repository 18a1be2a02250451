// libFuzzer target for the BMP reader; scripts/fuzz builds and runs it.
#include "render/image_readers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodedImage image{};
    if (readBmp(data, size, image) &&
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        std::abort();
    }
    return 0;
}
