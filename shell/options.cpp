// The game's options: the command line's words, or the page's address put as words, into seats and marks.
#include "shell/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Lines short enough for a terminal of 80 columns.
const char* const optionsHelp =
    "Usage: ploven [--computer SEATS [--level LEVELS]] [--marks]\n"
    "Drop blocks, join four or more and score: a game for three players at one\n"
    "keyboard, where the computer can play any of the seats.\n"
    "\n"
    "  --computer SEATS  the computer plays these seats: player numbers 1 to 3,\n"
    "                    separated by commas, such as 2,3\n"
    "  --level LEVELS    how well it plays: easy, normal (the default) or hard;\n"
    "                    one level for every computer seat, or one for each seat\n"
    "                    in the order of SEATS, such as hard,easy\n"
    "  --marks           a mark on each player's blocks beside the colour: a dot\n"
    "                    for player 1, a cross for player 2, a ring for player 3\n"
    "  --help            this text\n"
    "\n"
    "One player against two hard computers: ploven --computer 2,3 --level hard\n";

const char* const optionsHint = "Try 'ploven --help' for the options.";

namespace {

constexpr int seatCount = 3;
// Enough of an argument to recognise it in a message.
constexpr int quotedLength = 40;

enum class Option { Computer, Level, Marks, Help };
constexpr int optionCount = 4;

struct OptionName {
    const char* name;
    Option option;
    bool takesValue;
};

constexpr OptionName optionNames[] = {
    {"computer", Option::Computer, true},
    {"level", Option::Level, true},
    {"marks", Option::Marks, false},
    {"help", Option::Help, false},
};

struct LevelName {
    const char* name;
    ComputerLevel level;
};

constexpr LevelName levelNames[] = {
    {"easy", ComputerLevel::Easy},
    {"normal", ComputerLevel::Normal},
    {"hard", ComputerLevel::Hard},
};

// What the arguments have said so far.
struct Parse {
    ParsedOptions parsed;
    bool given[optionCount];
    // The computer's seats (1 to 3) in the order given, and the levels in theirs.
    int seats[seatCount];
    int seatsGiven;
    ComputerLevel levels[seatCount];
    int levelsGiven;
};

bool refuse(Parse& parse, const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vsnprintf(parse.parsed.error, sizeof parse.parsed.error, format, values);
    va_end(values);
    parse.parsed.request = OptionsRequest::Refused;
    return false;
}

// The items of a comma-separated list, each handed to `take` with its length; false at the first empty one
// or the first that `take` refuses.
template <typename Take> bool forEachItem(const char* list, Take take) {
    const char* item = list;
    for (;;) {
        const char* end = std::strchr(item, ',');
        const int length = static_cast<int>(end != nullptr ? end - item : std::strlen(item));
        if (length == 0 || !take(item, length)) {
            return false;
        }
        if (end == nullptr) {
            return true;
        }
        item = end + 1;
    }
}

bool takeSeats(Parse& parse, const char* list) {
    if (*list == '\0') {
        return refuse(parse, "option '--computer' has an empty list of seats; give them as 2,3");
    }
    bool itemRefused = false;
    const bool taken = forEachItem(list, [&](const char* item, int length) {
        itemRefused = true;
        if (length != 1 || item[0] < '1' || item[0] > '0' + seatCount) {
            return refuse(parse, "option '--computer' names seat '%.*s': the seats are 1, 2 and 3",
                          length < quotedLength ? length : quotedLength, item);
        }
        const int seat = item[0] - '0';
        for (int i = 0; i < parse.seatsGiven; ++i) {
            if (parse.seats[i] == seat) {
                return refuse(parse, "option '--computer' names seat %d twice", seat);
            }
        }
        parse.seats[parse.seatsGiven++] = seat;
        itemRefused = false;
        return true;
    });
    if (!taken && !itemRefused) {
        return refuse(parse, "option '--computer' has '%.*s', which is no list of seats such as 2,3",
                      quotedLength, list);
    }
    return taken;
}

bool takeLevels(Parse& parse, const char* list) {
    if (*list == '\0') {
        return refuse(parse, "option '--level' has an empty list of levels; give one such as hard");
    }
    bool itemRefused = false;
    const bool taken = forEachItem(list, [&](const char* item, int length) {
        itemRefused = true;
        if (parse.levelsGiven == seatCount) {
            return refuse(parse, "option '--level' has more levels than there are seats");
        }
        for (const LevelName& level : levelNames) {
            if (static_cast<int>(std::strlen(level.name)) == length &&
                std::strncmp(level.name, item, length) == 0) {
                parse.levels[parse.levelsGiven++] = level.level;
                itemRefused = false;
                return true;
            }
        }
        return refuse(parse, "option '--level' names level '%.*s': the levels are easy, normal and hard",
                      length < quotedLength ? length : quotedLength, item);
    });
    if (!taken && !itemRefused) {
        return refuse(parse, "option '--level' has '%.*s', which is no list of levels such as hard,easy",
                      quotedLength, list);
    }
    return taken;
}

// The options together, once each is sound on its own.
bool settle(Parse& parse) {
    const int levels = parse.levelsGiven;
    if (parse.given[static_cast<int>(Option::Level)] && parse.seatsGiven == 0) {
        return refuse(parse, "option '--level' needs '--computer': it says how the computer plays");
    }
    if (levels > 1 && levels != parse.seatsGiven) {
        return refuse(
            parse,
            "option '--level' has %d levels for %d computer seat%s; give one level, or one for each seat",
            levels, parse.seatsGiven, parse.seatsGiven == 1 ? "" : "s");
    }
    SeatSettings& seats = parse.parsed.options.seats;
    for (int i = 0; i < parse.seatsGiven; ++i) {
        const int index = parse.seats[i] - 1;
        seats.computer[index] = true;
        seats.level[index] = levels == 0 ? ComputerLevel::Normal : parse.levels[levels == 1 ? 0 : i];
    }
    return true;
}

const OptionName* findOption(const char* name, int length) {
    for (const OptionName& option : optionNames) {
        if (static_cast<int>(std::strlen(option.name)) == length &&
            std::strncmp(option.name, name, length) == 0) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

ParsedOptions parseOptions(int count, const char* const* arguments) {
    Parse parse{};
    parse.parsed.request = OptionsRequest::Play;
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        const bool shortHelp = std::strcmp(argument, "-h") == 0;
        if (!shortHelp && std::strncmp(argument, "--", 2) != 0) {
            refuse(parse, argument[0] == '-' ? "unknown option '%.*s'" : "unexpected argument '%.*s'",
                   quotedLength, argument);
            return parse.parsed;
        }
        const char* name = shortHelp ? "help" : argument + 2;
        const char* equals = std::strchr(name, '=');
        const int nameLength = static_cast<int>(equals != nullptr ? equals - name : std::strlen(name));
        const OptionName* option = findOption(name, nameLength);
        if (option == nullptr) {
            refuse(parse, "unknown option '%.*s'", quotedLength, argument);
            return parse.parsed;
        }
        bool& given = parse.given[static_cast<int>(option->option)];
        if (given) {
            refuse(parse, "option '--%s' is given more than once", option->name);
            return parse.parsed;
        }
        given = true;
        const char* value = nullptr;
        if (equals != nullptr) {
            if (!option->takesValue) {
                refuse(parse, "option '--%s' takes no value", option->name);
                return parse.parsed;
            }
            value = equals + 1;
        } else if (option->takesValue) {
            if (i + 1 == count || arguments[i + 1][0] == '-') {
                refuse(parse, option->option == Option::Computer
                                  ? "option '--computer' needs the seats the computer plays, such as 2,3"
                                  : "option '--level' needs a level: easy, normal or hard");
                return parse.parsed;
            }
            value = arguments[++i];
        }
        switch (option->option) {
        case Option::Computer:
            if (!takeSeats(parse, value)) {
                return parse.parsed;
            }
            break;
        case Option::Level:
            if (!takeLevels(parse, value)) {
                return parse.parsed;
            }
            break;
        case Option::Marks:
            parse.parsed.options.marks = true;
            break;
        case Option::Help:
            if (settle(parse)) {
                parse.parsed.request = OptionsRequest::Help;
            }
            return parse.parsed;
        }
    }
    settle(parse);
    return parse.parsed;
}
