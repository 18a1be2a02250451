// What only the page's playback of the draw list offers beside draw_list.h; the page's shell calls it.
#pragma once

// For a context that the browser took away and gave back, which holds none of what the playback made in it:
// the programs and the buffer are made again as they are needed.
void remakePlaybackObjects();
