// The process entry point on Windows: the options of its command line, split into words as Windows splits
// them, then the application loop over the Win32 shell for the module's instance. A program with no console
// shows both its help and a refusal in a box.
#include "shell/options.h"
#include "shell/shell.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* helpCaption = "Ploven";

// The words after the program's name, in UTF-8; false when the command line cannot be read.
bool commandLineWords(std::vector<std::string>& words) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return false;
    }
    bool converted = true;
    for (int i = 1; i < count && converted; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(size > 0 ? size : 1, '\0');
        converted = size > 0 &&
                    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr) == size;
        word.resize(word.size() - 1);
        words.push_back(word);
    }
    LocalFree(wide);
    return converted;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::vector<std::string> words;
    ParsedOptions parsed{};
    if (commandLineWords(words)) {
        std::vector<const char*> arguments;
        for (const std::string& word : words) {
            arguments.push_back(word.c_str());
        }
        parsed = parseOptions(static_cast<int>(arguments.size()), arguments.data());
    } else {
        parsed.request = OptionsRequest::Refused;
        std::snprintf(parsed.error, sizeof parsed.error, "the command line cannot be read");
    }
    switch (parsed.request) {
    case OptionsRequest::Help:
        MessageBoxA(nullptr, optionsHelp(HelpLayout::Box), helpCaption, MB_ICONINFORMATION);
        return 0;
    case OptionsRequest::Refused: {
        char text[optionsErrorCapacity + 64];
        std::snprintf(text, sizeof text, "ploven: %s\n%s", parsed.error, optionsHint);
        showErrorMessage(text);
        return refusedOptionsStatus;
    }
    case OptionsRequest::Play:
        break;
    }
    useGameOptions(parsed.options);
    return runApplication(instance);
}
