// Finds the face that a font request names, for the FreeType text layer (gdi_freetype.cpp), which calls it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// A scalable face for the family, weight (0 for any) and slant; a substitute when the family is missing,
// null when there is none. The caller owns the face.
FT_Face lookUpFace(FT_Library library, const char* name, int weight, bool italic);
