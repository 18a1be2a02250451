// Font lookup on Linux through fontconfig, which resolves "Arial" to Liberation Sans; the FreeType text layer
// calls it. The browser has no fontconfig and embeds its one face instead (font_lookup_web.cpp).
#include "font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

struct Lookup {
    bool started;
    FcConfig* fontconfig; // our own configuration, null when none loads or after exit
};

Lookup lookup;

// The configuration is given back at exit, so that leak checks see nothing; FreeType stays up, as fonts may
// still be deleted by later exit handlers.
void releaseFontconfig() {
    if (lookup.fontconfig != nullptr) {
        FcConfigDestroy(lookup.fontconfig);
        lookup.fontconfig = nullptr;
    }
}

void startLookup() {
    if (lookup.started) {
        return;
    }
    lookup.started = true;
    lookup.fontconfig = FcInitLoadConfigAndFonts();
    if (lookup.fontconfig != nullptr) {
        std::atexit(releaseFontconfig);
    }
}

} // namespace

// The best scalable face that fontconfig offers for the request; failing the named one, any it offers.
FT_Face lookUpFace(FT_Library library, const char* name, int weight, bool italic) {
    startLookup();
    if (lookup.fontconfig == nullptr) {
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (weight > 0) {
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    }
    if (italic) {
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    }
    FcConfigSubstitute(lookup.fontconfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(lookup.fontconfig, pattern, FcFalse, nullptr, &result);
    FT_Face face = nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && face == nullptr; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        } else if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    return face;
}
