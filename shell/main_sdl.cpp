// The process entry point on Linux: the options, then the application loop over the SDL2 shell. The help goes
// to standard output and a refusal to standard error, as a command-line program's do.
#include "shell/options.h"
#include "shell/shell.h"

#include <cstdio>

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc - 1, argv + 1);
    switch (parsed.request) {
    case OptionsRequest::Help:
        std::fputs(optionsHelp(HelpLayout::Terminal), stdout);
        return 0;
    case OptionsRequest::Refused:
        std::fprintf(stderr, "ploven: %s\n%s\n", parsed.error, optionsHint);
        return refusedOptionsStatus;
    case OptionsRequest::Play:
        break;
    }
    useGameOptions(parsed.options);
    return runApplication(nullptr);
}
