// What the preloaded swap clock writes for the start-up benchmark: the shared layout of its file.
#pragma once

struct SwapClock {
    // CLOCK_MONOTONIC at the return of the first buffer swap, in nanoseconds; 0 until then.
    long firstSwapNs;
    long swaps;
};
