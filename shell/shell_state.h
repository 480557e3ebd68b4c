// The one record of the shell: input and control flags, file names, display settings and
// the message state. It lives in the interpreter object for the whole run and is reset by
// every fresh start.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ravek {

// The six text categories and their colours (foreground 0..15, background 0..7).
enum class TextCategory : uint8_t { Prompt, Normal, Italic, Deemphasized, Hidden, AppliedRule };
constexpr int kCategoryCount = 6;

struct CategoryColour {
  uint8_t foreground = 15;
  uint8_t background = 0;
};

struct SuppressedRecord {
  int16_t rule_number = 0;
  uint8_t message = 0;
  std::string argument;  // capacity 20
};

constexpr int kInputLineCapacity = 245;
constexpr int kFileNameCapacity = 50;
constexpr int kMessageArgumentCapacity = 20;
constexpr int kSuppressedLogRecords = 140;

struct ShellState {
  // Input and control.
  std::string InputLine;  // capacity 245
  bool LineOk = true;
  bool RuleOk = true;
  bool ExitRequested = false;
  int NextArgument = 1;  // 1-based index of the next command-line argument
  bool BatchActive = false;
  bool ResidueMode = false;
  bool IgnoreShow = false;
  bool SteppingOff = false;
  bool LoadingQuiet = false;
  std::string MessageArgument;  // capacity 20
  bool RulesUnsaved = false;
  bool MatrixUnsaved = false;
  bool DefinitionsChanged = false;
  bool MatrixChanged = false;
  bool InsertMode = false;
  // RangeFrom is the rule store's InsertAt as well.
  int16_t RangeFrom = 0;
  int16_t RangeTo = 0;
  bool RangeIsText = false;

  // File names (capacity 50, upper case).
  std::string CurrentFileName;
  // Writing over an existing file needs no question (set by the callers of the file-name
  // check and by its overwrite dialogue).
  bool OverwriteConfirmed = false;
  std::string RuleSetFileName;
  std::string MatrixFileName;
  std::string TranscriptFileName;
  std::string DefaultTranscriptName;

  // Display and option settings.
  bool PadSymbols = false;
  char BackupGenerations = '1';
  char DefaultBackupGenerations = '1';
  uint8_t DerivedFormColumn = 35;
  bool AppliedRuleDisplay = true;
  std::array<CategoryColour, kCategoryCount> CategoryColours{};
  // 32 bits, so that data sets of more than 32767 forms are counted right.
  int32_t ResidueForms = 0;
  int32_t ResidueCount = 0;
  bool TranscriptOpen = false;

  // Message state.
  std::array<uint8_t, 3> MessageHistory{};  // newest first
  uint8_t SuppressedCount = 0;
  std::array<SuppressedRecord, kSuppressedLogRecords + 1> SuppressedLog{};  // 1..140 used

  // A "///" that came from the command-line arguments or CONFIG.RVB: the restart it causes
  // does not take those sources again, so such a line cannot restart without end.
  bool RestartFromStartupInput = false;
  // A write of a file failed since the flag was last cleared (set with message 1).
  bool WriteFailed = false;
  // A save of the rules or of the matrix failed and has not been done since: a session
  // that ends so reports it in its exit status.
  bool RuleSaveFailed = false;
  bool MatrixSaveFailed = false;
  // The line being worked on came from the arguments, CONFIG.RVB or a batch file that one
  // of those started.
  bool LineFromStartupInput = false;
  // The line being worked on was read from a batch file (CONFIG.RVB included): the files it
  // writes, appends to or deletes must lie in the current folder, and deleting asks first.
  bool LineFromBatch = false;
};

}  // namespace ravek
