// The message catalogue and ShowMessage: every report of the interpreter is a numbered
// message whose number decides its text, its prefix, whether it stops the current line and
// whether it is held back while a file loads or residue checking runs.
#include "shell/messages.h"

#include <array>
#include <string>

#include "console/line_input.h"
#include "console/text_output.h"
#include "shell/interpreter.h"
#include "shell/run_report.h"

namespace ravek {
namespace {

enum End : uint8_t { kOpen, kLineEnd };

struct MessageText {
  const char* text;
  bool highlighted;
  End end;
};

// Texts of the messages that need no special handling, by number; nullptr where a number
// has no text or is drawn by code below.
const MessageText* Catalogue(int n) {
  static constexpr std::array<MessageText, 96> kTexts = {{
      {nullptr, false, kOpen},                                                            // 0
      {"** Transcription Error **", true, kLineEnd},                                      // 1
      {"** Unpaired <<,=? in Residue Checking File **", true, kLineEnd},                  // 2
      {"** Out of Rule Text Space **", true, kLineEnd},                                   // 3
      {"** Out of Rule Space **", true, kLineEnd},                                        // 4
      {"** Out of Compiled Rule Space **", true, kLineEnd},                               // 5
      {"** Out of Phoneme Space **", true, kLineEnd},                                     // 6
      {"** Out of Symbol Definition Space **", true, kLineEnd},                           // 7
      {"** Out of Abbreviation Expansion Space **", true, kLineEnd},                      // 8
      {"** Out of Feature Space **", true, kLineEnd},                                     // 9
      {"** Cannot Read File Format **", true, kLineEnd},                                  // 10
      {"** Loops Nested Too Deep **", true, kLineEnd},                                    // 11
      {"** More Loop Ends Than Starts **", true, kLineEnd},                               // 12
      {"** Rule Buffer Too Small for Rule **", true, kLineEnd},                           // 13
      {"** Base Form Contains Too Many Syntactic Boundaries ([,]) **", true, kLineEnd},   // 14
      {"** Present State of Rules and Matrix is Inconsistent! **", true, kLineEnd},       // 15
      {"Batch File May Not Change Files Outside This Folder: ", false, kOpen},            // 16
      {nullptr, false, kOpen},                                                            // 17
      {"** Missing Files In Help Subdirectory **", true, kOpen},                          // 18
      {"** Missing Files In Help Subdirectory **", true, kOpen},                          // 19
      {"** Help Index Too Large **", true, kLineEnd},                                     // 20
      {"** Help Table of Contents Too Large **", true, kLineEnd},                         // 21
      {nullptr, false, kOpen},                                                            // 22
      {nullptr, false, kOpen},                                                            // 23
      {nullptr, false, kOpen},                                                            // 24
      {nullptr, false, kOpen},                                                            // 25
      {"Enter File Name: ", false, kOpen},                                                // 26
      {nullptr, false, kOpen},                                                            // 27
      {"Bad Parameters", false, kLineEnd},                                                // 28
      {"Not Identifiable as Rule!", false, kLineEnd},                                     // 29
      {"Cannot Compile Features Without Matrix File", false, kLineEnd},                   // 30
      {"Slash (/) Required!", false, kLineEnd},                                           // 31
      {"Ambiguous Without Bar (__)!", false, kLineEnd},                                   // 32
      {"Overgeneration: Indeterminate Insertion Point", false, kLineEnd},                 // 33
      {"Conflation Used Improperly Outside of Environment", false, kLineEnd},             // 34
      {"Variable Condition Without Variable Index", false, kLineEnd},                     // 35
      {"Variable Index Out of Range (1-9)", false, kLineEnd},                             // 36
      {"Too Many Variable Features in Bundle", false, kLineEnd},                          // 37
      {"Too Many Negative Variable Features in Bundle", false, kLineEnd},                 // 38
      {"Unidentified Feature: ", false, kOpen},                                           // 39
      {"Bad Feature Sign: ", false, kOpen},                                               // 40
      {"Segment Indexes Out of Range", false, kLineEnd},                                  // 41
      {"Invalid Cyclic Category Label", false, kLineEnd},                                 // 42
      {"Cyclic Category Label Too Long", false, kLineEnd},                                // 43
      {"Wrong Size Abbreviation: ", false, kOpen},                                        // 44
      {"Wrong Size Expansion: ", false, kOpen},                                           // 45
      {"Wrong Size Atom: ", false, kOpen},                                                // 46
      {"Meaningless Conflation: Variable Or Parenthesis On Rule Edge", false, kLineEnd},  // 47
      {"Rule Too Conflated -- Too Many ...,(,),{|,|}", false, kLineEnd},                  // 48
      {"Loop Halted. Limit Exceeded Between ", false, kOpen},                             // 49
      {"Unexpected Interruption of Logical Rule", false, kLineEnd},                       // 50
      {"Too Many Open: ", false, kOpen},                                                  // 51
      {"Too Many Close: ", false, kOpen},                                                 // 52
      {"No Brackets in Form", false, kLineEnd},                                           // 53
      {"* Word Contains Illegal Character: ", false, kOpen},                              // 54
      {nullptr, false, kOpen},                                                            // 55
      {"Declared Cyclical Category Not Found in Base Form", false, kLineEnd},             // 56
      {"Ignoring Redefinition of ", false, kOpen},                                        // 57
      {"No Matrix Loaded -- Compiled as String", false, kLineEnd},                        // 58
      {"Unread Rules in File", false, kLineEnd},                                          // 59
      {"* Word Buffer Overflow -- Part of Base Form Lost *", false, kLineEnd},            // 60
      {"Segments Not in One-to-One Correspondence -- ", false, kOpen},                    // 61
      {"Implied Insertion of Last ", false, kOpen},                                       // 62
      {"Implied Deletion of Last ", false, kOpen},                                        // 63
      {nullptr, false, kOpen},                                                            // 64
      {"Unrepresentable Insertion!: ", false, kOpen},                                     // 65
      {nullptr, false, kOpen},                                                            // 66
      {"Not Necessary", false, kLineEnd},                                                 // 67
      {"Delete ALL Rules?", false, kOpen},                                                // 68
      {"No Matching Rule", false, kLineEnd},                                              // 69
      {nullptr, false, kOpen},                                                            // 70
      {nullptr, false, kOpen},                                                            // 71
      {"Transcript Closed.", false, kLineEnd},                                            // 72
      {nullptr, false, kOpen},                                                            // 73
      {"Batch File Read.", false, kLineEnd},                                              // 74
      {"Batch File Interrupted. Stop Reading?", false, kOpen},                            // 75
      {"Batch File Reading Stopped", false, kLineEnd},                                    // 76
      {"Loading..", false, kOpen},                                                        // 77
      {"Loaded.", false, kLineEnd},                                                       // 78
      {"Recompiling..", false, kOpen},                                                    // 79
      {"Recompiled.", false, kLineEnd},                                                   // 80
      {nullptr, false, kOpen},                                                            // 81
      {nullptr, false, kOpen},                                                            // 82
      {nullptr, false, kOpen},                                                            // 83
      {" F1:Save \xb3"
       "F5:Classify \xb3"
       "F6:Compare \xb3"
       "F9:Exit \xb3"
       "Ctrl-Arrow:Scroll \xb3 Cursors + -",
       true, kOpen},  // 84
      {" RETURN: Exit to Matrix \xb3 F3:Move Col/Row \xb3 Ins/Del Col/Row \xb3 abc "
       "&\xe0\xe1\"\x84\x89",
       true, kOpen},                                                         // 85
      {" Del to Confirm Deletion, RETURN to Cancel Deletion", true, kOpen},  // 86
      {" Use Cursor Keys to Go to Destination & Type F3 Again  \xb3 F4 Cancels Move", true,
       kOpen},  // 87
      {" Enter +- Feature Bundles, hit RETURN  (e.g. +voc -cons) \xb3 RETURN to Cancel", true,
       kOpen},                                           // 88
      {" Hit RETURN to Redisplay Matrix", true, kOpen},  // 89
      {" Enter the List of Phonemes to be Compared  -- Use Blanks for Separators", true,
       kOpen},                                                               // 90
      {" ** Unknown Phoneme -- Hit RETURN And Try Again! **", true, kOpen},  // 91
      {" ** Unknown Feature -- Hit RETURN And Try Again! **", true, kOpen},  // 92
      {"Index Rule Output Holds Item Numbers, N->{Bundle}, Literals and Commas Only", false,
       kLineEnd},                                                                // 93
      {"Feature Bundles Are Written in Braces Without Commas: ", false, kOpen},  // 94
      {"No Statement Numbered ", false, kOpen},                                  // 95
  }};
  if (n < 0 || n >= static_cast<int>(kTexts.size())) return nullptr;
  return kTexts[n].text ? &kTexts[n] : nullptr;
}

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

void PressReturnForMore(Interpreter& in) {
  WriteHighlighted(in, "Press RETURN for More ");
  std::string discarded;
  ReadLineWithEcho(in, discarded, kInputLineCapacity);
  in.screen.LineEnd();
  in.screen.MoveCursor(1, 24);
  in.screen.ClearToEndOfRow();
}

// Compiler messages numbered after the editor's bars: they stop the line as the first
// 56 messages do.
bool IsLateAttention(int n) {
  return n == 93 || n == 94;
}

}  // namespace

void ShowMessageWith(Interpreter& in, int n, std::string_view argument) {
  in.state.MessageArgument = std::string(argument.substr(0, kMessageArgumentCapacity));
  ShowMessage(in, n);
}

void ShowMessage(Interpreter& in, int n) {
  ShellState& st = in.state;
  if (in.report) in.report->MessageShown(in, n);
  if (st.MessageArgument.size() > kMessageArgumentCapacity)
    st.MessageArgument.resize(kMessageArgumentCapacity);
  // "Compiled as string" is noted once until the matrix is cleared, also when the message
  // itself is held back, so that a matrix-free load logs it only once.
  if (n == 58) in.inventory.CompiledAsString = true;

  if ((st.LoadingQuiet || st.ResidueMode) && n >= 55 && !IsLateAttention(n)) {
    if (n >= 66) return;
    ++st.SuppressedCount;
    if (st.SuppressedCount >= 1 && st.SuppressedCount <= kSuppressedLogRecords) {
      SuppressedRecord& r = st.SuppressedLog[st.SuppressedCount];
      r.rule_number = in.rules.NextRuleNumber;
      r.message = static_cast<uint8_t>(n);
      r.argument = st.MessageArgument;
    }
    return;
  }

  if (n < 66 || IsLateAttention(n)) {
    st.MessageHistory[2] = st.MessageHistory[1];
    st.MessageHistory[1] = st.MessageHistory[0];
    st.MessageHistory[0] = static_cast<uint8_t>(n);
  }

  TextScreen& s = in.screen;
  if (n == 82) {
    DrawTitleScreen(in);
    return;
  }
  if (s.CursorColumn() != 1) s.LineEnd();
  s.MoveCursor(1, 25);

  if (n <= 55 || IsLateAttention(n)) {
    WriteHighlighted(in, "Atn: \a");
    st.LineOk = false;
    if (n < 16 || n > 28) st.RuleOk = false;
  } else if (n <= 83 || n == 95) {
    WriteScreen(in, "     ");
  }

  if (const MessageText* m = Catalogue(n)) {
    std::string text = m->text;
    if (n >= 84 && n <= 92) text.resize(76, ' ');
    if (m->highlighted)
      WriteHighlighted(in, text);
    else
      WriteScreen(in, text);
    if (m->end == kLineEnd) s.LineEnd();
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
        WriteScreenLine(in, IntToText(st.SuppressedCount) + " Messages Suppressed. (?/sm to see)");
        break;
      case 83:
        DrawClosingPicture(in);
        break;
      default:
        break;  // numbers without a text show only their prefix
    }
  }

  if (n == 78 || n == 80) st.MessageArgument.clear();
  if (!st.MessageArgument.empty()) {
    WriteScreenLine(in, st.MessageArgument);
    st.MessageArgument.clear();
  }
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

void ShowSuppressedLog(Interpreter& in) {
  ShellState& st = in.state;
  in.screen.MoveCursor(1, 25);
  for (int k = 1; k <= st.SuppressedCount && k <= kSuppressedLogRecords; ++k) {
    const SuppressedRecord& r = st.SuppressedLog[k];
    std::string number = IntToText(r.rule_number);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    WriteScreenLine(in, "Rule " + number + " ---");
    st.MessageArgument = r.argument;
    ShowMessage(in, r.message);
    if ((k + 1) % 10 == 0) ShowMessage(in, 70);
  }
}

}  // namespace ravek
