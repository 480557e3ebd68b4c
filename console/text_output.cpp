// Text categories, their colours and the small output helpers.
#include "console/text_output.h"

#include "shell/interpreter.h"
#include "shell/transcript.h"

namespace ravek {

void ResetCategoryColours(ShellState& state) {
  auto& c = state.CategoryColours;
  c[static_cast<int>(TextCategory::Prompt)] = {0, 7};
  c[static_cast<int>(TextCategory::Normal)] = {15, 0};
  c[static_cast<int>(TextCategory::Italic)] = {9, 0};
  c[static_cast<int>(TextCategory::Deemphasized)] = {7, 0};
  c[static_cast<int>(TextCategory::Hidden)] = {14, 6};
  c[static_cast<int>(TextCategory::AppliedRule)] = {7, 0};
}

uint8_t CategoryAttribute(const ShellState& state, TextCategory category) {
  const CategoryColour& c = state.CategoryColours[static_cast<int>(category)];
  uint8_t fg = c.foreground;
  uint8_t attr = fg & 0x0F;
  if (fg > 15) attr |= 0x80;  // a foreground above 15 blinks
  attr |= static_cast<uint8_t>((c.background & 0x07) << 4);
  return attr;
}

void SetCategory(Interpreter& in, TextCategory category) {
  in.screen.SetAttribute(CategoryAttribute(in.state, category));
}

void SetCategory(Interpreter& in, char letter) {
  switch (letter) {
    case 'p':
      SetCategory(in, TextCategory::Prompt);
      break;
    case 'n':
      SetCategory(in, TextCategory::Normal);
      break;
    case 'i':
      SetCategory(in, TextCategory::Italic);
      break;
    case 'd':
      SetCategory(in, TextCategory::Deemphasized);
      break;
    case 'r':
      SetCategory(in, TextCategory::AppliedRule);
      break;
    case 'h':
      SetCategory(in, TextCategory::Hidden);
      break;
    default:
      break;
  }
}

void WritePrompt(Interpreter& in, std::string_view text) {
  SetCategory(in, TextCategory::Prompt);
  in.screen.Write(text.substr(0, 255));
  SetCategory(in, TextCategory::Normal);
}

void WriteScreen(Interpreter& in, std::string_view text) {
  in.screen.Write(text);
}

void WriteScreenLine(Interpreter& in, std::string_view text) {
  in.screen.Write(text);
  in.screen.LineEnd();
}

void ScreenLineEnd(Interpreter& in) {
  in.screen.LineEnd();
}

void WriteTranscript(Interpreter& in, std::string_view text) {
  if (in.state.TranscriptOpen) TranscriptWrite(in, text);
}

void WriteTranscriptLine(Interpreter& in, std::string_view text) {
  if (!in.state.TranscriptOpen) return;
  TranscriptWrite(in, text);
  TranscriptWrite(in, "\r\n");
}

void WriteMirrored(Interpreter& in, std::string_view text) {
  in.screen.Write(text);
  WriteTranscript(in, text);
}

void WriteLineMirrored(Interpreter& in, std::string_view text) {
  in.screen.Write(text);
  in.screen.LineEnd();
  WriteTranscriptLine(in, text);
}

void FillToLineEnd(Interpreter& in, char ch, bool newline) {
  int column = in.screen.CursorColumn();
  if (column < kScreenColumns)
    in.screen.Write(std::string(static_cast<size_t>(kScreenColumns - column), ch));
  if (newline) in.screen.LineEnd();
}

bool IsMonochrome(const Interpreter& in) {
  return in.monochrome;
}

}  // namespace ravek
