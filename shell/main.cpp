// The program entry of ravek: options and input lines from the arguments, then a session or
// a check (shell/run_modes.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/plain_io.h"
#include "shell/command_line.h"
#include "shell/run_modes.h"

namespace {

// Turns the process arguments into one outcome: a command-line error, the usage text, the version,
// a table run, a check or a session. The arguments are parsed once into a CommandLine, and main
// tests its fields in a fixed order, so the first one that applies decides and the later ones are
// not looked at. The first three outcomes end here; the others pass the same CommandLine to a run
// function, whose return value becomes the exit status. The usage text is only printed by its
// helper, which leaves the status to main.
void PrintUsage() {
  // The whole text is one printf format whose single %s takes RAVEK_VERSION. A percent sign added
  // to the text must be written as %%, or printf would look for an argument that is not passed.
  std::printf(
      "ravek %s - an interactive workbench for generative phonology\n"
      "\n"
      "Usage: ravek [OPTION]... [LINE]...\n"
      "       ravek --check [OPTION]... FILE.RVB...\n"
      "\n"
      "Every argument is one input line (UTF-8, as standard input), taken after\n"
      "CONFIG.RVB (if the current directory has one) and before the keyboard prompt\n"
      "\"Rvl: \", for example\n"
      "  ravek L/DEMO* \"<<kata\"\n"
      "Arguments that begin with \"--\" and a letter are options, wherever they stand.\n"
      "\n"
      "L/NAME.CSV or L/NAME.TSV builds the matrix from a feature chart (a table of\n"
      "segments by features, cells + - 0) and S/NAME.CSV or S/NAME.TSV writes the\n"
      "matrix as one, for example\n"
      "  ravek L/LANG.MAX S/LANG.CSV X\n"
      "\n"
      "When standard input or output is not a terminal, ravek runs in plain mode:\n"
      "each screen line is written to standard output and each read takes one line\n"
      "of standard input; at the end of input the prompt acts as X (exit).\n"
      "If standard output cannot be written, ravek stops and exits with status 1.\n"
      "\n"
      "Text files (rule sets, batch files) are read as UTF-8 when they are valid\n"
      "UTF-8, else as code page 437; a rule set is saved in the encoding it was read\n"
      "in, transcripts and residue reports in UTF-8. A line holding a character that\n"
      "is not one of the program's (code page 437) is refused with a message naming\n"
      "its code point (help: ?/2.1).\n"
      "\n"
      "Lines from a batch file (CONFIG.RVB included) write, append to and delete\n"
      "files only in the current directory, and ask at the keyboard before they\n"
      "delete one. Names beginning with \".\" are found only as spelled.\n"
      "\n"
      "In the line editor Ctrl-P and one key type an IPA letter, modifier letter or\n"
      "diacritic, after the ASCII spelling of IPA: Ctrl-P N gives eng, Ctrl-P S esh,\n"
      "Ctrl-P @ schwa, Ctrl-P : the length mark (the table: ?/8.2).\n"
      "\n"
      "  --check         run each batch file in plain mode and exit with 0 when every\n"
      "                  pair derived its expected form, 1 when there is residue, 2\n"
      "                  when a run could not be completed (reasons on standard error)\n"
      "  --format FMT    text (the screen, the default), tsv, json or tap: standard\n"
      "                  output then holds only the records (each residue pair, the\n"
      "                  changes since the last run, the totals, the rule statistics;\n"
      "                  with json also each derivation), the screen goes to standard\n"
      "                  error\n"
      "  --table FMT     check the one batch file as --check does and write the table of\n"
      "                  its derivations to standard output as md (Markdown), tex\n"
      "                  (LaTeX), csv or html, every form (W inside the program keeps\n"
      "                  the first 1000); the screen goes to standard error\n"
      "  --stats         rule statistics on the screen at the end of a residue run\n"
      "  --jobs N        derive the forms of a residue file N at a time at most (1\n"
      "                  derives one after another); the default is one per core,\n"
      "                  as many at work as keep up. The screen and the files are\n"
      "                  the same for every N\n"
      "  --help          show this text and exit\n"
      "  --version       show the version and exit\n"
      "\n"
      "A residue run of NAME.RVB also writes NAME.STA (rule statistics) and NAME.PRV\n"
      "(the forms it derived, compared by the next run) beside its report NAME.RES.\n"
      "\n"
      "Type ? at the prompt for the manual. The engine is also a library:\n"
      "libravek.so (C interface engine/ravek.h) and the Python module in\n"
      "bindings/python; make web builds a browser page over the same engine\n"
      "(build-web/web/index.html, index.html#demo opens the demo).\n",
      RAVEK_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments come from the shell in UTF-8: each input line among them is decoded as a
  // standard input line is when the session takes it, so that a character the program
  // cannot hold is named then (the options are ASCII).
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's name. For ravek L/DEMO* "<<kata", argc is 3 and
  // args becomes {"L/DEMO*", "<<kata"}, in the order typed.
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  const ravek::CommandLine cl = ravek::ParseCommandLine(args);
  // Tested before help and version, so a command line that sets an error is refused even when it
  // also asks for one of those.
  if (!cl.error.empty()) {
    // Standard error keeps the message out of redirected output. The text goes through %s, so a
    // percent sign within it is printed as it stands.
    std::fprintf(stderr, "ravek: %s\n", cl.error.c_str());
    // 2 differs from the 1 that --check gives for residue, so a calling script can tell a refused
    // command line from forms that failed.
    return 2;
  }
  if (cl.help) {
    PrintUsage();
    return 0;
  }
  // When both are set, help has already returned and the version line is not printed.
  if (cl.version) {
    std::printf("ravek %s\n", RAVEK_VERSION);
    return 0;
  }
  // An empty table means no table was asked for. This comes before the test of check, so a table
  // run wins if both are set.
  if (!cl.table.empty()) return ravek::RunTable(cl);
  return cl.check ? ravek::RunCheck(cl) : ravek::RunSession(cl);
}
