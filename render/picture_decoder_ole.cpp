// IPicture on Windows: OLE Automation decodes the BMP or JPEG bytes and renders them; picture.cpp calls it.
// Where it differs from picture_decoder_readers.cpp: the decoding, the scaling in Render and what counts as
// a malformed file are OLE's own; the bytes reach OleLoadPicture through a stream over a copy in memory,
// so that, as on Linux, nothing is written to disk.
#include "picture_decoder.h"

#include <windows.h>

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstring>
#include <limits>

namespace {

IPicture* ipictureOf(const Picture* picture) {
    return reinterpret_cast<IPicture*>(const_cast<Picture*>(picture));
}

} // namespace

Picture* pictureLoad(const std::uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0 || size > std::numeric_limits<LONG>::max()) {
        return nullptr;
    }
    // The stream owns the memory and frees it on its last release.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) {
        return nullptr;
    }
    void* copy = GlobalLock(memory);
    if (copy == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    const HRESULT result = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                          reinterpret_cast<void**>(&picture));
    stream->Release();
    if (FAILED(result) || picture == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Picture*>(picture);
}

void pictureGetSize(const Picture* picture, std::int32_t* himetricWidth, std::int32_t* himetricHeight) {
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    ipictureOf(picture)->get_Width(&width);
    ipictureOf(picture)->get_Height(&height);
    *himetricWidth = width;
    *himetricHeight = height;
}

bool pictureRender(const Picture* picture, GdiDc* dc, int x, int y, int width, int height,
                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                   std::int32_t sourceHeight) {
    if (picture == nullptr || dc == nullptr) {
        return false;
    }
    const HRESULT result = ipictureOf(picture)->Render(reinterpret_cast<HDC>(dc), x, y, width, height,
                                                       sourceX, sourceY, sourceWidth, sourceHeight, nullptr);
    return SUCCEEDED(result);
}

void pictureRelease(Picture* picture) {
    if (picture != nullptr) {
        ipictureOf(picture)->Release();
    }
}
