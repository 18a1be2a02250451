// The types of the shell's contract for the scripted platform of the application loop's tests
// (test_shell.cpp), which plays every platform call from a script and logs it.
#pragma once

struct WindowRecord;

typedef const char* InstanceHandle;

struct WindowHandles {
    const char* windowHandle;
    const char* deviceContext;
    const char* glContext;
};

// The messages a script delivers to the game window.
enum class ScriptedMessage { Close, Toggle, EscapeTapped };

typedef void (*WindowProcedure)(WindowRecord& window, ScriptedMessage message);

void windowProc(WindowRecord& window, ScriptedMessage message);
