// The program's arguments: options ("--" and a letter, anywhere among the arguments) and
// input lines (everything else, in order, as today). Parsing never exits; the program entry
// acts on the result.
#pragma once

#include <string>
#include <vector>

namespace ravek {

// How residue results and derivations are written: text is the screen as ever; the others
// put records alone on standard output.
enum class ReportFormat { Text, Tsv, Json, Tap };

struct CommandLine {
  bool help = false;
  bool version = false;
  // The input lines are batch files to check; the exit status says how they went.
  bool check = false;
  // Rule statistics on the screen at the end of each residue run.
  bool stats = false;
  ReportFormat format = ReportFormat::Text;
  std::vector<std::string> lines;  // input lines, or with check the batch files
  // Set when the arguments cannot be used; the program then exits with status 2.
  std::string error;
};

// Options: --help, --version, --check, --stats, --format NAME or --format=NAME.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace ravek
