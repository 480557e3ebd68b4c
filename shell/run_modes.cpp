// Running a session or a check from the command line: the console, the report and the
// interpreters, and the exit status.
#include "shell/run_modes.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "engine/derivation_table.h"
#include "engine/unicode.h"
#include "platform/console_backend.h"
#include "platform/dos_files.h"
#include "platform/plain_io.h"
#include "shell/interpreter.h"
#include "shell/run_report.h"

namespace ravek {
namespace {

// Set by SIGINT during a check; the keyboard reports it as a key waiting between lines.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  g_interrupted = 1;
}

// The keyboard of a check: no input at all (the prompt acts as X), except that an interrupt
// is a key that answers the batch file's "Stop Reading?" with yes.
class CheckKeyboard : public Keyboard {
 public:
  bool LineMode() const override { return true; }
  bool KeyWaiting() override { return g_interrupted != 0; }
  std::optional<Key> ReadKey() override {
    if (g_interrupted) return PlainKey('y');
    end_of_input_ = true;
    return std::nullopt;
  }
  std::optional<Text> ReadLine() override {
    end_of_input_ = true;
    return std::nullopt;
  }
};

// One interpreter over the current directory with the screen written line by line. With
// table, the table of its derivations is left there.
int RunPlain(Keyboard& keyboard, std::ostream& screen_out, RunReport& report,
             std::vector<std::string> lines, int jobs, DerivationTable* table = nullptr) {
  DosFiles files(".");
  Interpreter in(keyboard, files, std::move(lines));
  PlainOutput output(screen_out);
  in.screen.SetObserver(&output);
  in.monochrome = true;
  in.jobs = jobs;
  in.report = &report;
  in.table.SetNext(&report);
  // The user asked for the whole table: no limit on its columns.
  if (table) in.table.Table().SetFormLimit(0);
  int code = 1;
  try {
    code = RunInterpreter(in);
  } catch (const std::exception& e) {
    output.Finish(in.screen);
    in.screen.SetObserver(nullptr);
    std::fprintf(stderr, "ravek: fatal error: %s\n", e.what());
    return 2;
  }
  output.Finish(in.screen);
  in.screen.SetObserver(nullptr);
  if (table) *table = in.table.Table();
  return code;
}

// The records on standard output reached it: a script must be able to tell when they did
// not (a full disk, a closed or broken pipe). Says why on standard error.
bool RecordsWritten() {
  std::cout.flush();
  if (std::cout) return true;
  std::fprintf(stderr, "ravek: cannot write the records to standard output\n");
  return false;
}

void PrintReasons(const std::string& file, const RunReport& report) {
  const std::string prefix = file.empty() ? "ravek: " : "ravek: " + file + ": ";
  for (const std::string& reason : report.Reasons())
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), reason.c_str());
}

}  // namespace

int RunSession(const CommandLine& cl) {
  const bool records = cl.format != ReportFormat::Text;
  RunReport report(cl.format, records ? &std::cout : nullptr, cl.stats, false);
  report.BeginFile();
  int code = 0;
  if (records) {
    // Standard output is for the records alone: the screen goes to standard error.
    StdinLines keyboard(std::cin);
    code = RunPlain(keyboard, std::cerr, report, cl.lines, cl.jobs);
  } else {
    std::string error;
    std::unique_ptr<ConsoleBackend> backend = OpenConsoleBackend(&error);
    if (!backend) {
      std::fprintf(stderr, "ravek: %s\n", error.c_str());
      return 1;
    }
    DosFiles files(".");
    Interpreter in(backend->keyboard(), files, cl.lines);
    backend->Attach(in.screen);
    in.monochrome = backend->Monochrome();
    in.jobs = cl.jobs;
    in.report = &report;
    in.table.SetNext(&report);
    try {
      code = RunInterpreter(in);
    } catch (const std::exception& e) {
      // Give the terminal back before the report, so that it can be read.
      backend->Finish();
      std::fprintf(stderr, "ravek: fatal error: %s\n", e.what());
      return 2;
    }
    backend->Finish();
    // A script must be able to tell that the output it wanted was not written.
    if (int err = backend->OutputError()) {
      if (err != EPIPE)
        std::fprintf(stderr, "ravek: cannot write standard output: %s\n", std::strerror(err));
      if (code == 0) code = 1;
    }
  }
  report.Finish();
  // A file kept beside a residue report that could not be written.
  if (report.WorstStatus() == kCheckIncomplete) {
    PrintReasons("", report);
    return 2;
  }
  if (records && !RecordsWritten() && code == 0) code = 1;
  return code;
}

namespace {

// Checks each batch file of cl (the screen on screen_out); the table of the last file's
// derivations is left in table when one is given.
int CheckFiles(const CommandLine& cl, std::ostream& screen_out, DerivationTable* table) {
  const bool records = cl.format != ReportFormat::Text;
  RunReport report(cl.format, records ? &std::cout : nullptr, cl.stats, true);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;  // a second interrupt ends the program at once
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGINT, &action, &previous);
  DosFiles files(".");
  for (const std::string& argument : cl.lines) {
    report.BeginFile();
    // File names are of code page 437 (the file layer's names).
    const Text name = DecodeInputLine(argument);
    const auto beyond = std::find_if(name.begin(), name.end(), [](Char c) { return c >= 256; });
    const std::string file = Cp437FromText(name);
    if (beyond != name.end()) {
      report.Fail("the name holds " + CodePointLabel(CodePointOfChar(*beyond)) +
                  ", which the program cannot hold");
    } else if (g_interrupted) {
      report.Fail("interrupted");
    } else if (!files.Exists(file)) {
      report.Fail("file not found");
    } else {
      CheckKeyboard keyboard;
      const int code = RunPlain(keyboard, screen_out, report, {"L/" + file}, cl.jobs, table);
      if (code != 0) report.Fail("the program ended with status " + std::to_string(code));
      if (report.ResidueRunOpen()) report.Fail("residue checking ended before the end of the file");
    }
    PrintReasons(file, report);
  }
  report.Finish();
  sigaction(SIGINT, &previous, nullptr);
  // Records that did not arrive leave the check incomplete.
  if (records && !RecordsWritten()) return kCheckIncomplete;
  return report.WorstStatus();
}

}  // namespace

int RunCheck(const CommandLine& cl) {
  return CheckFiles(cl, cl.format != ReportFormat::Text ? std::cerr : std::cout, nullptr);
}

int RunTable(const CommandLine& cl) {
  // Standard output is for the table alone: the screen goes to standard error.
  DerivationTable table;
  const int status = CheckFiles(cl, std::cerr, &table);
  std::cerr.flush();
  const TableOutput out = table.Write(cl.table);
  if (!out.Ok()) {
    std::fprintf(stderr, "ravek: %s: %s\n", cl.lines.front().c_str(), out.message.c_str());
    return 2;
  }
  const bool written = std::fwrite(out.text.data(), 1, out.text.size(), stdout) == out.text.size();
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
    std::fprintf(stderr, "ravek: cannot write the table to standard output: %s\n",
                 std::strerror(errno));
    return 2;
  }
  return status;
}

}  // namespace ravek
