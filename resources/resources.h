// Resources compiled into the executable, found by number and type as FindResource does.
#pragma once

#include <cstddef>
#include <cstdint>

// False when the executable holds no such resource.
bool findResource(std::uint16_t id, const char* type, const std::uint8_t** bytes, std::size_t* size);
