// helpbuild: cuts "ravek.doc" in the current directory into the help files, the table
// of contents and the keyword index in the subdirectory "rvkhelp". It takes no
// arguments.
#include <unistd.h>

#include <iostream>

#include "helpbuild/help_builder.h"

int main() {
  return helpbuild::RunHelpBuild(std::cin, isatty(STDIN_FILENO) == 1, std::cout, std::cerr, ".");
}
