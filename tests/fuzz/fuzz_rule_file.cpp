// Fuzz target of the rule-set file loader: any bytes split into lines (CR LF, LF, CR alone,
// ^Z ending the text), each line cut to the input line's capacity, then loaded statement by
// statement over the demo's matrix.
#include <cstddef>
#include <cstdint>

#include "engine/notation.h"
#include "engine/rule_store.h"
#include "fuzz/fuzz_session.h"
#include "shell/matrix_file.h"
#include "shell/rule_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  using namespace ravek::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = SplitRuleFile(bytes);
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  Require(lines.size() <= text.size());
  size_t kept = 0;
  for (const std::string& l : lines) {
    Require(l.size() <= static_cast<size_t>(kInputLineCapacity));
    Require(l.find_first_of("\r\n\x1a") == std::string::npos);
    kept += l.size();
  }
  Require(kept <= text.size());

  EmptyWorkFolder();
  CopyDemo();
  WriteWorkFile("FUZZ.RVK", bytes);
  ScriptedKeyboard keys;
  DosFiles files(WorkFolder().string());
  files.ConfineToRoot(true);
  auto in = std::make_unique<Interpreter>(keys, files, std::vector<std::string>{});
  InitialiseRuleLanguage(*in);
  ClearRuleStore(*in);
  ClearInventory(*in);
  if (size > 0 && (data[0] & 1)) {
    in->state.CurrentFileName = "DEMO.MAX";
    LoadMatrix(*in);
  }
  in->state.CurrentFileName = "FUZZ.RVK";
  in->state.LineOk = true;
  in->state.LoadingQuiet = true;
  Require(ReadRuleSetFile(*in));
  Require(in->rules.Count() <= static_cast<int>(lines.size()));
  // What was stored is written back as a rule-set file that reads back the same.
  const std::string once = EncodeText(RuleFileText(*in), TextEncoding::kUtf8);
  TextEncoding encoding;
  const std::vector<Text> again = DecodeRuleFile(once, encoding);
  Require(again.size() == static_cast<size_t>(in->rules.Count()));
  for (int i = 1; i <= in->rules.Count(); ++i) Require(again[i - 1] == in->rules.Text(i));
  return 0;
}
