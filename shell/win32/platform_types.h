// The types that the shell's contract leaves to Win32, and its window procedure; shell/platform.h includes it
// on Windows.
#pragma once

#include <windows.h>

typedef HINSTANCE InstanceHandle;

struct WindowHandles {
    HWND windowHandle;
    HDC deviceContext;
    HGLRC glContext;
};

typedef WNDPROC WindowProcedure;

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam);
