// Brings a real terminal up to date with the text screen model, as bytes to write: only the
// cells that differ from what the terminal shows are painted, scrolls of the model become
// line feeds at the terminal's bottom row (so the lines go into its scrollback), and
// full-screen views go to the alternate screen. The model's 80x25 screen is the bottom-left
// corner of a larger terminal: its rows scroll up into the rows above like any output.
// Pure: the terminal's capabilities come in as strings, so tests need no terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/text_screen.h"

namespace ravek {

// The control strings of a terminal (terminfo names in brackets), already expanded.
struct TerminalCaps {
  std::function<std::string(int row, int column)> cursor_address;  // [cup], 0-based
  std::string clear_screen;                                        // [clear]
  std::string clear_to_end_of_line;                                // [el]
  std::string scroll_forward = "\n";                               // [ind]
  std::string bell = "\a";                                         // [bel]
  std::string cursor_invisible, cursor_visible;                    // [civis] [cnorm]
  std::string enter_alternate, exit_alternate;                     // [smcup] [rmcup]
  std::string keypad_on, keypad_off;                               // [smkx] [rmkx]
  std::string margins_off, margins_on;                             // [rmam] [smam]
  std::string reset_attributes;                                    // [sgr0]
  // The attribute byte as escape sequence, each starting from reset attributes.
  std::array<std::string, 256> attribute;
  // Writing the bottom-right cell would scroll the terminal ([am] without [xenl] or [rmam]).
  bool avoid_bottom_right = false;
};

// The parts from which the attribute strings are made.
struct AttributeParts {
  std::string reset, bold, blink, reverse, underline;
  int colours = 0;                             // [colors]
  std::function<std::string(int)> foreground;  // [setaf] with an ANSI colour number
  std::function<std::string(int)> background;  // [setab]
};

// The 256 attribute strings. In colour the PC palette is mapped onto the ANSI one (bright
// foregrounds as colours 8-15, or bold on an 8-colour terminal). In monochrome a coloured
// background is reverse video, a bright foreground bold, blue underlined (as the PC's
// monochrome adapter did), so the six text categories stay apart.
std::array<std::string, 256> MakeAttributeStrings(const AttributeParts& parts, bool monochrome);

class TerminalRenderer {
 public:
  TerminalRenderer(TerminalCaps caps, int lines, int columns);

  // The bytes produced so far; the caller writes them out and clears the string.
  std::string& Output() { return out_; }

  // A new terminal size: the whole window is cleared and everything is painted again. While
  // the window is smaller than the screen, Paint shows only a line that says so.
  void SetSize(int lines, int columns);
  bool TooSmall() const;
  // Forget what the terminal shows (after it was used by someone else).
  void Invalidate();

  // Moves what the terminal shows up by a screen's height, so that the model starts on
  // blank rows, and sets the keypad and margin modes.
  void Start();
  // Paints the differences, rings a pending bell and places the cursor.
  void Paint(TextScreen& screen);
  // The model scrolled up by n rows (outside a full-screen view).
  void Scroll(int n);
  // The model was cleared: the rows the terminal shows scroll up into the scrollback.
  void Cleared();
  void EnterFullScreen();
  void LeaveFullScreen();
  bool InFullScreen() const { return full_screen_depth_ > 0; }
  bool OnAlternateScreen() const { return alternate_; }
  // The end: back to the main screen, attributes reset, the cursor on a fresh row below the
  // output, visible, keypad and margins as they were.
  void Finish(const TextScreen& screen);
  // What to write when the program is stopped abruptly (a signal): alternate screen left
  // when on_alternate, attributes reset, cursor visible, keypad and margins as they were.
  std::string EmergencyRestore(bool on_alternate) const;
  // What to write when the program goes on after a stop: keypad and margin modes again.
  std::string Resume(bool on_alternate) const;

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  int OriginRow() const { return lines_ - kScreenRows; }
  void MoveTo(int row, int column);
  void UseAttribute(int attr);
  bool ShownRowBlank(int row) const;

  TerminalCaps caps_;
  int lines_, columns_;
  std::array<Shown, kScreenColumns * kScreenRows> shown_{};
  std::array<Shown, kScreenColumns * kScreenRows> shown_main_{};
  std::array<std::string, 256> glyphs_;
  int term_row_ = -1, term_column_ = -1;  // where the terminal's cursor is, -1: not known
  int term_attr_ = -1;                    // the terminal's attributes, -1: not known
  int full_screen_depth_ = 0;
  bool alternate_ = false;
  bool too_small_shown_ = false;
  std::string out_;
};

}  // namespace ravek
