// The game's options, parsed alike from the desktops' command lines and the page's address: who plays each
// seat, and whether the blocks carry marks. The entry points and the page's shell call it.
#pragma once

#include "core/seats.h"

#include <cstdint>

struct GameOptions {
    SeatSettings seats;
    bool marks;
};

enum class OptionsRequest : std::int32_t { Play, Help, Refused };

// Longer than any refusal: a fixed text with the offending argument cut to fit.
constexpr int optionsErrorCapacity = 192;

struct ParsedOptions {
    OptionsRequest request;
    // What to play with; every seat a person and no marks unless the arguments say otherwise.
    GameOptions options;
    // Why the arguments were refused: one line, with no program name before it.
    char error[optionsErrorCapacity];
};

// The status of a run whose options were refused, as command-line programs have it.
constexpr int refusedOptionsStatus = 2;

// The arguments after the program's name. Refused at the first that is unknown or malformed, or repeats
// an option; then when the options conflict. --help ends the arguments, once those before it are sound.
ParsedOptions parseOptions(int count, const char* const* arguments);

// What --help shows, the usage and every option: for a terminal, in lines within 80 columns; or for a box,
// which wraps its lines itself.
enum class HelpLayout { Terminal, Box };
const char* optionsHelp(HelpLayout layout);
// Said after a refusal.
extern const char* const optionsHint;
