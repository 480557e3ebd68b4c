// Messages on the screen: the interpreter's sink draws each message the engine reports (its
// prefix, its text from the catalogue or composed here, its argument), the title screen and
// the closing picture; and the yes/no question.
#include "shell/messages.h"

#include <array>
#include <string>

#include "console/line_input.h"
#include "console/text_output.h"
#include "engine/cp437.h"
#include "engine/unicode.h"
#include "shell/interpreter.h"
#include "shell/run_report.h"

namespace ravek {
namespace {

// The banner of the title screen as runs: 0 starts a new row (at column 15, one row lower
// than the last) with a run of "#"; the other bytes are run lengths, alternately "#" and
// blanks.
constexpr uint8_t kBanner[80] = {0, 6, 4, 2, 4, 2, 2, 2, 2, 6, 2, 2, 1, 2, 0, 2, 2, 2, 3, 4,
                                 3, 2, 2, 2, 2, 2, 6, 4, 0, 6, 2, 2, 2, 2, 3, 4, 3, 4, 4, 3,
                                 0, 4, 4, 6, 3, 4, 3, 2, 6, 3, 0, 2, 1, 2, 3, 2, 2, 2, 4, 2,
                                 4, 2, 6, 4, 0, 2, 2, 2, 2, 2, 2, 2, 4, 2, 4, 6, 2, 2, 1, 2};

void WriteHighlighted(Interpreter& in, std::string_view text) {
  SetCategory(in, TextCategory::Prompt);
  WriteScreen(in, text);
  SetCategory(in, TextCategory::Normal);
}

void DrawTitleScreen(Interpreter& in) {
  TextScreen& s = in.screen;
  s.ClearScreen();
  const uint8_t yellow = 14;
  int row = 3;
  int column = 15;
  bool hash = true;
  for (uint8_t b : kBanner) {
    if (b == 0) {
      ++row;
      column = 15;
      hash = true;
      continue;
    }
    for (int k = 0; k < b; ++k) s.PutCellAt(column++, row, hash ? '#' : ' ', yellow);
    hash = !hash;
  }
  const uint8_t green = 10;
  const std::string_view help = "Type ? for help";
  const std::string_view cond = "Type ?/distribution for conditions";
  for (size_t k = 0; k < help.size(); ++k)
    s.PutCellAt(6 + static_cast<int>(k), 23, static_cast<uint8_t>(help[k]), green);
  for (size_t k = 0; k < cond.size(); ++k)
    s.PutCellAt(6 + static_cast<int>(k), 24, static_cast<uint8_t>(cond[k]), green);
  SetCategory(in, TextCategory::Normal);
  s.MoveCursor(1, 25);
  s.FinishDrawnRows();
}

void DrawClosingPicture(Interpreter& in) {
  ScreenLineEnd(in);
  ScreenLineEnd(in);
  for (int i = 1; i <= 8; ++i) {
    std::string pattern = (i == 3 || i == 6) ? "# # # # # # # #" : "    #     #    ";
    std::string line(25 - i, ' ');
    line += pattern + "     " + pattern;
    WriteScreenLine(in, line);
  }
}

// "U+0261, like g U+0067": the code point, and the character of the code page it is
// easily taken for.
Text CharacterNotAvailableText(TextView argument) {
  Text text(argument);
  const char32_t cp = CharacterFromArgument(argument);
  if (const std::optional<char32_t> like = cp ? LookAlike(cp) : std::nullopt) {
    text += U", like ";
    text.push_back(CharFromCodePoint(*like));
    text += TextFromCp437(" " + CodePointLabel(*like));
  }
  return text;
}

void PressReturnForMore(Interpreter& in) {
  WriteHighlighted(in, "Press RETURN for More ");
  std::string discarded;
  ReadLineWithEcho(in, discarded, kInputLineCapacity);
  in.screen.LineEnd();
  in.screen.MoveCursor(1, 24);
  in.screen.ClearToEndOfRow();
}

}  // namespace

void ShowMessageWith(Interpreter& in, int n, std::string_view argument) {
  ReportWith(in, n, argument);
}

void ShowMessageWith(Interpreter& in, int n, TextView argument) {
  ReportWith(in, n, argument);
}

void ShowMessage(Interpreter& in, int n) {
  Report(in, n);
}

void Interpreter::CharacterNotAvailable(char32_t code_point) {
  ShowMessageWith(*this, kMessageCharacterNotAvailable, CharacterArgument(code_point));
}

void ScreenSink::Noted(int n) {
  if (in_.report) in_.report->MessageShown(in_, n);
}

void ScreenSink::Show(int n, TextView argument) {
  Interpreter& in = in_;
  ShellState& st = in.state;
  TextScreen& s = in.screen;
  if (n == 82) {
    DrawTitleScreen(in);
    return;
  }
  if (s.CursorColumn() != 1) s.LineEnd();
  s.MoveCursor(1, 25);

  if (n <= 55 || IsLateAttention(n)) {
    WriteHighlighted(in, "Atn: \a");
  } else if (n <= 83 || n == 95) {
    WriteScreen(in, "     ");
  }

  if (const MessageEntry m = CatalogueEntry(n); m.text != nullptr) {
    std::string text = m.text;
    if (n >= 84 && n <= 92) text.resize(76, ' ');
    if (m.highlighted)
      WriteHighlighted(in, text);
    else
      WriteScreen(in, text);
    if (m.line_end) s.LineEnd();
  } else {
    switch (n) {
      case 17:
        WriteHighlighted(in, "** Help Index Not Found **");
        s.LineEnd();
        WriteScreenLine(in, "        Check Location of ..\\rvkhelp");
        break;
      case 22:
        WriteScreenLine(in, st.CurrentFileName + " Not Found.");
        WriteScreen(in, "     Enter New File Name or RETURN to Quit: ");
        break;
      case 23:
        WriteScreenLine(in, st.CurrentFileName + " Exists.");
        WriteScreen(in, "     Enter New Name or RETURN to Write Over " + st.CurrentFileName + " ");
        break;
      case 24:
        WriteScreenLine(in, "Expected File Types: .RVK, .RV?, .MAX, .MX?, .RVB, .CSV or .TSV");
        WriteScreen(in, "     Enter New File Name or RETURN to Quit: ");
        break;
      case 25:
        WriteScreen(in, "Rules Edited But Not Saved. Save?");
        st.RulesUnsaved = AskYesNo(in);
        break;
      case 27:
        WriteScreen(in, "Matrix Edited But Not Saved. Save?");
        st.MatrixUnsaved = AskYesNo(in);
        break;
      case 64:
        s.LineEnd();
        WriteScreen(in, "No Surface Form -- continuing...");
        break;
      case 70:
        PressReturnForMore(in);
        break;
      case 71:
        WriteScreenLine(in, "Transcribing to " + st.TranscriptFileName + "...");
        break;
      case 73:
        WriteScreen(in, "Reading from Batch File...");
        s.MoveCursor(58, s.CursorRow());
        WriteScreenLine(in, "[Any Key Interrupts]");
        break;
      case 81:
        WriteScreenLine(in,
                        std::to_string(st.SuppressedCount) + " Messages Suppressed. (?/sm to see)");
        break;
      case 83:
        DrawClosingPicture(in);
        break;
      case kMessageCharacterNotAvailable: {
        // The character itself, which the code page cannot hold, goes to the screen alone
        // (a mark on a dotted circle); its code point is written everywhere.
        WriteScreen(in, MessageText(n));
        if (const char32_t cp = CharacterFromArgument(argument)) {
          if (IsCombiningMark(cp)) s.PutCodePoint(U'\u25CC');
          s.PutCodePoint(cp);
          WriteScreen(in, " ");
        }
        WriteScreenLine(in, CharacterNotAvailableText(argument));
        return;
      }
      case kMessageLookAlike:
      case kMessageLookAlikeSign: {
        // "Not a Phoneme: g U+0067, like ɡ U+0261": what was typed and what was meant.
        const auto [typed, meant] = LookAlikeFromArgument(argument);
        WriteScreen(in, MessageText(n));
        Text text;
        text.push_back(CharFromCodePoint(typed));
        text += TextFromCp437(" " + CodePointLabel(typed) + ", like ");
        text.push_back(CharFromCodePoint(meant));
        text += TextFromCp437(" " + CodePointLabel(meant));
        WriteScreenLine(in, text);
        return;
      }
      default:
        break;  // numbers without a text show only their prefix
    }
  }

  // "Loaded." and "Recompiled." never show an argument.
  if (n != 78 && n != 80 && !argument.empty()) WriteScreenLine(in, argument);
}

bool AskYesNo(Interpreter& in) {
  WriteScreen(in, " (y/n) ");
  for (;;) {
    std::optional<Key> k = in.keyboard.ReadKey();
    if (!k) return false;  // end of input answers "no"
    if (k->Extended()) continue;
    switch (k->code) {
      case 'Y':
      case 'y':
        return true;
      case 'N':
      case 'n':
        return false;
      default:
        break;
    }
  }
}

}  // namespace ravek
