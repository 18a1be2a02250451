// The shell's contract on Win32 and WGL, with the window procedure and the pump. Where it differs from the
// SDL2 shell: the window system itself delivers the
// frames, as WM_PAINT messages of a window that is never validated, and the toggle as message WM_USER + 1.
#include "shell/shell.h"

#include "render/gl.h"
#include "shell/keys.h"

namespace {

// The pump's message record.
MSG messageRecord;

constexpr UINT toggleMessage = WM_USER + 1;
constexpr BYTE depthBits = 16;
constexpr DWORD fullScreenStyle = WS_POPUP;
constexpr DWORD fullScreenExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
constexpr DWORD windowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD windowedExStyle = WS_EX_APPWINDOW;

// Undoes the window and its device context, in the reverse order of their creation.
void releaseWindow(WindowRecord& window) {
    ReleaseDC(window.handles.windowHandle, window.handles.deviceContext);
    window.handles.deviceContext = nullptr;
    DestroyWindow(window.handles.windowHandle);
    window.handles.windowHandle = nullptr;
}

// A window that could not be made gives back the display mode and the cursor it took at once: the loop
// ends without destroying it.
bool refuseWindow(WindowRecord& window) {
    restoreDisplay(window);
    return false;
}

// A 64-bit pointer needs the pointer-sized slot.
WindowRecord* recordOf(HWND windowHandle) {
    // Null until WM_CREATE has stored the record, so windowProc has to check it.
    return reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(windowHandle, GWLP_USERDATA));
}

} // namespace

bool registerWindowClass(AppRecord& app, WindowProcedure windowProcedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // CS_OWNDC gives the window one device context for its whole life, so the pixel format and the
    // GL context stay bound to the same one.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = app.instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour stands in for a brush as its index plus one, so that index 0 is not taken
    // for no brush; COLOR_WINDOWTEXT is 8 and goes in as 9.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOWTEXT + 1));
    windowClass.lpszClassName = app.className;
    return RegisterClassExA(&windowClass) != 0;
}

// Its result is of no use to anyone: the process ends next.
void unregisterWindowClass(AppRecord& app) {
    UnregisterClassA(app.className, app.instance);
}

bool switchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bits) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof(DEVMODEA);
    // Only the fields named here count; the refresh rate is left to the driver.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    // CDS_FULLSCREEN makes the change temporary and leaves the stored mode alone, which is what
    // lets restoreDisplay go back to it.
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// Each step needs the one before it: window, device context, pixel format, GL context. A step that
// fails undoes the earlier ones and then gives the display back through refuseWindow.
bool createWindowOfStyle(WindowRecord& window, WindowStyle style) {
    PIXELFORMATDESCRIPTOR pixelFormat = {};
    pixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormat.nVersion = 1;
    pixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormat.iPixelType = PFD_TYPE_RGBA;
    pixelFormat.cColorBits = static_cast<BYTE>(window.colorBits);
    pixelFormat.cDepthBits = depthBits;
    RECT rect = {0, 0, window.width, window.height};

    DWORD windowStyle = windowedStyle;
    DWORD exStyle = windowedExStyle;
    switch (style) {
    case WindowStyle::FullScreen:
        // ShowCursor counts its calls, so this one needs exactly one ShowCursor(TRUE).
        // restoreDisplay makes it when window.fullScreen is set, so that flag has to agree with
        // the style.
        ShowCursor(FALSE);
        windowStyle = fullScreenStyle;
        exStyle = fullScreenExStyle;
        break;
    case WindowStyle::RefusedFullScreen:
        // No frame adjustment: the frame lies inside the full-screen size.
        break;
    case WindowStyle::Windowed:
        // Grows the rectangle outwards so that the client area keeps the wanted size. With a frame
        // of 8 pixels at the sides and bottom and 31 at the top, 640 x 480 becomes {-8, -31, 648,
        // 488}, a window of 656 x 519; hence the differences below rather than right and bottom
        // alone.
        AdjustWindowRectEx(&rect, windowedStyle, FALSE, windowedExStyle);
        break;
    }

    WindowHandles& handles = window.handles;
    // The last argument comes back in WM_CREATE, where windowProc ties the record to the window.
    handles.windowHandle = CreateWindowExA(exStyle, window.app->className, window.title, windowStyle, 0, 0,
                                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                           window.app->instance, &window);
    if (handles.windowHandle == nullptr) {
        return refuseWindow(window);
    }
    handles.deviceContext = GetDC(handles.windowHandle);
    if (handles.deviceContext == nullptr) {
        DestroyWindow(handles.windowHandle);
        handles.windowHandle = nullptr;
        return refuseWindow(window);
    }
    int format = ChoosePixelFormat(handles.deviceContext, &pixelFormat);
    // A window's pixel format can be set only once, so a failure here gives up the window as well.
    if (format == 0 || !SetPixelFormat(handles.deviceContext, format, &pixelFormat)) {
        releaseWindow(window);
        return refuseWindow(window);
    }
    handles.glContext = wglCreateContext(handles.deviceContext);
    if (handles.glContext == nullptr) {
        releaseWindow(window);
        return refuseWindow(window);
    }
    if (!wglMakeCurrent(handles.deviceContext, handles.glContext)) {
        wglDeleteContext(handles.glContext);
        handles.glContext = nullptr;
        releaseWindow(window);
        return refuseWindow(window);
    }
    ShowWindow(handles.windowHandle, SW_SHOWNORMAL);
    completeGameWindow(window);
    return true;
}

void destroyGameWindow(WindowRecord& window) {
    WindowHandles& handles = window.handles;
    if (handles.windowHandle != nullptr) {
        if (handles.deviceContext != nullptr) {
            // The context is released from the thread before it is deleted, and deleted before its
            // device context and window go.
            wglMakeCurrent(handles.deviceContext, nullptr);
            if (handles.glContext != nullptr) {
                wglDeleteContext(handles.glContext);
                handles.glContext = nullptr;
            }
            ReleaseDC(handles.windowHandle, handles.deviceContext);
            handles.deviceContext = nullptr;
        }
        DestroyWindow(handles.windowHandle);
        handles.windowHandle = nullptr;
    }
    restoreDisplay(window);
}

void restoreDisplay(WindowRecord& window) {
    if (window.fullScreen) {
        // A null mode returns to the one stored in the registry.
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }
}

LRESULT CALLBACK windowProc(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = recordOf(windowHandle);
    if (message == WM_CREATE) {
        const CREATESTRUCTA* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        return 0;
    }
    // Windows sends some messages, such as WM_NCCREATE, before WM_CREATE; without a record they
    // get the default handling.
    if (window == nullptr) {
        return DefWindowProcA(windowHandle, message, wParam, lParam);
    }
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            // The client size is packed in one value: 0x01E00280 gives 640 wide and 480 high.
            resizeClient(*window, LOWORD(lParam), HIWORD(lParam));
            return 0;
        }
        if (wParam == SIZE_MINIMIZED) {
            minimizeClient(*window);
            return 0;
        }
        break;
    case WM_PAINT:
        paintFrame(*window);
        return 0;
    case WM_CLOSE:
        // Not passed on, because DefWindowProc would destroy the window at once, with its GL
        // context still current.
        postQuit(*window);
        return 0;
    case WM_ERASEBKGND:
        // Keeps DefWindowProc from filling the client area with the class brush between frames.
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Alt combinations arrive as WM_SYSKEYDOWN and go to DefWindowProc, so Alt+F4 still closes
        // the window.
        if (setKey(*window->keys, wParam, message == WM_KEYDOWN)) {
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
        toggleFullScreen(*window);
        break;
    default:
        break;
    }
    return DefWindowProcA(windowHandle, message, wParam, lParam);
}

void pumpMessages(WindowRecord& window) {
    for (;;) {
        // The handle is read anew on each turn, since it may change while a message is handled.
        // WM_PAINT comes only when nothing else waits, so input and the toggle go ahead of the
        // next frame.
        if (PeekMessageA(&messageRecord, window.handles.windowHandle, 0, 0, PM_REMOVE)) {
            if (messageRecord.message == WM_QUIT) {
                return;
            }
            DispatchMessageA(&messageRecord);
        } else if (!window.visible) {
            // A hidden window gets no WM_PAINT, so the pump sleeps here instead of spinning.
            WaitMessage();
        }
    }
}

void postQuitToWindow(const WindowRecord& window) {
    // Posted to the window as an ordinary message, so it keeps its place behind those already
    // posted and passes the pump's filter; PostQuitMessage would mark the whole thread instead.
    PostMessageA(window.handles.windowHandle, WM_QUIT, 0, 0);
}

void swapBuffers(const WindowRecord& window) {
    SwapBuffers(window.handles.deviceContext);
}

std::uint32_t tickCount() {
    // Wraps to 0 after about 49.7 days; unsigned differences stay right across it, as from
    // 4294967290 to 4 is 10 ms.
    return GetTickCount();
}

void showErrorMessage(const char* text) {
    // Has no owner, so it can be shown when there is no game window; it returns once the user
    // closes it.
    MessageBoxA(nullptr, text, "Error", MB_ICONEXCLAMATION);
}
