// The game window, its GL context and display mode on Win32 and WGL, and its window procedure; the entry
// point calls these. Unlike the other shells, the window system itself delivers the frames, as WM_PAINT
// messages of a window that is never validated.
#include "window_win32.h"

#include "render/gl.h"

#include <cstring>

bool keepRunning;
bool fullScreenRequest;
std::uint32_t startTick;

namespace {

constexpr UINT toggleMessage = WM_USER + 1;
constexpr BYTE depthBits = 16;
constexpr DWORD fullScreenStyle = WS_POPUP;
constexpr DWORD fullScreenExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
constexpr DWORD windowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD windowedExStyle = WS_EX_APPWINDOW;

// Undoes the window and its device context, in the reverse order of their creation.
void releaseWindow(WindowRecord& window) {
    ReleaseDC(window.windowHandle, window.deviceContext);
    window.deviceContext = nullptr;
    DestroyWindow(window.windowHandle);
    window.windowHandle = nullptr;
}

// A window that could not be made gives back the display mode and the cursor it took at once: the loop
// ends without destroying it.
bool refuseWindow(WindowRecord& window) {
    restoreDisplay(window);
    return false;
}

// A 64-bit pointer needs the pointer-sized slot.
WindowRecord* recordOf(HWND windowHandle) {
    return reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(windowHandle, GWLP_USERDATA));
}

// One frame: the tick counter is read once, so the update and the drawing agree on the time.
void paintFrame(WindowRecord& window) {
    runFrame(millisecondsSince(startTick, GetTickCount()));
    SwapBuffers(window.deviceContext);
}

} // namespace

bool registerWindowClass(AppRecord& app, WNDPROC windowProcedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = app.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOWTEXT + 1));
    windowClass.lpszClassName = app.className;
    if (RegisterClassExA(&windowClass) == 0) {
        showErrorMessage("RegisterClassEx Failed!");
        return false;
    }
    return true;
}

bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

bool createGameWindow(WindowRecord& window) {
    PIXELFORMATDESCRIPTOR pixelFormat = {};
    pixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormat.nVersion = 1;
    pixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormat.iPixelType = PFD_TYPE_RGBA;
    pixelFormat.cColorBits = static_cast<BYTE>(window.colorBits);
    pixelFormat.cDepthBits = depthBits;
    RECT rect = {0, 0, window.width, window.height};

    DWORD style = windowedStyle;
    DWORD exStyle = windowedExStyle;
    if (window.fullScreen == 1) {
        if (switchDisplayMode(window.width, window.height, window.colorBits)) {
            ShowCursor(FALSE);
            style = fullScreenStyle;
            exStyle = fullScreenExStyle;
        } else {
            // The window keeps the full-screen size as its outer size, so its client area is smaller.
            showErrorMessage("Mode Switch Failed.\nRunning In Windowed Mode.");
            window.fullScreen = 0;
        }
    } else {
        AdjustWindowRectEx(&rect, windowedStyle, FALSE, windowedExStyle);
    }

    window.windowHandle =
        CreateWindowExA(exStyle, window.app->className, window.title, style, 0, 0, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, window.app->instance, &window);
    if (window.windowHandle == nullptr) {
        return refuseWindow(window);
    }
    window.deviceContext = GetDC(window.windowHandle);
    if (window.deviceContext == nullptr) {
        DestroyWindow(window.windowHandle);
        window.windowHandle = nullptr;
        return refuseWindow(window);
    }
    int format = ChoosePixelFormat(window.deviceContext, &pixelFormat);
    if (format == 0 || !SetPixelFormat(window.deviceContext, format, &pixelFormat)) {
        releaseWindow(window);
        return refuseWindow(window);
    }
    window.glContext = wglCreateContext(window.deviceContext);
    if (window.glContext == nullptr) {
        releaseWindow(window);
        return refuseWindow(window);
    }
    if (!wglMakeCurrent(window.deviceContext, window.glContext)) {
        wglDeleteContext(window.glContext);
        window.glContext = nullptr;
        releaseWindow(window);
        return refuseWindow(window);
    }
    ShowWindow(window.windowHandle, SW_SHOWNORMAL);
    window.visible = 1;
    reshapeViewport(window.width, window.height);
    std::memset(*window.keys, 0, sizeof(KeyTable));
    return true;
}

void destroyGameWindow(WindowRecord& window) {
    if (window.windowHandle != nullptr) {
        if (window.deviceContext != nullptr) {
            wglMakeCurrent(window.deviceContext, nullptr);
            if (window.glContext != nullptr) {
                wglDeleteContext(window.glContext);
                window.glContext = nullptr;
            }
            ReleaseDC(window.windowHandle, window.deviceContext);
            window.deviceContext = nullptr;
        }
        DestroyWindow(window.windowHandle);
        window.windowHandle = nullptr;
    }
    restoreDisplay(window);
}

void restoreDisplay(const WindowRecord& window) {
    if (window.fullScreen != 0) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }
}

void postQuit(WindowRecord& window) {
    PostMessageA(window.windowHandle, WM_QUIT, 0, 0);
    keepRunning = false;
}

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = recordOf(windowHandle);
    if (message == WM_CREATE) {
        const CREATESTRUCTA* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        return 0;
    }
    if (window == nullptr) {
        return DefWindowProcA(windowHandle, message, wParam, lParam);
    }
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            window->visible = 1;
            reshapeViewport(LOWORD(lParam), HIWORD(lParam));
            return 0;
        }
        if (wParam == SIZE_MINIMIZED) {
            window->visible = 0;
            return 0;
        }
        break;
    case WM_PAINT:
        paintFrame(*window);
        return 0;
    case WM_CLOSE:
        postQuit(*window);
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam <= 255) {
            (*window->keys)[wParam] = message == WM_KEYDOWN ? 1 : 0;
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // The screen saver and the monitor's power saving do not start.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) {
            return 0;
        }
        break;
    case toggleMessage:
        fullScreenRequest = !fullScreenRequest;
        PostMessageA(windowHandle, WM_QUIT, 0, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(windowHandle, message, wParam, lParam);
}

void showErrorMessage(const char* text) {
    MessageBoxA(nullptr, text, "Error", MB_ICONEXCLAMATION);
}
