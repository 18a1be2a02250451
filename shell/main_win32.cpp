// The process entry point on Windows: the application loop over the Win32 shell, for the module's instance.
#include "shell/shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return runApplication(instance);
}
