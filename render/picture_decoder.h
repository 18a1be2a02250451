// Picture decoding in the manner of OLE's IPicture; backends picture_decoder_readers.cpp (our BMP reader and
// libjpeg-turbo) and picture_decoder_ole.cpp (OLE itself).
#pragma once

#include "gdi.h"

#include <cstddef>
#include <cstdint>

struct Picture;

// OleLoadPicture over the bytes in memory: BMP or JPEG, told apart by their contents. Null when refused.
Picture* pictureLoad(const std::uint8_t* bytes, std::size_t size);
// The size in HIMETRIC (0.01 mm), at 96 pixels per inch.
void pictureGetSize(const Picture* picture, std::int32_t* himetricWidth, std::int32_t* himetricHeight);
// IPicture::Render into the bitmap selected in dc. The source rectangle is in HIMETRIC with y upwards from
// the picture's bottom edge: (0, height, width, -height) is the whole picture from its top edge.
bool pictureRender(const Picture* picture, GdiDc* dc, int x, int y, int width, int height,
                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                   std::int32_t sourceHeight);
void pictureRelease(Picture* picture);
