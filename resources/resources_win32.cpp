// FindResource over the resources that windres compiled from ploven.rc; the picture loader calls it.
// Where it differs from resources_embedded.cpp: the table is the executable's own resource section, and the
// type's case is ignored by FindResourceA itself.
#include "resources/resources.h"

#include <windows.h>

bool findResource(std::uint16_t id, const char* type, const std::uint8_t** bytes, std::size_t* size) {
    const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return false;
    }
    // LoadResource of the executable's own module maps its image: nothing is to be freed.
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    *bytes = static_cast<const std::uint8_t*>(data);
    *size = SizeofResource(nullptr, found);
    return true;
}
