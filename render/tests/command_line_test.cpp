// What lumpet-render says about itself: --version, and the exit statuses that
// --help (and so the man page made from it) promises.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "render/tests/tool.h"
#include "version/version.h"

namespace {

// The codes listed under "Exit status:" in --help, up to the next empty line.
std::set<int> statedStatuses(const std::string& help)
{
    std::set<int> codes;
    // The + 1 steps over the newline before the heading, so the first getline below takes the
    // heading itself and the loop starts at the first code. The heading must be there: the caller
    // asserts that before it calls this.
    std::istringstream lines(help.substr(help.find("\nExit status:\n") + 1));
    std::string line;
    std::getline(lines, line);
    // Two spaces, one digit, two spaces, then text. A line of any other shape before the empty
    // one, such as a wrapped description, fails the test.
    const std::regex entry(R"(^  (\d)  \S.*)");
    while (std::getline(lines, line) && !line.empty()) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, entry)) << line;
        codes.insert(std::stoi(match[1]));
    }
    return codes;
}

}  // namespace

TEST(CommandLine, VersionIsTheProjectVersion)
{
    const tool::Outcome outcome = tool::run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, std::string("lumpet-render ") + kVersionText + "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(CommandLine, ExitsWithTheStatusesHelpStates)
{
    const tool::Outcome help = tool::run({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos);
    ASSERT_NE(help.out.find("\nExit status:\n"), std::string::npos) << help.out;

    tool::Folder folder;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {"done", {"--list"}, 0},
        {"the work failed", {folder / "missing.wav", folder / "out.wav"}, 1},
        {"a command line that cannot be run", {"--block", "0", "--list"}, 2},
    };
    // Collects what the runs really returned. Comparing sets checks both ways: a status that help
    // states but no case produces fails, and so does one produced but not stated. A new status in
    // the help therefore needs a new case here.
    std::set<int> given;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--plugin", testhost::pluginPath()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const int status = tool::run(arguments).status;
        EXPECT_EQ(status, c.status);
        given.insert(status);
    }
    EXPECT_EQ(statedStatuses(help.out), given);
}
