// The options as the command line and the page's address give them: what each sound set plays, and why each
// unknown, malformed, repeated or conflicting one is refused.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The seats as three letters, player 1 first: '-' a person, or the computer at E, N or H; then " marks".
std::string described(const GameOptions& options) {
    // One letter is added for each of the three seats, so the result can be compared with literals
    // such as "E-H". Index 0 is player 1.
    std::string seats;
    for (int i = 0; i < 3; ++i) {
        // The computer flag is tested before the level, so a person's seat reads '-' whatever
        // level is stored for it. A level that is neither Easy nor Normal reads 'H'.
        seats += !options.seats.computer[i]                        ? '-'
                 : options.seats.level[i] == ComputerLevel::Easy   ? 'E'
                 : options.seats.level[i] == ComputerLevel::Normal ? 'N'
                                                                   : 'H';
    }
    return options.marks ? seats + " marks" : seats;
}

// The list holds the arguments alone, with no program name in front and no null pointer behind, so
// the count is what bounds it. An empty list passes a count of 0.
ParsedOptions parsed(const std::vector<const char*>& arguments) {
    return parseOptions(static_cast<int>(arguments.size()), arguments.data());
}

// Joins the arguments with single spaces for failure messages: {"--computer", "2,3"} becomes
// '--computer 2,3'. The quotes make an empty last argument visible as a space before the closing
// one.
std::string shown(const std::vector<const char*>& arguments) {
    std::string line;
    for (const char* argument : arguments) {
        line += std::string(line.empty() ? "" : " ") + argument;
    }
    return "'" + line + "'";
}

// The expected seats are written in the form described() returns, with " marks" included where the
// marks are on.
struct PlayCase {
    std::vector<const char*> arguments;
    const char* seats;
};

TEST(Options, SoundOnesChooseTheSeatsTheirLevelsAndTheMarks) {
    // Without --level a computer seat plays at Normal, so "2,3" alone gives "-NN". A single level
    // serves each listed seat, a value may follow '=' or stand as the next argument, and --level
    // may come before --computer.
    const PlayCase cases[] = {
        {{}, "---"},
        {{"--computer", "2,3"}, "-NN"},
        {{"--computer=2,3", "--level=hard"}, "-HH"},
        {{"--level", "easy", "--computer", "1"}, "E--"},
        // One level a seat, in the order the seats are listed.
        {{"--computer", "3,1", "--level", "hard,easy"}, "E-H"},
        {{"--computer", "1,2,3", "--level", "easy,normal,hard"}, "ENH"},
        {{"--marks"}, "--- marks"},
        {{"--marks", "--computer", "1,2,3", "--level", "hard"}, "HHH marks"},
    };
    for (const PlayCase& c : cases) {
        const ParsedOptions result = parsed(c.arguments);
        EXPECT_EQ(result.request, OptionsRequest::Play) << shown(c.arguments) << ": " << result.error;
        EXPECT_EQ(described(result.options), c.seats) << shown(c.arguments);
    }
}

TEST(Options, HelpEndsTheArgumentsOnceThoseBeforeItAreSound) {
    // Parsing stops at the first help option, so the "--unknown" behind it does not matter, nor
    // does a second "--help".
    const std::vector<const char*> helps[] = {
        {"--help"}, {"-h"}, {"--computer", "2", "--help", "--unknown"}, {"--help", "--help"}};
    for (const auto& arguments : helps) {
        EXPECT_EQ(parsed(arguments).request, OptionsRequest::Help) << shown(arguments);
    }
    // An error in front of --help still wins. That includes a conflict between options: "--level
    // hard" has no --computer by the time --help ends the arguments, so it is refused. "--help=me"
    // fails because of its value.
    const std::vector<const char*> refused[] = {
        {"--unknown", "--help"}, {"--level", "hard", "--help"}, {"--help=me"}};
    for (const auto& arguments : refused) {
        EXPECT_EQ(parsed(arguments).request, OptionsRequest::Refused) << shown(arguments);
    }
}

// The message is searched for a fragment, so its other wording can change without breaking a case.
struct RefusedCase {
    std::vector<const char*> arguments;
    // What the message must name.
    const char* says;
};

TEST(Options, UnknownMalformedRepeatedAndConflictingOnesAreRefusedWithTheReason) {
    // Names and levels match in full and by case, so "--comp" and "Hard" fail. An option that
    // follows --computer is not taken as its value, and a missing value is told apart from an
    // empty one. The semicolon in "1 computer seat;" pins the singular, since "seat" alone would
    // also match "seats".
    const RefusedCase cases[] = {
        // Unknown.
        {{"--unknown"}, "unknown option '--unknown'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--Computer", "2"}, "unknown option '--Computer'"},
        {{"--comp", "2"}, "unknown option '--comp'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--computer", "2", "3"}, "unexpected argument '3'"},
        // Malformed.
        {{"--computer"}, "'--computer' needs the seats"},
        {{"--computer", "--marks"}, "'--computer' needs the seats"},
        {{"--computer="}, "empty list of seats"},
        {{"--computer", ""}, "empty list of seats"},
        {{"--computer", "0"}, "seat '0'"},
        {{"--computer", "4"}, "seat '4'"},
        {{"--computer", "12"}, "seat '12'"},
        {{"--computer", "two"}, "seat 'two'"},
        {{"--computer", "2;3"}, "seat '2;3'"},
        {{"--computer", "2,,3"}, "'2,,3', which is no list"},
        {{"--computer", "2,"}, "'2,', which is no list"},
        {{"--computer", ",2"}, "',2', which is no list"},
        {{"--computer", "2,3,2"}, "seat 2 twice"},
        {{"--computer", "2", "--level"}, "'--level' needs a level"},
        {{"--computer", "2", "--level", "medium"}, "level 'medium'"},
        {{"--computer", "2", "--level", "Hard"}, "level 'Hard'"},
        {{"--computer", "2", "--level", "hard,"}, "'hard,', which is no list"},
        {{"--computer", "2", "--level="}, "empty list of levels"},
        {{"--computer", "1,2,3", "--level", "easy,easy,easy,easy"}, "more levels than there are seats"},
        {{"--marks=yes"}, "'--marks' takes no value"},
        // Repeated, even when they agree.
        {{"--computer", "2", "--computer", "3"}, "'--computer' is given more than once"},
        {{"--computer", "2", "--level", "hard", "--level=hard"}, "'--level' is given more than once"},
        {{"--marks", "--marks"}, "'--marks' is given more than once"},
        // Conflicting.
        {{"--level", "hard"}, "'--level' needs '--computer'"},
        {{"--computer", "2", "--level", "hard,easy"}, "2 levels for 1 computer seat;"},
        {{"--computer", "1,2,3", "--level", "hard,easy"}, "2 levels for 3 computer seats"},
    };
    for (const RefusedCase& c : cases) {
        const ParsedOptions result = parsed(c.arguments);
        EXPECT_EQ(result.request, OptionsRequest::Refused) << shown(c.arguments);
        // The position does not matter, only that the fragment occurs somewhere in the message.
        EXPECT_NE(std::string(result.error).find(c.says), std::string::npos)
            << shown(c.arguments) << " says \"" << result.error << "\", not \"" << c.says << "\"";
    }
}

TEST(Options, AnOverlongArgumentIsQuotedInPart) {
    // Both strings must outlive the cases, which keep only pointers to their characters.
    const std::string longName = "--" + std::string(5000, 'x');
    const std::string longSeats(5000, '1');
    const RefusedCase cases[] = {{{longName.c_str()}, "'--xxxx"},
                                 {{"--computer", longSeats.c_str()}, "seat '1111"}};
    for (const RefusedCase& c : cases) {
        const ParsedOptions result = parsed(c.arguments);
        // A wrong request ends the test here, as the error text means nothing unless the arguments
        // were refused.
        ASSERT_EQ(result.request, OptionsRequest::Refused);
        const std::string error = result.error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // With 5000 characters in the argument, a message under 120 can hold only its beginning,
        // which the search above has found after the opening quote.
        EXPECT_LT(error.size(), 120u) << error;
    }
}

// Both layouts name every option and level; a terminal's lines keep within 80 columns.
TEST(Options, TheHelpNamesEveryOptionAndLevel) {
    for (HelpLayout layout : {HelpLayout::Terminal, HelpLayout::Box}) {
        const std::string help = optionsHelp(layout);
        for (const char* word : {"--computer", "--level", "--marks", "--help", "easy", "normal", "hard"}) {
            EXPECT_NE(help.find(word), std::string::npos) << word;
        }
    }
    // The start of the line being measured; the loop moves it past each newline before the next
    // search begins from it.
    std::size_t start = 0;
    const std::string terminal = optionsHelp(HelpLayout::Terminal);
    for (std::size_t end = terminal.find('\n'); end != std::string::npos; end = terminal.find('\n', start)) {
        // The length leaves out the newline, so 79 characters pass and 80 fail.
        EXPECT_LT(end - start, 80u) << terminal.substr(start, end - start);
        start = end + 1;
    }
}

} // namespace
