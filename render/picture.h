// The built-in pictures: a resource's bytes decoded into a picture canvas; the game set-up loads three.
#pragma once

#include "canvas.h"

#include <cstddef>
#include <cstdint>

constexpr std::uint16_t gameOverPictureId = 101;
constexpr std::uint16_t titlePictureId = 102;
constexpr std::uint16_t instructionsPictureId = 103;

// Both need the game window's GL context to be current.
bool loadPictureResource(Canvas& canvas, std::uint16_t id);
// Decodes straight from the bytes in memory; nothing is written to disk.
bool loadPictureCanvas(Canvas& canvas, const std::uint8_t* bytes, std::size_t size);
