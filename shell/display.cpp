// The derivation display: each rule that applied with its number and text, the form after
// it at the derived-form column (the parts outside the constituent being cycled in the
// Hidden colours, skipped boundaries de-emphasised), the texts of "show" statements, and
// the stepping prompt: the interpreter's observer of a derivation. The transcript
// receives the same lines without colours.
#include "shell/display.h"

#include <string>
#include <utility>

#include "console/text_output.h"
#include "engine/derive.h"
#include "engine/residue.h"
#include "engine/rule_store.h"
#include "engine/segment_encoding.h"
#include "engine/unicode.h"
#include "shell/batch.h"
#include "shell/interpreter.h"
#include "shell/run_report.h"
#include "shell/transcript.h"

namespace ravek {

namespace {

constexpr int kWrapWidth = 74;
constexpr TextView kTranscriptLineEnd = U"\r\n";
constexpr TextView kWrapIndent = U"     ";

Text RightAligned(int number, size_t width) {
  Text s = NumberText(number);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

void ShowStatement(Interpreter& in, int kind, int number, TextView text, int& lines, Char mode) {
  if (mode == 'D' && !in.state.AppliedRuleDisplay) return;
  TextScreen& screen = in.screen;
  if (screen.CursorColumn() != 1) {
    ScreenLineEnd(in);
    WriteTranscript(in, kTranscriptLineEnd);
  }
  const Text number_text = RightAligned(number, 3);
  SetCategory(in, TextCategory::Italic);
  screen.Write(number_text);
  screen.Write(U":");
  lines = 1;
  screen.SetAttribute(0);  // a blank in black on black
  screen.Put(' ');
  if (mode == 'D')
    SetCategory(in, TextCategory::AppliedRule);
  else if (kind < 23 || kind == 35)
    SetCategory(in, TextCategory::Deemphasized);
  else
    SetCategory(in, TextCategory::Normal);
  Text wrapped;
  int run = 0;
  for (Char c : text) {
    screen.PutChar(c);
    wrapped.push_back(c);
    // A combining mark sits on the column of its letter.
    if (c >= 0x300 && IsCombiningMark(CodePointOfChar(c))) continue;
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
    WriteTranscript(in, number_text + U": " + wrapped);
  }
}

void DisplayObserver::ShowForm(const FormView& view) {
  const WordForm& form_ = view.form;
  const bool phonemes_only_ = view.phonemes_only;
  TextScreen& screen = in_.screen;
  const int column = screen.CursorColumn();
  const int form_column = in_.state.DerivedFormColumn;
  const bool new_line = form_column < column + 3;
  if (in_.state.TranscriptOpen) {
    Text t;
    if (new_line) {
      t.append(kTranscriptLineEnd);
      t.append(static_cast<size_t>(form_column), ' ');
    } else {
      t.append(static_cast<size_t>(form_column - column + 1), ' ');
    }
    PrintState state;
    for (int p = 1; p <= form_.Count; ++p) {
      const Segment& seg = form_.Segments[p];
      if (seg.Kind != KindPhoneme && phonemes_only_) continue;
      AppendDisplayText(in_, seg.TextOf(), state, t);
    }
    t.append(kTranscriptLineEnd);
    WriteTranscript(in_, t);
  }
  if (new_line) ScreenLineEnd(in_);
  screen.MoveCursor(form_column, kScreenRows);
  const bool cycling = view.cycling;
  PrintState state;
  Text text;
  for (int p = 1; p <= form_.Count; ++p) {
    const Segment& seg = form_.Segments[p];
    const bool plain = seg.Kind != KindPhoneme;
    if (cycling && (p < form_.DomainStart || p > form_.DomainEnd))
      SetCategory(in_, TextCategory::Hidden);
    else if (plain && view.skip_plain)
      SetCategory(in_, TextCategory::Deemphasized);
    else
      SetCategory(in_, TextCategory::Normal);
    if (plain && phonemes_only_) continue;
    text.clear();
    AppendDisplayText(in_, seg.TextOf(), state, text);
    screen.Write(text);
  }
  SetCategory(in_, TextCategory::Normal);
  ScreenLineEnd(in_);
}

void DisplayObserver::ShowText(int statement, TextView text, const FormView& view) {
  const size_t apostrophe = text.find('\'');
  if (apostrophe != TextView::npos) {
    for (size_t k = apostrophe + 1; k < text.size(); ++k) {
      const Char c = text[k];
      if (c != '%') {
        WriteMirrored(in_, TextView(&text[k], 1));
        continue;
      }
      if (k + 1 >= text.size()) break;  // a "%" at the end writes nothing
      const Char code = text[++k];
      switch (code) {
        case 'c':
          if (k + 1 < text.size()) {
            const Char letter = text[++k];
            if (letter == 'd' || letter == 'h' || letter == 'i' || letter == 'n' || letter == 'p')
              SetCategory(in_, letter);
          }
          break;
        case 'd':
          WriteMirrored(in_, U"Derived Form:");
          break;
        case 'i':
          WriteMirrored(in_, U"Intermediate:");
          break;
        case 'f':
          ShowForm(view);
          break;
        case 'P': {
          FormView phonemes = view;
          phonemes.phonemes_only = true;
          ShowForm(phonemes);
          break;
        }
        case 'l':
          ScreenLineEnd(in_);
          WriteTranscript(in_, kTranscriptLineEnd);
          break;
        case 'r':
          WriteMirrored(in_, NumberText(statement));
          break;
        default:
          WriteMirrored(in_, TextView(&text[k], 1));
          break;
      }
    }
  }
  SetCategory(in_, TextCategory::Normal);
}

StepAnswer DisplayObserver::Step(int statement) {
  TextScreen& screen = in_.screen;
  SetCategory(in_, TextCategory::Deemphasized);
  screen.Write(U"Stepping to: " + NumberText(statement) + U" ");
  static constexpr TextView kWords[][2] = {
      {U"S", U"tep "}, {U"H", U"op "}, {U"L", U"eap "}, {U"Q", U"uit ?: "}};
  for (const auto& w : kWords) {
    SetCategory(in_, TextCategory::Italic);
    screen.Write(w[0]);
    SetCategory(in_, TextCategory::Deemphasized);
    screen.Write(w[1]);
  }
  SetCategory(in_, TextCategory::Normal);
  Char choice = 0;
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
  screen.MoveCursor(1, kScreenRows);
  screen.ClearToEndOfRow();
  switch (choice) {
    case 'L':
      return StepAnswer::Leap;
    case 'H':
      return StepAnswer::Hop;
    case 'Q':
      return StepAnswer::Quit;
    default:
      return StepAnswer::Step;
  }
}

void DisplayObserver::BaseFormRead(const FormView& form) {
  ScreenLineEnd(in_);
  WritePrompt(in_, U"Base Form:");
  if (in_.state.TranscriptOpen) {
    WriteStampLine(in_);
    WriteTranscript(in_, U"Base Form:");
  }
  ShowForm(form);
}

void DisplayObserver::RuleShown(int kind, int number, TextView text) {
  int lines = 0;
  if (kind != KindContinuation) {
    ShowStatement(in_, kind, number, text, lines, 'D');
  } else if (in_.state.AppliedRuleDisplay) {
    ScreenLineEnd(in_);
    ShowStatement(in_, kind, number, text, lines, 'D');
  }
}

void DisplayObserver::FormShown(const FormView& form) {
  ShowForm(form);
}

void DeriveBaseForm(Interpreter& in) {
  ShellState& st = in.state;
  // A residue pair derived ahead is replayed: the same messages, events and result.
  const DerivationTrace* ahead = in.batch.trace;
  const std::shared_ptr<DerivationsAhead> window = std::move(in.batch.trace_window);
  in.batch.trace = nullptr;
  const bool replayed = ahead && CanReplay(in, *ahead, st.InputLine);
  if (replayed) {
    ReplayDerivation(in, *ahead);
  } else {
    DisplayObserver observer(in);
    Derive(in, st.InputLine, &observer);
  }
  if (in.derive.Completed && st.ResidueMode) {
    // The residue report shows the base form as typed. InputLine still holds it and is read
    // anew in the residue step: its text moves, uncopied, and the next line is read into the
    // storage the base form before had.
    Text& base = in.batch.base_form;
    base.swap(st.InputLine);
    // A replayed pair brings its forms in UTF-8, made by the worker that derived it.
    PairUtf8 utf8;
    if (replayed) utf8 = PairUtf8Of(*ahead);
    ResidueStep(in, base, in.derive.DerivedText, replayed ? &utf8 : nullptr);
    return;
  }
  // The closing line (the residue step writes its own).
  EndDerivationLine(in);
}

}  // namespace ravek
