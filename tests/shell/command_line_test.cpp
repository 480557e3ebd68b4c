// Splitting the arguments: options anywhere, everything else an input line in order, and
// the errors a script must be told about.
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace ravek {
namespace {

TEST(CommandLine, OptionsAnywhereAndLinesInOrder) {
  CommandLine cl = ParseCommandLine(
      {"L/A.RVB", "--check", "-->x", "--format", "json", "-k", "--stats", "--format=tap", "B"});
  EXPECT_TRUE(cl.error.empty()) << cl.error;
  EXPECT_TRUE(cl.check);
  EXPECT_TRUE(cl.stats);
  EXPECT_EQ(cl.format, ReportFormat::Tap);  // the last one given
  // Statements may begin with "-", and "--" followed by no letter is a statement too.
  EXPECT_EQ(cl.lines, (std::vector<std::string>{"L/A.RVB", "-->x", "-k", "B"}));
}

TEST(CommandLine, ErrorsNameTheFault) {
  struct Case {
    std::vector<std::string> args;
    std::string needle;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"x", "--Check"}, "unknown option --Check"},
      {{"--format", "xml"}, "unknown format \"xml\""},
      {{"--format=JSON"}, "unknown format"},
      {{"--format"}, "--format needs a value"},
      {{"--stats=yes"}, "takes no value"},
      {{"--check"}, "needs at least one batch file"},
  };
  for (const Case& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.needle), std::string::npos) << c.args[0] << ": " << cl.error;
  }
  EXPECT_TRUE(ParseCommandLine({"--help", "--version"}).error.empty());
}

}  // namespace
}  // namespace ravek
