// Fuzz target of the command-line arguments: every argument is an input line taken before
// the keyboard, so any mix of commands, options, statements, base forms, restarts and exits
// must end the session cleanly.
//
// Input: the arguments, separated by zero bytes; after a line feed of its own, the keys.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek::fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view keys;
  if (size_t split = bytes.find("\n\n"); split != std::string_view::npos) {
    keys = bytes.substr(split + 2);
    bytes = bytes.substr(0, split);
  }
  std::vector<std::string> args = Split(bytes, '\0');
  if (args.size() > 200) args.resize(200);
  EmptyWorkFolder();
  CopyDemo();
  RunSession(args, keys);
  return 0;
}
