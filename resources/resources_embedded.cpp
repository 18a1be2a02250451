// FindResource over the table of resources compiled into the executable, on Linux and in the browser; the
// picture loader calls it.
#include "resources/resources.h"

#include "resources/embedded.h"

#include <strings.h>

bool findResource(std::uint16_t id, const char* type, const std::uint8_t** bytes, std::size_t* size) {
    for (std::size_t i = 0; i < embeddedResourceCount; ++i) {
        const EmbeddedResource& resource = embeddedResources[i];
        // Resource type names compare without regard to case, as on Windows.
        if (resource.id == id && strcasecmp(resource.type, type) == 0) {
            *bytes = resource.bytes;
            *size = resource.size;
            return true;
        }
    }
    return false;
}
