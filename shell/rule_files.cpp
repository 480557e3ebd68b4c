// Reading and writing rule-set files (their lines are engine/rule_text's), and the save,
// insert, edit and remove commands.
#include "shell/rule_files.h"

#include <algorithm>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "engine/notation.h"
#include "engine/rule_store.h"
#include "engine/rule_text.h"
#include "engine/segment_inventory.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/listing.h"
#include "shell/matrix_editor.h"
#include "shell/messages.h"
#include "shell/statement_entry.h"

namespace ravek {

namespace {

// A prompt on a fresh bottom row, then the line editor on InputLine.
void EditAtPrompt(Interpreter& in, std::string_view prompt) {
  TextScreen& s = in.screen;
  if (s.CursorColumn() != 1) s.LineEnd();
  s.MoveCursor(1, 25);
  s.ClearToEndOfRow();
  WritePrompt(in, prompt);
  EditLine(in);
}

// Processes InputLine as a statement that takes number `at`: inserted before the statement
// of that number, or appended when `at` is beyond the last. True when it was stored.
bool EnterStatementAt(Interpreter& in, int at) {
  ShellState& st = in.state;
  const int before = in.rules.Count();
  st.RangeFrom = static_cast<int16_t>(at);  // the store's InsertAt
  st.InsertMode = at <= before;
  ProcessStatement(in);
  return in.rules.Count() > before;
}

// Takes statement `from` out and enters `text` at number `to` (numbered after the removal).
// A text the statement processor refuses (and the user does not correct) would lose the
// statement, so the old text goes back to its old place then. True when the new text was
// stored.
bool ReplaceStatement(Interpreter& in, int from, int to, const Text& text) {
  ShellState& st = in.state;
  const Text old_text(in.rules.Text(from));
  RemoveStatements(in, from, from);
  st.InputLine = text;
  if (EnterStatementAt(in, to)) return true;
  st.InputLine = old_text;
  st.LineOk = true;
  EnterStatementAt(in, from);
  st.LineOk = false;
  return false;
}

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

namespace {

// A rule-set file read as it streams in (the engine's splitting over a file reader).
struct FileSource {
  TextReader& reader;
  int Peek() {
    const int c = reader.PeekByte();
    return c == kRuleTextEnd ? -1 : c;
  }
  void Read() { reader.ReadByte(); }
};

}  // namespace

void LoadRuleFile(Interpreter& in) {
  ReadRuleSetFile(in);
}

bool ReadRuleSetFile(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk) return false;
  // Read as a stream, line by line; a file far larger than any rule set is refused unread.
  const std::optional<uint64_t> size = in.files.FileSize(st.CurrentFileName);
  TextReader reader;
  if (!size || *size > kRuleSetFileLimit || !reader.Open(in.files, st.CurrentFileName)) {
    ShowMessageWith(in, 10, st.CurrentFileName);
    return false;
  }
  // The rule set is written back in the encoding it was read in.
  st.RuleSetEncoding = reader.Encoding();
  const bool utf8 = reader.Encoding() == TextEncoding::kUtf8;
  ClearRuleStore(in);
  FileSource src{reader};
  while (st.LineOk) {
    std::optional<std::string> raw =
        NextRuleFileLine(src, utf8 ? kUtf8RuleLineBytes : kInputLineCapacity);
    if (!raw) break;
    if (in.rules.NextRuleNumber % 10 == 0) WriteScreen(in, ".");
    st.InputLine = DecodeRuleFileLine(*raw, reader.Encoding());
    ProcessStatement(in);
  }
  return true;
}

void WriteRuleFile(Interpreter& in) {
  const Text text = RuleFileText(in);
  // A rule set read in code page 437 stays so while its text fits the code page.
  if (!FitsCp437(text)) in.state.RuleSetEncoding = TextEncoding::kUtf8;
  WriteWholeFile(in, in.state.CurrentFileName, EncodeText(text, in.state.RuleSetEncoding));
}

bool SaveRules(Interpreter& in) {
  ShellState& st = in.state;
  st.WriteFailed = false;
  const std::optional<std::string> typed = FileNameBytes(in, st.InputLine);
  if (!typed) return false;
  std::string line = *typed;
  if (!line.empty()) line.erase(0, 1);
  if (!line.empty() && line[0] == '/') line.erase(0, 1);
  RemoveBlanks(line);

  // A name the program holds (the rule set's own, or the temporary fallback) passed the
  // checks once already, or is the program's own choice.
  bool own_name = false;
  std::string name;
  if (!line.empty()) {
    name = line;
  } else if (!st.RuleSetFileName.empty()) {
    name = st.RuleSetFileName;
    own_name = true;
  } else {
    ShowMessage(in, 26);
    name = ReadFileNameAnswer(in);
    if (name.empty()) {
      name = kTemporaryRuleSet;
      own_name = true;
    }
  }
  st.CurrentFileName = name.substr(0, kFileNameCapacity);
  UpperCase(st.CurrentFileName);
  st.OverwriteConfirmed = st.CurrentFileName == st.RuleSetFileName;

  FileKind kind = PrepareFileName(in, FileNameRequest{true, FileKind::RuleSetFile, own_name});
  if (st.LineOk && kind == FileKind::RuleSetFile) WriteRuleFile(in);
  if (!st.LineOk || kind != FileKind::RuleSetFile) {
    // The old file and the rules in memory are kept.
    if (st.WriteFailed) st.RuleSaveFailed = true;
    return false;
  }
  st.RulesUnsaved = false;
  st.RuleSaveFailed = false;
  st.RuleSetFileName = st.CurrentFileName;
  if (in.screen.CursorColumn() != 1) ScreenLineEnd(in);
  ShowFreeSpace(in);
  return true;
}

void InsertRules(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk || st.RangeIsText) return;
  if (st.RangeFrom == st.RangeTo) {
    // Typed lines go in before statement RangeFrom (the store's InsertAt, which moves on
    // past each statement stored) until a line of at most one character.
    st.InsertMode = true;
    for (;;) {
      st.InputLine.clear();
      EditAtPrompt(in, "Ins: ");
      if (in.editor.LineAbandoned || st.InputLine.size() <= 1) break;
      st.LineOk = true;
      const int before = in.rules.Count();
      ProcessStatement(in);
      if (in.rules.Count() > before) st.RulesUnsaved = true;
    }
  } else {
    // Statement a moves to just before statement b.
    const int a = st.RangeFrom;
    const int b = st.RangeTo;
    if (a >= 1 && a <= in.rules.Count()) {
      const int c = a < b ? b - 1 : b;
      if (ReplaceStatement(in, a, c, Text(in.rules.Text(a)))) st.RulesUnsaved = true;
    }
  }
  st.InsertMode = false;
}

void EditRule(Interpreter& in) {
  ShellState& st = in.state;
  const int count = in.rules.Count();
  if (st.RangeFrom == 1 && st.RangeTo == count) st.RangeFrom = st.RangeTo = in.rules.LastEntered;
  if (!st.LineOk) return;
  if (st.RangeIsText) {
    if (st.InputLine.find(U"matrix") != Text::npos) RunMatrixEditor(in);
    return;
  }
  const int at = st.RangeFrom;
  if (st.RangeFrom != st.RangeTo || count == 0 || at < 1 || at > count) return;
  st.InputLine = Text(in.rules.Text(at));
  EditAtPrompt(in, "Edt: ");
  if (!in.editor.LineAbandoned) {
    st.LineOk = true;
    if (ReplaceStatement(in, at, at, st.InputLine)) st.RulesUnsaved = true;
  }
  st.InsertMode = false;
}

// A batch file does not decide alone that a file goes: the user answers at the keyboard
// (in line mode a line of standard input; no input deletes nothing).
static bool ConfirmBatchDelete(Interpreter& in, const std::string& name) {
  if (in.screen.CursorColumn() != 1) ScreenLineEnd(in);
  in.screen.MoveCursor(1, kScreenRows);
  WriteScreen(in, "     Delete " + name + "?");
  return AskYesNo(in);
}

void RemoveRules(Interpreter& in) {
  ShellState& st = in.state;
  const int count = in.rules.Count();
  if (st.LineOk && !st.RangeIsText && count > 0) {
    if (st.RangeFrom == 1 && st.RangeTo == count && st.RangeFrom < st.RangeTo) {
      ShowMessage(in, 68);
      const bool yes = AskYesNo(in);
      ScreenLineEnd(in);
      if (yes) ClearRuleStore(in);
    } else if (st.RangeFrom >= 1 && st.RangeFrom <= st.RangeTo && st.RangeTo <= count) {
      RemoveStatements(in, st.RangeFrom, st.RangeTo);
      st.RulesUnsaved = true;
    } else if (st.RangeFrom > count) {
      ShowMessageWith(in, 95, IntToText(st.RangeFrom));
    }
  }
  std::optional<std::string> typed;
  if (st.LineOk && st.RangeIsText) typed = FileNameBytes(in, st.InputLine);
  if (typed) {
    const std::string name = TrimTrailingBlanks(*typed);
    if (name == "matrix" && in.inventory.FeatureCount > 1) {
      ClearInventory(in);
    } else if (RefusedFromBatch(in, name)) {
      // refused with its message
    } else if (st.LineFromBatch && !in.files.Exists(name)) {
      ShowMessage(in, 67);
    } else if (st.LineFromBatch && !ConfirmBatchDelete(in, name)) {
      ScreenLineEnd(in);  // the user kept the file
    } else if (!in.files.Remove(name)) {
      ShowMessage(in, 67);
    } else {
      if (in.screen.CursorColumn() != 1) ScreenLineEnd(in);
      WriteScreenLine(in, "     " + name + " deleted. " + FreeSpaceText(in) + " bytes now free.");
    }
  }
  in.rules.LastEntered = static_cast<int16_t>(in.rules.Count());
}

}  // namespace ravek
