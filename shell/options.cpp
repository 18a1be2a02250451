// The game's options: the command line's words, or the page's address put as words, into seats and marks.
#include "shell/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Turns argument words into a ParsedOptions and composes the help text. parseOptions walks the
// words once, matching each against optionNames, and takeSeats and takeLevels only collect lists
// into a Parse. settle then checks the lists against each other and fills the seat settings, so
// --level may come before --computer. A failure at any stage goes through refuse, which stores the
// message and marks the request, and parsing stops there. The help has its own table, optionHelps,
// which helpFor lays out for a terminal or a box.
const char* const optionsHint = "Try 'ploven --help' for the options.";

namespace {

struct OptionHelp {
    const char* usage;
    const char* text;
};

constexpr const char* helpUsage = "Usage: ploven [--computer SEATS [--level LEVELS]] [--marks]";
constexpr const char* helpSummary =
    "Drop blocks, join four or more and score: a game for three players at one "
    "keyboard, where the computer can play any of the seats.";
// Printed in this order. The parser does not read this table: a new option needs an entry here for
// the help and another in optionNames to be recognised.
constexpr OptionHelp optionHelps[] = {
    {"--computer SEATS",
     "the computer plays these seats: player numbers 1 to 3, separated by commas, such as 2,3"},
    {"--level LEVELS", "how well it plays: easy, normal (the default) or hard; one level for every computer "
                       "seat, or one for each seat in the order of SEATS, such as hard,easy"},
    {"--marks",
     "a mark on each player's blocks beside the colour: a dot for player 1, a cross for player 2, a "
     "ring for player 3"},
    {"--help", "this text"},
};
constexpr const char* helpExample = "One player against two hard computers:";
constexpr const char* helpExampleCommand = "ploven --computer 2,3 --level hard";

// A terminal's lines: within this many columns, each option's text in a column of its own.
constexpr std::size_t terminalWidth = 79;
// Has to exceed the two leading spaces plus the longest usage: "--computer SEATS" makes 18, which
// leaves two spaces before the text. helpFor resizes the line to this width, so a longer usage
// would be cut.
constexpr std::size_t textColumn = 20;

// The words of `text` after `line`, which they continue, in lines of at most terminalWidth columns; each
// line after the first begins with `indent` spaces.
void appendWrapped(std::string& help, std::string line, const char* text, std::size_t indent) {
    const char* word = text;
    while (*word != '\0') {
        const char* end = std::strchr(word, ' ');
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - word) : std::strlen(word);
        // A line that holds just its indent, or an option's usage padded to exactly `indent`,
        // counts as having no words yet: the next word then starts right at the column, with no
        // space before it and no break.
        const bool lineHasWords = line.find_first_not_of(' ') != std::string::npos && line.size() > indent;
        // The 1 is the space before the word. After 70 columns a word of 8 letters still fits, at
        // 79; one of 9 would make 80 and moves to the next line. A word too long for any line is
        // left whole and runs over.
        if (lineHasWords && line.size() + 1 + length > terminalWidth) {
            help += line + "\n";
            line.assign(indent, ' ');
        } else if (lineHasWords) {
            line += ' ';
        }
        line.append(word, length);
        word = end != nullptr ? end + 1 : word + length;
    }
    help += line + "\n";
}

std::string helpFor(HelpLayout layout) {
    std::string help;
    if (layout == HelpLayout::Terminal) {
        appendWrapped(help, "", helpUsage, 0);
        appendWrapped(help, "", helpSummary, 0);
        help += "\n";
        for (const OptionHelp& option : optionHelps) {
            std::string line = "  " + std::string(option.usage);
            line.resize(textColumn, ' ');
            appendWrapped(help, line, option.text, textColumn);
        }
        help += "\n";
        appendWrapped(help, "", helpExample, 0);
        return help + "  " + helpExampleCommand + "\n";
    }
    // A box wraps its lines itself, in a font of its own: one paragraph an option.
    help = std::string(helpUsage) + "\n\n" + helpSummary + "\n\n";
    for (const OptionHelp& option : optionHelps) {
        help += std::string(option.usage) + ": " + option.text + "\n";
    }
    return help + "\n" + helpExample + "\n" + helpExampleCommand;
}

constexpr int seatCount = 3;
// Enough of an argument to recognise it in a message.
constexpr int quotedLength = 40;

// The values index Parse::given, so they must stay contiguous from 0, and optionCount must grow
// with them.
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
    // Indexed by Option; set as soon as the option is recognised, which is how a repeat is
    // noticed.
    bool given[optionCount];
    // The computer's seats (1 to 3) in the order given, and the levels in theirs.
    int seats[seatCount];
    int seatsGiven;
    // Kept apart from the seats until settle, since the two options may come in either order.
    ComputerLevel levels[seatCount];
    int levelsGiven;
};

// Formats the message, cut to fit the error buffer, and marks the request as refused. It always
// returns false, so that a caller can refuse and report failure in one return statement. A second
// call would replace the first message, so callers stop after one.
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
        // An empty item ends the walk without a call to `take`, so no message has been written for
        // it: the caller has to tell this case from a refusal. A trailing comma, as in "2,",
        // leaves such an item at the end.
        if (length == 0 || !take(item, length)) {
            return false;
        }
        if (end == nullptr) {
            return true;
        }
        item = end + 1;
    }
}

// Appends the seats to parse.seats in the order given, which settle needs to pair them with
// levels. Since each is from 1 to 3 and none repeats, the array of three cannot overflow.
bool takeSeats(Parse& parse, const char* list) {
    if (*list == '\0') {
        return refuse(parse, "option '--computer' has an empty list of seats; give them as 2,3");
    }
    bool itemRefused = false;
    const bool taken = forEachItem(list, [&](const char* item, int length) {
        // Assumed refused until the item is stored. When the walk fails, true means that a
        // specific message is already written, and false that the item was empty: "2,,3" stores 2,
        // clears this, then stops at the gap.
        itemRefused = true;
        if (length != 1 || item[0] < '1' || item[0] > '0' + seatCount) {
            // The item is not terminated at its comma, so the precision must be its own length,
            // capped at quotedLength; otherwise the message would quote the rest of the list too.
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
    // Only the empty item is left to report here; refusing again after an item's own message would
    // overwrite it.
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
        // Checked before the name is looked up, as this guards the array: unlike seats, levels may
        // repeat, so "hard,hard,hard,hard" would write past its end.
        if (parse.levelsGiven == seatCount) {
            return refuse(parse, "option '--level' has more levels than there are seats");
        }
        for (const LevelName& level : levelNames) {
            // Comparing the lengths first makes the match exact: strncmp alone would accept "h"
            // for "hard".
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
    // Asks whether the option was given at all; a missing --level is fine and means normal for the
    // computer's seats.
    if (parse.given[static_cast<int>(Option::Level)] && parse.seatsGiven == 0) {
        return refuse(parse, "option '--level' needs '--computer': it says how the computer plays");
    }
    // One level serves any number of seats, so only a longer list has to match the count.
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
        // Levels pair with seats by position in the list, not by seat number: "--computer 3,1
        // --level hard,easy" makes seat 3 hard and seat 1 easy. A single level is read from index
        // 0 for every seat.
        seats.level[index] = levels == 0 ? ComputerLevel::Normal : parse.levels[levels == 1 ? 0 : i];
    }
    return true;
}

// Takes a length because the name may run on into "=value". Only the full name matches, so an
// abbreviation such as "--comp" is unknown; null when nothing matches.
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
    // Zeroed, so nothing is given, both lists are empty and marks are off until an argument
    // changes that.
    Parse parse{};
    parse.parsed.request = OptionsRequest::Play;
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        const bool shortHelp = std::strcmp(argument, "-h") == 0;
        // A word that is someone's value never reaches this test, since the option before it has
        // already consumed it.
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
            // The count is tested first, so that the word after the last is never read. A
            // following word that begins with '-' is taken as the next option, not as the value:
            // "--computer --marks" is refused for lacking its seats.
            if (i + 1 == count || arguments[i + 1][0] == '-') {
                refuse(parse, option->option == Option::Computer
                                  ? "option '--computer' needs the seats the computer plays, such as 2,3"
                                  : "option '--level' needs a level: easy, normal or hard");
                return parse.parsed;
            }
            // Steps past the value, so the loop does not read it as an argument of its own. It may
            // be an empty string, which takeSeats and takeLevels refuse themselves.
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
            // Help is granted only if the options before it also agree: "--level hard --help" is
            // refused for want of --computer, even if that would follow.
            if (settle(parse)) {
                parse.parsed.request = OptionsRequest::Help;
            }
            return parse.parsed;
        }
    }
    // The result can be dropped: on a conflict, refuse has already put the request and message
    // into what is returned.
    settle(parse);
    return parse.parsed;
}

const char* optionsHelp(HelpLayout layout) {
    // Both texts are built on the first call and kept, so the returned pointer stays valid after
    // the call and the caller must not free it.
    static const std::string terminal = helpFor(HelpLayout::Terminal);
    static const std::string box = helpFor(HelpLayout::Box);
    return layout == HelpLayout::Terminal ? terminal.c_str() : box.c_str();
}
