// The console context: what the interactive layers below the shell need of a session —
// the screen, the keyboard, the line editor's state, the text colours, the input line, and
// the transcript that mirrored text goes to. The interpreter is one; the console's own
// parts take it by reference and never reach further up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/line_editor_state.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace ravek {

// The six text categories and their colours (foreground 0..15, background 0..7).
enum class TextCategory : uint8_t { Prompt, Normal, Italic, Deemphasized, Hidden, AppliedRule };
constexpr int kCategoryCount = 6;

struct CategoryColour {
  uint8_t foreground = 15;
  uint8_t background = 0;
};

// The part of the session record the console reads and writes. The shell's record extends
// it.
struct ConsoleState {
  Text InputLine;  // capacity 245
  std::array<CategoryColour, kCategoryCount> CategoryColours{};
  bool TranscriptOpen = false;
};

class Console {
 public:
  explicit Console(Keyboard& keyboard_in)
      : keyboard(keyboard_in), screen_storage_(std::make_unique<TextScreen>()) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  ConsoleState& Record() { return *record_; }
  const ConsoleState& Record() const { return *record_; }
  // Text for the open transcript (the shell's transcript file).
  virtual void Transcribe(TextView /*text*/) {}
  // A character came in that the program cannot hold; the shell shows it as a message.
  virtual void CharacterNotAvailable(char32_t /*code_point*/) {}

  Keyboard& keyboard;

 private:
  // The screen (cells with their marks, tens of kilobytes) lives apart from the session's
  // records, which a derivation reads all the time.
  std::unique_ptr<TextScreen> screen_storage_;

 public:
  TextScreen& screen = *screen_storage_;
  LineEditorState editor;
  // Set when the program should be treated as monochrome (no colours on the terminal).
  bool monochrome = false;

 protected:
  void BindRecord(ConsoleState& record) { record_ = &record; }

 private:
  ConsoleState own_record_;
  ConsoleState* record_ = &own_record_;
};

}  // namespace ravek
