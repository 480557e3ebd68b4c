// Test fixture for the matrix editor: an interpreter over a temporary directory, driven by
// scripted keys among which marks record the screen as it stands when the editor next
// waits for a key (the editor restores the screen when it ends, so a test looks at it
// through these records).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/text_output.h"
#include "engine/segment_inventory.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "shell/interpreter.h"
#include "shell/matrix_editor.h"
#include "support/harness.h"

namespace ravek::testing {

// The screen at a mark.
struct Shot {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  int column = 1;
  int row = 1;
  bool bell = false;  // the bell rang since the previous mark
  const Cell& At(int c, int r) const { return cells[(r - 1) * kScreenColumns + c - 1]; }
  std::string Row(int r) const {
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) out.push_back(static_cast<char>(At(c, r).ch));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  // The row in UTF-8 with the marks of its cells, trailing blanks removed.
  std::string RowUtf8(int r) const {
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) AppendCellUtf8(At(c, r), out);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  std::string Text() const {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) out += Row(r) + "\n";
    return out;
  }
};

class RecordingKeyboard : public Keyboard {
 public:
  void Watch(TextScreen* screen) { screen_ = screen; }
  void Push(Key k) { items_.push_back({k, false}); }
  void Ext(uint8_t scan_code) { Push(ExtendedKey(scan_code)); }
  void Type(const std::string& text) {
    for (unsigned char c : text) Push(PlainKey(c));
  }
  void Enter() { Push(PlainKey(kKeyReturn)); }
  void Mark() { items_.push_back({Key{}, true}); }
  // Keys in order; kMark among them records the screen there.
  void Push(const std::vector<Key>& keys) {
    for (const Key& k : keys)
      if (k == Key{0, 0})
        Mark();
      else
        Push(k);
  }

  bool LineMode() const override { return false; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> ReadKey() override {
    while (!items_.empty() && items_.front().mark) {
      items_.pop_front();
      Record();
    }
    if (items_.empty()) {
      end_of_input_ = true;
      return std::nullopt;
    }
    Key k = items_.front().key;
    items_.pop_front();
    return k;
  }
  std::optional<Text> ReadLine() override { return std::nullopt; }

  std::vector<Shot> shots;

 private:
  struct Item {
    Key key;
    bool mark;
  };
  void Record() {
    Shot s;
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        s.cells[(r - 1) * kScreenColumns + c - 1] = screen_->At(c, r);
    s.column = screen_->CursorColumn();
    s.row = screen_->CursorRow();
    s.bell = screen_->TakeBellPending();
    shots.push_back(s);
  }
  std::deque<Item> items_;
  TextScreen* screen_ = nullptr;
};

struct EditorSession {
  EditorSession() : files(dir.path().string()), in(keys, files, {}) {
    keys.Watch(&in.screen);
    ResetCategoryColours(in.state);
    SetCategory(in, TextCategory::Normal);
  }
  // A matrix as a load leaves it, under the given file name.
  void Matrix(const std::vector<std::string>& features, const std::vector<PhonemeSpec>& phonemes,
              const std::string& file_name = "TEST.MAX") {
    SetUpMatrix(in.inventory, features, phonemes);
    in.state.MatrixFileName = file_name;
  }
  void Run() {
    in.screen.TakeBellPending();
    RunMatrixEditor(in);
  }
  // The phoneme names in order, joined by ",".
  std::string Phonemes() const {
    std::string out;
    for (int i = 1; i <= in.inventory.PhonemeCount; ++i)
      out += (i > 1 ? "," : "") + testing::S(in.inventory.Phonemes[i].Name);
    return out;
  }
  std::string Features() const {
    std::string out;
    for (int k = 1; k <= in.inventory.FeatureCount; ++k)
      out += (k > 1 ? "," : "") + testing::S(in.inventory.Features[k].Name);
    return out;
  }
  // Phoneme i's signs for the real features.
  std::string Signs(int i) const {
    return std::string(in.inventory.Phonemes[i].Signs.data(), in.inventory.FeatureCount);
  }
  uint8_t PromptAttr() const { return CategoryAttribute(in.state, TextCategory::Prompt); }
  uint8_t NormalAttr() const { return CategoryAttribute(in.state, TextCategory::Normal); }

  TempDir dir;
  RecordingKeyboard keys;
  DosFiles files;
  Interpreter in;
};

// Keys for tables of key sequences; kMark records the screen.
inline constexpr Key kMark{0, 0};
inline constexpr Key kUp{0, scan::kUp}, kDown{0, scan::kDown}, kLeft{0, scan::kLeft},
    kRight{0, scan::kRight}, kIns{0, scan::kIns}, kDel{0, scan::kDel}, kF1{0, scan::kF1},
    kF3{0, scan::kF3}, kF4{0, scan::kF4}, kF5{0, scan::kF5}, kF6{0, scan::kF6}, kF9{0, scan::kF9},
    kCtrlLeft{0, scan::kCtrlLeft}, kCtrlRight{0, scan::kCtrlRight};
inline constexpr Key kEnter{kKeyReturn, 0};
inline Key Ch(char c) {
  return PlainKey(static_cast<uint8_t>(c));
}

// The status line texts (messages 84, 85, 86 and 87 begin so).
inline const std::string kCellsStatus =
    " F1:Save \xb3"
    "F5:Classify";
inline const std::string kNameStatus = " RETURN: Exit to Matrix";
inline const std::string kDeleteStatus = " Del to Confirm Deletion";
inline const std::string kMoveStatus = " Use Cursor Keys to Go to Destination";

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace ravek::testing
