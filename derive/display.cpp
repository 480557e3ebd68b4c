// The derivation display: each rule that applied with its number and text, the form after
// it at the derived-form column (the parts outside the constituent being cycled in the
// Hidden colours, skipped boundaries de-emphasised), the texts of "show" statements, and
// the stepping prompt. The transcript receives the same lines without colours.
#include "derive/display.h"

#include <string>

#include "console/text_output.h"
#include "derive/derivation.h"
#include "shell/interpreter.h"

namespace ravek {

namespace {

constexpr int kWrapWidth = 74;
constexpr std::string_view kTranscriptLineEnd = "\r\n";
// As wide as a three-digit number with its colon and blank, so that wrapped rows line up under the
// first character of the text.
constexpr std::string_view kWrapIndent = "     ";

std::string RightAligned(int number, size_t width) {
  std::string s = IntToText(number);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

// The statement is left without a line end so that ShowForm can put the derived form on the same
// row if there is room. When mode 'D' returns early, lines is not written, so a caller that reads
// it has to give it a value first.
void ShowStatement(Interpreter& in, int kind, int number, std::string_view text, int& lines,
                   char mode) {
  if (mode == 'D' && !in.state.AppliedRuleDisplay) return;
  TextScreen& screen = in.screen;
  if (screen.CursorColumn() != 1) {
    ScreenLineEnd(in);
    WriteTranscript(in, kTranscriptLineEnd);
  }
  const std::string number_text = RightAligned(number, 3);
  SetCategory(in, TextCategory::Italic);
  screen.Write(number_text);
  screen.Write(":");
  lines = 1;
  screen.SetAttribute(0);  // a blank in black on black
  screen.Put(' ');
  if (mode == 'D')
    SetCategory(in, TextCategory::AppliedRule);
  else if (kind < 23 || kind == 35)
    SetCategory(in, TextCategory::Deemphasized);
  else
    SetCategory(in, TextCategory::Normal);
  // The screen gets the text character by character while this copy gathers it with its breaks for
  // the transcript. The number is not counted: a text of 100 characters breaks once, after the
  // 74th, and leaves lines at 2.
  std::string wrapped;
  int run = 0;
  for (char c : text) {
    screen.Put(static_cast<uint8_t>(c));
    wrapped.push_back(c);
    if (++run == kWrapWidth) {
      run = 0;
      ScreenLineEnd(in);
      screen.Write(kWrapIndent);
      wrapped.append(kTranscriptLineEnd);
      wrapped.append(kWrapIndent);
      ++lines;
    }
  }
  SetCategory(in, TextCategory::Normal);
  if (in.state.TranscriptOpen) {
    if (kind == KindContinuation) WriteTranscript(in, kTranscriptLineEnd);
    WriteTranscript(in, number_text + ": " + wrapped);
  }
}

void Derivation::ShowForm() {
  TextScreen& screen = in_.screen;
  const int column = screen.CursorColumn();
  const int form_column = in_.state.DerivedFormColumn;
  // The form stays on the current row only if its column lies at least 3 beyond the cursor: with
  // form column 40, cursor column 37 stays and 38 starts a new row.
  const bool new_line = form_column < column + 3;
  if (in_.state.TranscriptOpen) {
    std::string t;
    if (new_line) {
      t.append(kTranscriptLineEnd);
      t.append(static_cast<size_t>(form_column), ' ');
    } else {
      // Cursor columns count from 1, so column - 1 characters already stand on the line. At column
      // 11 with form column 40, 30 blanks bring those 10 up to 40, the same offset as in the
      // new-line branch.
      t.append(static_cast<size_t>(form_column - column + 1), ' ');
    }
    PrintState state;
    for (int p = 1; p <= form_.Count; ++p) {
      const Segment& seg = form_.Segments[p];
      if (seg.Kind != KindPhoneme && phonemes_only_) continue;
      AppendDisplayText(in_, seg.TextView(), state, t);
    }
    t.append(kTranscriptLineEnd);
    WriteTranscript(in_, t);
  }
  if (new_line) ScreenLineEnd(in_);
  screen.MoveCursor(form_column, kScreenRows);
  const bool cycling = InCyclicLoop();
  PrintState state;
  std::string text;
  for (int p = 1; p <= form_.Count; ++p) {
    const Segment& seg = form_.Segments[p];
    const bool plain = seg.Kind != KindPhoneme;
    // This test has to come first: a boundary outside the domain is hidden even when boundaries
    // are being skipped. Outside a cyclic loop the domain limits play no part.
    if (cycling && (p < form_.DomainStart || p > form_.DomainEnd))
      SetCategory(in_, TextCategory::Hidden);
    else if (plain && skip_plain_)
      SetCategory(in_, TextCategory::Deemphasized);
    else
      SetCategory(in_, TextCategory::Normal);
    if (plain && phonemes_only_) continue;
    text.clear();
    AppendDisplayText(in_, seg.TextView(), state, text);
    screen.Write(text);
  }
  SetCategory(in_, TextCategory::Normal);
  ScreenLineEnd(in_);
  // The restriction to phonemes holds for one form, so a "%P" does not carry over to the next
  // display.
  phonemes_only_ = false;
}

// Writes only what follows the first apostrophe, carrying out the "%" codes on the way; a text
// without an apostrophe writes nothing. An unknown code stands for itself, so "%%" writes one
// percent sign.
void Derivation::ShowText() {
  const std::string_view text = rules_.Text(statement_index_);
  const size_t apostrophe = text.find('\'');
  if (apostrophe != std::string_view::npos) {
    for (size_t k = apostrophe + 1; k < text.size(); ++k) {
      const char c = text[k];
      if (c != '%') {
        WriteMirrored(in_, std::string_view(&text[k], 1));
        continue;
      }
      if (k + 1 >= text.size()) break;  // a "%" at the end writes nothing
      const char code = text[++k];
      switch (code) {
        case 'c':
          // The letter is used up even when it is none of the five, so "%cx" writes nothing and
          // changes no colour.
          if (k + 1 < text.size()) {
            const char letter = text[++k];
            if (letter == 'd' || letter == 'h' || letter == 'i' || letter == 'n' || letter == 'p')
              SetCategory(in_, letter);
          }
          break;
        case 'd':
          WriteMirrored(in_, "Derived Form:");
          break;
        case 'i':
          WriteMirrored(in_, "Intermediate:");
          break;
        case 'f':
          ShowForm();
          break;
        case 'P':
          phonemes_only_ = true;
          ShowForm();
          break;
        case 'l':
          ScreenLineEnd(in_);
          WriteTranscript(in_, kTranscriptLineEnd);
          break;
        case 'r':
          WriteMirrored(in_, IntToText(statement_index_));
          break;
        default:
          WriteMirrored(in_, std::string_view(&text[k], 1));
          break;
      }
    }
  }
  SetCategory(in_, TextCategory::Normal);
}

bool Derivation::StepPrompt() {
  // Choosing a hop switched stepping off; the next prompt reached switches it on again before it
  // asks.
  if (hop_pending_) {
    hop_pending_ = false;
    stepping_ = true;
  }
  TextScreen& screen = in_.screen;
  SetCategory(in_, TextCategory::Deemphasized);
  screen.Write("Stepping to: " + IntToText(statement_index_) + " ");
  static constexpr std::string_view kWords[][2] = {
      {"S", "tep "}, {"H", "op "}, {"L", "eap "}, {"Q", "uit ?: "}};
  for (const auto& w : kWords) {
    SetCategory(in_, TextCategory::Italic);
    screen.Write(w[0]);
    SetCategory(in_, TextCategory::Deemphasized);
    screen.Write(w[1]);
  }
  SetCategory(in_, TextCategory::Normal);
  char choice = 0;
  while (choice == 0) {
    std::optional<Key> key = in_.keyboard.ReadKey();
    if (!key) {
      choice = 'S';  // the end of input steps on
      break;
    }
    if (key->Extended()) continue;
    switch (key->code) {
      case ' ':
      case 'S':
      case 's':
        choice = 'S';
        break;
      case 'H':
      case 'h':
        choice = 'H';
        break;
      case 'L':
      case 'l':
        choice = 'L';
        break;
      case 'Q':
      case 'q':
        choice = 'Q';
        break;
      case kKeyReturn:
        // A line of its own (RETURN) steps on when keys come one line at a time.
        if (in_.keyboard.LineMode()) choice = 'S';
        break;
      default:
        break;
    }
  }
  bool go_on = true;
  switch (choice) {
    case 'L':
      stepping_ = false;
      break;
    case 'H':
      stepping_ = false;
      hop_pending_ = true;
      break;
    case 'Q':
      // The last stored statement is NextRuleNumber - 1, so this index lies beyond them all, and
      // the false result tells the caller not to go on.
      statement_index_ = rules_.NextRuleNumber + 1;
      stepping_ = false;
      go_on = false;
      break;
    default:
      break;
  }
  // The prompt went to the screen alone. Clearing its row and returning to column 1 lets
  // ShowStatement start there without ending a line first.
  screen.MoveCursor(1, kScreenRows);
  screen.ClearToEndOfRow();
  return go_on;
}

}  // namespace ravek
