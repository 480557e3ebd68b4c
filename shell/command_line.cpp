// Splitting the arguments into options and input lines. An argument is an option when it
// starts with "--" followed by a letter, so statements and forms that start with "-" (or
// "--" and a symbol) stay input lines.
#include "shell/command_line.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

namespace ravek {
namespace {

// The options that take no value.
constexpr std::pair<std::string_view, bool CommandLine::*> kFlags[] = {
    {"help", &CommandLine::help},
    {"version", &CommandLine::version},
    {"check", &CommandLine::check},
    {"stats", &CommandLine::stats},
};

// The length test comes first because arg[2] is read after it, so a bare "--" is an input line.
// The cast keeps isalpha defined for bytes above 127.
bool IsOption(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
         std::isalpha(static_cast<unsigned char>(arg[2]));
}

std::optional<ReportFormat> FormatNamed(const std::string& name) {
  if (name == "text") return ReportFormat::Text;
  if (name == "tsv") return ReportFormat::Tsv;
  if (name == "json") return ReportFormat::Json;
  if (name == "tap") return ReportFormat::Tap;
  return std::nullopt;
}

}  // namespace

// Stops at the first argument it cannot use and returns with error set, the fields holding what
// was read up to there, so the caller must look at error first. A repeated --format overrides the
// earlier one.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) {
      cl.lines.push_back(arg);
      continue;
    }
    const size_t eq = arg.find('=');
    // For "--format=tsv" eq is 8, so the name is the 6 characters "format" and the value is "tsv".
    // "--format=" gives an empty value, not a missing one, and is refused as an unknown format.
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::optional<std::string> value;
    if (eq != std::string::npos) value = arg.substr(eq + 1);
    const bool takes_value = name == "format";
    if (value && !takes_value) {
      cl.error = "option --" + name + " takes no value";
      return cl;
    }
    bool CommandLine::*flag = nullptr;
    for (const auto& [flag_name, member] : kFlags)
      if (name == flag_name) flag = member;
    if (flag) {
      cl.*flag = true;
    } else if (name == "format") {
      if (!value) {
        if (i + 1 >= args.size()) {
          cl.error = "option --format needs a value: text, tsv, json or tap";
          return cl;
        }
        // Advancing i keeps the value out of the input lines. It is taken even when it looks like
        // an option: "--format --check" reports the unknown format "--check".
        value = args[++i];
      }
      std::optional<ReportFormat> f = FormatNamed(*value);
      if (!f) {
        cl.error = "unknown format \"" + *value + "\" (use text, tsv, json or tap)";
        return cl;
      }
      cl.format = *f;
    } else {
      cl.error = "unknown option " + arg.substr(0, eq) + " (try --help)";
      return cl;
    }
  }
  // Tested after the loop because the batch files may follow --check.
  if (cl.check && cl.lines.empty() && !cl.help && !cl.version)
    cl.error = "--check needs at least one batch file";
  return cl;
}

}  // namespace ravek
