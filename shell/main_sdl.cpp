// The process entry point on Linux: the application loop over the SDL2 shell.
#include "shell/shell.h"

int main(int, char**) {
    return runApplication(nullptr);
}
