// Fuzz target of the derivation engine: the input chooses a few statements (built from the
// notation's tokens, or raw bytes) that are entered through the statement processor over a
// small feature matrix, and then base forms of up to 245 bytes that are derived with and
// without the display. Every derivation must end (within the engine's limits) without
// touching memory outside the form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/derive.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/display.h"
#include "shell/interpreter.h"
#include "shell/statement_entry.h"

namespace {

using namespace ravek;

// An entry listed twice, such as "/" or "__", is twice as likely to be picked. Picks are byte
// modulo table length, so adding or removing an entry changes what saved inputs decode to.
const char* const kTokens[] = {
    "a",
    "e",
    "i",
    "u",
    "p",
    "b",
    "m",
    "s",
    "z",
    "th",
    "#",
    "+",
    "[",
    "]",
    "_",
    "x",
    " ",
    " ",
    "-->",
    "-->",
    "==>",
    "/",
    "/",
    "__",
    "__",
    "...",
    "...1",
    "...2",
    "(",
    ")",
    "{|",
    "|}",
    "{+voc}",
    "{-voc}",
    "{+hi}",
    "{-bk}",
    "{A bk}",
    "{-A bk}",
    "{+voc A bk}",
    "{+nas}",
    "{B hi -A voi}",
    "{+voc -nas}",
    "1",
    "2",
    "3",
    ",",
    "->",
    "1->{+hi}",
    "2,1",
    "1,2,1",
    "{",
    "}",
    "{+zz}",
    "\x01",
    "=?",
    "<<",
};

// Indexed by the line's head byte modulo 36; the six empty entries leave some lines without a
// prefix. Head 40 gives entry 4, an empty one, and head 16 gives "-v*2 ".
const char* const kPrefixes[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "[>",
    "[> syn cyc",
    "<]",
    "{[",
    "]}",
    "** ",
    "-i* ",
    "+i* ",
    "-o* ",
    "+v*1 ",
    "-v*2 ",
    "][ skp-",
    "][ skp+",
    "][ ssc+",
    "][ mcpi+",
    "][ atdf+",
    "][ ats+",
    "][ dbc+",
    "][ rbi!",
    "][ cyc cat: [N",
    "][ cyc cat: [_",
    "][ CYC CAT: [",
    "/[ show '%f%d%P%cp",
    "/[ hide",
    "/[ step",
    "/[ run",
    "][ kw zz =#",
    "][ V == {+voc}",
    "[] remark",
    "            ",
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool More() const { return pos < size; }
  // Past the end this yields 0 instead of failing, so an input of any length decodes to a complete
  // run.
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

std::string MakeLine(Reader& r) {
  std::string line;
  uint8_t head = r.Byte();
  if (head < 16) {
    // Raw bytes up to the next zero byte.
    while (r.More() && line.size() < 250) {
      uint8_t c = r.Byte();
      if (c == 0) break;
      line.push_back(static_cast<char>(c));
    }
    return line;
  }
  line = kPrefixes[head % (sizeof(kPrefixes) / sizeof(kPrefixes[0]))];
  int n = r.Byte() % 24;
  for (int k = 0; k < n && r.More(); ++k) {
    line += kTokens[r.Byte() % (sizeof(kTokens) / sizeof(kTokens[0]))];
    // Tested after the append, so a line can pass 240 by most of a token; the final substr brings
    // it back to 245.
    if (line.size() > 240) break;
  }
  return line.substr(0, 245);
}

std::string MakeForm(Reader& r) {
  std::string form;
  uint8_t head = r.Byte();
  int n = r.Byte();
  if (head < 64) {
    for (int k = 0; k < n && r.More() && form.size() < 245; ++k)
      form.push_back(static_cast<char>(r.Byte()));
  } else {
    static const char* const kSymbols[] = {"a", "e",  "i", "u", "p", "b", "m", "s",
                                           "z", "th", "[", "]", "#", "+", " ", "kw"};
    // A head of 192 or more asks for the longest form whatever n says, yet n has already been
    // read, so the byte layout is the same for every head.
    int len = head >= 192 ? 245 : n;
    for (int k = 0; k < len && form.size() < 245; ++k)
      form += kSymbols[(r.More() ? r.Byte() : k * 7) % 16];
  }
  // A two-letter symbol added at length 244 makes 246, hence the cut.
  return form.substr(0, 245);
}

}  // namespace

// Bytes are used in a fixed order: flags, statement count, statements, form count, forms. The
// interpreter is new for each input, but its rules and state carry over from one statement or form
// to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  ScriptedKeyboard keys;
  DosFiles files("/nonexistent-ravek-fuzz");
  Interpreter in(keys, files, {});
  testing::LoadDeriveMatrix(in.inventory);
  in.derive.StepLimit = 2'000'000;
  in.screen.MoveCursor(1, 25);
  uint8_t flags = r.Byte();
  in.state.PadSymbols = (flags & 1) != 0;
  // Inverted, so a zero flags byte leaves the display on.
  in.state.AppliedRuleDisplay = (flags & 2) == 0;

  int statements = 1 + r.Byte() % 10;
  for (int k = 0; k < statements && r.More(); ++k) {
    in.state.InputLine = TextFromCp437(MakeLine(r));
    // Set before each statement so that a refusal of the previous one does not carry over.
    in.state.LineOk = true;
    in.state.RuleOk = true;
    ProcessStatement(in);
  }
  int forms = 1 + r.Byte() % 4;
  // Unlike the statement loop, this does not stop at the end of input: at least one form, possibly
  // empty, is derived.
  for (int k = 0; k < forms; ++k) {
    const Text form = TextFromCp437(MakeForm(r));
    in.state.LineOk = true;
    in.state.RuleOk = true;
    if (k == 0) {
      in.state.InputLine = form;
      DeriveBaseForm(in);
    } else {
      DeriveQuietly(in, form);
    }
    if (in.derive.DerivedText.size() > 245) std::abort();
  }
  return 0;
}
