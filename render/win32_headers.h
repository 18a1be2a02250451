// windows.h for the shared headers that need it on Windows: without the rarely used parts, and without the
// min and max macros that would break std::numeric_limits<...>::min() in the files that include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
