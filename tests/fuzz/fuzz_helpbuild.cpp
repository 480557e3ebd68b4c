// Fuzz target of helpbuild's reading of the manual: any text is cut into help files, a
// table of contents and an index, or refused with an exit code. What it writes is what the
// help viewer reads: whole records of the sizes the viewer expects.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_session.h"
#include "helpbuild/help_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek::fuzz;
  EmptyWorkFolder();
  WriteWorkFile("ravek.doc", std::string_view(reinterpret_cast<const char*>(data), size));
  std::ostringstream screen, errors;
  helpbuild::HelpBuilder builder(WorkFolder(), screen, errors);
  const int code = builder.Build();
  Require(code == helpbuild::kExitDone || code == helpbuild::kExitIncomplete ||
          code == helpbuild::kExitFileError);
  const auto help = WorkFolder() / "rvkhelp";
  std::error_code ec;
  if (code != helpbuild::kExitFileError && std::filesystem::exists(help / "RH-99999", ec)) {
    Require(std::filesystem::file_size(help / "RH-99999") % 42 == 0);
    Require(std::filesystem::file_size(help / "RH-00001") % 66 == 0);
  }
  return 0;
}
