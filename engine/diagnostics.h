// Messages as data: every report of the engine is a message number and an argument. The
// engine keeps the status a message sets (the line and rule flags, the message history, the
// log of messages held back while a file loads or residue checking runs) and hands the
// message itself to the sink its client installed, which shows it or collects it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/text.h"

namespace ravek {

struct Workbench;

constexpr int kInputLineCapacity = 245;
constexpr int kMessageArgumentCapacity = 20;
constexpr int kSuppressedLogRecords = 140;
// A character came in (typed, as an argument, from a file) that the program cannot hold:
// the line is refused, as a line with an error is. The argument is the code point, "U+0283".
constexpr int kMessageCharacterNotAvailable = 96;
// A character of a base form or a rule is no phoneme, but the character it looks like would
// be one there (ASCII g for the IPA letter): the line is refused. The argument is both code
// points, "U+0067 U+0261".
constexpr int kMessageLookAlike = 97;
// The same for a sign of the notation: a character in a feature bundle is no sign, but the
// one it looks like is (a minus sign or a hyphen for "-").
constexpr int kMessageLookAlikeSign = 98;
constexpr int kMessageCount = 99;

struct SuppressedRecord {
  int16_t rule_number = 0;
  uint8_t message = 0;
  Text argument;  // capacity 20
};

// The status and settings of one engine instance that messages, statements and derivations
// read and write. The interactive program's ShellState extends it.
struct EngineState {
  // Status: cleared by a message that stops the line (and, for most, the rule).
  bool LineOk = true;
  bool RuleOk = true;
  Text MessageArgument;                     // capacity 20
  std::array<uint8_t, 3> MessageHistory{};  // newest first
  // Held back instead of shown while a file loads or residue checking runs.
  bool LoadingQuiet = false;
  bool ResidueMode = false;
  uint8_t SuppressedCount = 0;
  std::array<SuppressedRecord, kSuppressedLogRecords + 1> SuppressedLog{};  // 1..140 used

  // Settings the compiler and the derivation follow.
  bool PadSymbols = false;
  bool InsertMode = false;
  // The insertion point of InsertMode (the first number of a statement range).
  int16_t RangeFrom = 0;
  bool IgnoreShow = false;
  bool SteppingOff = false;
  // The column of the derived form in the display; what a derivation may display is
  // counted with it.
  uint8_t DerivedFormColumn = 35;

  // What the rules and the matrix came from and what changed since.
  std::string RuleSetFileName;
  std::string MatrixFileName;
  bool RulesUnsaved = false;
  bool DefinitionsChanged = false;
  char BackupGenerations = '1';
  char DefaultBackupGenerations = '1';
};

// Where the messages of one engine instance go. Show is called after the status is set;
// the argument is already cut to 20 characters.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Every message as it is reported, before its status is set, also one held back.
  virtual void Noted(int /*number*/) {}
  virtual void Show(int number, TextView argument) = 0;
};

// Messages numbered after the editor's bars that stop the line as the first 56 messages do:
// two of the compiler's, and a character the program cannot hold.
bool IsLateAttention(int n);
// Reports message n with EngineState::MessageArgument (emptied afterwards).
void Report(Workbench& wb, int n);
// Sets MessageArgument (cut to 20 characters) and reports message n.
void ReportWith(Workbench& wb, int n, TextView argument);
// The same with an argument of code page bytes (the program's own texts, in ASCII).
void ReportWith(Workbench& wb, int n, std::string_view cp437);

// The catalogue entry of message n: its fixed text, whether it is shown highlighted and
// whether a line end follows it. Numbers whose text is composed by the program (file names,
// questions, pictures) have no entry (text is null).
struct MessageEntry {
  const char* text = nullptr;
  bool highlighted = false;
  bool line_end = false;
};
MessageEntry CatalogueEntry(int n);
// The text of message n as a library caller reads it: the catalogue text, or the fixed part
// of a composed one; empty for a number without text.
std::string MessageText(int n);
// Message 96's argument for a character, and the character back from it (0 if none).
std::string CharacterArgument(char32_t code_point);
char32_t CharacterFromArgument(TextView argument);
// Message 97's argument for a character and its look-alike, and the two back from it.
std::string LookAlikeArgument(char32_t typed, char32_t meant);
std::pair<char32_t, char32_t> LookAlikeFromArgument(TextView argument);

}  // namespace ravek
