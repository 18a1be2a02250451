// Font lookup in the browser, where there is no fontconfig: every request gets the one face built into the
// page, a subset of Liberation Sans to Windows-1252 renamed "Ploven Sans" as its licence asks (made by
// tools/make-web-font). The FreeType text layer calls it.
#include "font_lookup.h"

#include <cstddef>
#include <cstdint>

extern const std::uint8_t webFace[];
extern const std::size_t webFaceSize;

FT_Face lookUpFace(FT_Library library, const char*, int, bool) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, webFace, static_cast<FT_Long>(webFaceSize), 0, &face) != 0) {
        return nullptr;
    }
    return face;
}
