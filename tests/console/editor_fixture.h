// A fixture for the console tests: an interpreter over a keyboard that records, each time a
// key is asked for, what the screen and the input line look like at that moment.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/interpreter.h"
#include "support/harness.h"

namespace ravek::testing {

// A sequence of keys built up readably: text, control letters, extended keys.
struct KeySeq {
  std::vector<Key> keys;
  KeySeq& Text(std::string_view text) {
    for (unsigned char c : text) keys.push_back(PlainKey(c));
    return *this;
  }
  // Text the terminal marked as pasted.
  KeySeq& Paste(std::string_view text) {
    for (unsigned char c : text) keys.push_back(Key{c, 0, true});
    return *this;
  }
  KeySeq& Ctrl(char letter) {
    keys.push_back(PlainKey(static_cast<uint8_t>(letter & 0x1F)));
    return *this;
  }
  KeySeq& Code(uint8_t code) {
    keys.push_back(PlainKey(code));
    return *this;
  }
  KeySeq& Ext(uint8_t scan_code) {
    keys.push_back(ExtendedKey(scan_code));
    return *this;
  }
  KeySeq& Enter() { return Code(kKeyReturn); }
  KeySeq& Repeat(const KeySeq& other, int times) {
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), other.keys.begin(), other.keys.end());
    return *this;
  }
};

// The state seen when a key was asked for: the result of all keys before it.
struct Snapshot {
  std::string line;
  Text text;  // the line itself
  int column = 0;
  int row = 0;
  bool bell = false;
  std::array<std::string, kScreenRows + 1> rows;  // 1-based, trimmed
  std::array<std::string, kScreenRows + 1> utf8;  // the same in UTF-8, marks included
};

class ProbeKeyboard : public Keyboard {
 public:
  bool LineMode() const override { return false; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> ReadKey() override {
    if (on_read) on_read();
    if (keys.empty()) {
      end_of_input_ = true;
      return std::nullopt;
    }
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<Text> ReadLine() override { return std::nullopt; }

  std::deque<Key> keys;
  std::function<void()> on_read;
};

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() : files(dir.path().string()), in(keyboard, files, {}) {
    keyboard.on_read = [this] { snapshots.push_back(Take()); };
  }

  Snapshot Take() {
    Snapshot s;
    s.line = S(in.state.InputLine);
    s.text = in.state.InputLine;
    s.column = in.screen.CursorColumn();
    s.row = in.screen.CursorRow();
    s.bell = in.screen.TakeBellPending();
    for (int r = 1; r <= kScreenRows; ++r) {
      s.rows[r] = in.screen.RowTrimmed(r);
      s.utf8[r] = in.screen.RowUtf8(r);
    }
    return s;
  }

  // Writes the prompt at the start of a cleared bottom row, as the callers do.
  void Prompt(std::string_view prompt = "Rvl: ") {
    in.screen.MoveCursor(1, kScreenRows);
    in.screen.ClearToEndOfRow();
    WritePrompt(in, prompt);
  }

  // Prompts, sets the line to `prefill`, and edits it with `keys`.
  void Edit(const std::string& prefill, const KeySeq& keys) { EditText(T(prefill), keys); }
  void EditText(const Text& prefill, const KeySeq& keys) {
    snapshots.clear();
    Prompt();
    in.state.InputLine = prefill;
    keyboard.keys.assign(keys.keys.begin(), keys.keys.end());
    (void)in.screen.TakeBellPending();
    EditLine(in);
  }

  // Stores lines in the history by typing each and pressing Enter.
  void Store(const std::vector<std::string>& lines) {
    for (const auto& l : lines) Edit("", KeySeq().Text(l).Enter());
  }

  // The state when the last key was asked for: after every key but the one that ended the
  // line (Enter, Esc), or after all of them when the keys ran out.
  const Snapshot& BeforeLastKey() const { return snapshots.back(); }

  TempDir dir;
  ProbeKeyboard keyboard;
  DosFiles files;
  Interpreter in;
  std::vector<Snapshot> snapshots;
};

inline std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The line position shown at a screen place when the line's first row is `top`.
inline int PositionAt(int column, int row, int top) {
  return (row - top) * 74 + (column - 5);
}

}  // namespace ravek::testing
