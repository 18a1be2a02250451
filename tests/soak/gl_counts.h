// What the preloaded GL counter writes for the soak to read: the shared layout of the counts file.
#pragma once

struct GlCounts {
    long liveContexts;
    long liveTextures;
    long destroyedContexts;
    // Raised after every write, so that a reader sees that the game reached its GL at all.
    long updates;
};
