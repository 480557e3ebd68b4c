// Text categories, their colours and the small output helpers.
#include "console/text_output.h"

#include "console/console.h"

namespace ravek {

// Turns a text category into a screen attribute and sends text to the screen, the transcript or
// both. Colours are looked up in the session record at the moment of the call, so a changed colour
// table shows only once a category is set again. Plain screen writers draw with whatever attribute
// was set last. The mirrored writers draw first and then pass the same text on, which goes nowhere
// while TranscriptOpen is false.
void ResetCategoryColours(ConsoleState& state) {
  auto& c = state.CategoryColours;
  c[static_cast<int>(TextCategory::Prompt)] = {0, 7};
  c[static_cast<int>(TextCategory::Normal)] = {15, 0};
  c[static_cast<int>(TextCategory::Italic)] = {9, 0};
  c[static_cast<int>(TextCategory::Deemphasized)] = {7, 0};
  c[static_cast<int>(TextCategory::Hidden)] = {14, 6};
  c[static_cast<int>(TextCategory::AppliedRule)] = {7, 0};
}

// With the default colours, Hidden {14, 6} gives 0x6E and Prompt {0, 7} gives 0x70. A foreground
// of 20 keeps its low four bits and gains bit 7: 0x84 on background 0.
uint8_t CategoryAttribute(const ConsoleState& state, TextCategory category) {
  const CategoryColour& c = state.CategoryColours[static_cast<int>(category)];
  uint8_t fg = c.foreground;
  uint8_t attr = fg & 0x0F;
  if (fg > 15) attr |= 0x80;  // a foreground above 15 blinks
  // The mask keeps the background out of bit 7, which carries the blink; a background of 8 comes
  // out as 0.
  attr |= static_cast<uint8_t>((c.background & 0x07) << 4);
  return attr;
}

void SetCategory(Console& in, TextCategory category) {
  in.screen.SetAttribute(CategoryAttribute(in.Record(), category));
}

void SetCategory(Console& in, char letter) {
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

// Ends in Normal whatever category was active before, so a caller writing in another one must set
// it again afterwards. Text past 255 characters is dropped.
void WritePrompt(Console& in, TextView text) {
  SetCategory(in, TextCategory::Prompt);
  in.screen.Write(text.substr(0, 255));
  SetCategory(in, TextCategory::Normal);
}

void WritePrompt(Console& in, std::string_view text) {
  WritePrompt(in, TextFromCp437(text));
}

void WriteScreen(Console& in, TextView text) {
  in.screen.Write(text);
}

void WriteScreen(Console& in, std::string_view text) {
  in.screen.Write(text);
}

void WriteScreenLine(Console& in, TextView text) {
  in.screen.Write(text);
  in.screen.LineEnd();
}

void WriteScreenLine(Console& in, std::string_view text) {
  in.screen.Write(text);
  in.screen.LineEnd();
}

// Both attributes are handed over as values, so no SetCategory call is needed around the count.
void WriteCountInPlace(Console& in, TextView prompt, int64_t count) {
  in.screen.WriteCountInPlace(prompt.substr(0, 255),
                              CategoryAttribute(in.Record(), TextCategory::Prompt), count,
                              CategoryAttribute(in.Record(), TextCategory::Normal));
}

void ScreenLineEnd(Console& in) {
  in.screen.LineEnd();
}

void WriteTranscript(Console& in, TextView text) {
  if (in.Record().TranscriptOpen) in.Transcribe(text);
}

void WriteTranscript(Console& in, std::string_view text) {
  if (in.Record().TranscriptOpen) in.Transcribe(TextFromCp437(text));
}

void WriteTranscriptLine(Console& in, TextView text) {
  if (!in.Record().TranscriptOpen) return;
  in.Transcribe(text);
  // The line end reaches Transcribe as a second call, apart from the text.
  in.Transcribe(U"\r\n");
}

void WriteTranscriptLine(Console& in, std::string_view text) {
  WriteTranscriptLine(in, TextFromCp437(text));
}

void WriteMirrored(Console& in, TextView text) {
  in.screen.Write(text);
  WriteTranscript(in, text);
}

void WriteMirrored(Console& in, std::string_view text) {
  WriteMirrored(in, TextFromCp437(text));
}

void WriteLineMirrored(Console& in, TextView text) {
  in.screen.Write(text);
  in.screen.LineEnd();
  WriteTranscriptLine(in, text);
}

void WriteLineMirrored(Console& in, std::string_view text) {
  WriteLineMirrored(in, TextFromCp437(text));
}

void FillToLineEnd(Console& in, char ch, bool newline) {
  int column = in.screen.CursorColumn();
  // From column 1 this writes 79 characters, from column 79 just one. At column 80 nothing is
  // written; the test also keeps a negative difference from becoming a huge size_t.
  if (column < kScreenColumns)
    in.screen.Write(std::string(static_cast<size_t>(kScreenColumns - column), ch));
  if (newline) in.screen.LineEnd();
}

bool IsMonochrome(const Console& in) {
  return in.monochrome;
}

}  // namespace ravek
