// Fuzz target of batch files and residue checking: the input is a batch file, read either
// as CONFIG.RVB at the start or through L/ after the demo's matrix and rules are loaded.
// Its lines are commands, statements, "<<" base forms and "=?" expected forms in any order.
//
// Input: one byte of settings (bit 0: CONFIG.RVB), then the file's bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek::fuzz;
  if (size == 0) return 0;
  const bool config = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  EmptyWorkFolder();
  CopyDemo();
  WriteWorkFile(config ? "CONFIG.RVB" : "FUZZ.RVB", bytes);
  std::vector<std::string> args = {"L/DEMO.MAX", "L/DEMO.RVK"};
  if (!config) args.push_back("L/FUZZ.RVB");
  RunSession(args, "n\rn\r");
  return 0;
}
