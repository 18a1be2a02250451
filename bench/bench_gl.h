// The offscreen GL context shared by every drawing benchmark, made once per run.
#pragma once

// True once a 640 x 480 context is current and the scene state is prepared in it.
bool benchGlReady();
