// The program entry of ravek: arguments, the console backend (terminal or plain), and the
// interpreter over the current directory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "shell/interpreter.h"

namespace {

void PrintUsage() {
  std::printf(
      "ravek %s - an interactive workbench for generative phonology\n"
      "\n"
      "Usage: ravek [LINE]...\n"
      "\n"
      "Every argument is one input line, taken after CONFIG.RVB (if the current\n"
      "directory has one) and before the keyboard prompt \"Rvl: \", for example\n"
      "  ravek L/DEMO* \"<<kata\"\n"
      "\n"
      "When standard input or output is not a terminal, ravek runs in plain mode:\n"
      "each screen line is written to standard output and each read takes one line\n"
      "of standard input; at the end of input the prompt acts as X (exit).\n"
      "If standard output cannot be written, ravek stops and exits with status 1.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "Type ? at the prompt for the manual.\n",
      RAVEK_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ravek %s\n", RAVEK_VERSION);
      return 0;
    }
    args.emplace_back(argv[i]);
  }
  std::string error;
  std::unique_ptr<ravek::ConsoleBackend> backend = ravek::OpenConsoleBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "ravek: %s\n", error.c_str());
    return 1;
  }
  ravek::DosFiles files(".");
  ravek::Interpreter in(backend->keyboard(), files, std::move(args));
  backend->Attach(in.screen);
  in.monochrome = backend->Monochrome();
  int code = 1;
  try {
    code = ravek::RunInterpreter(in);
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
  return code;
}
