// The help viewer: "?" requests and "?!", the help index and table of contents read from
// the "rvkhelp" folder, the display of help files with their control codes and paging, the
// browsing bar, the suppressed-message log, and the colour setup screen. Help takes over the
// whole screen and gives it back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "engine/text_encoding.h"
#include "platform/dos_files.h"

namespace ravek {

struct Workbench;

// The files helpbuild writes, inside the folder "rvkhelp".
constexpr std::string_view kHelpFolder = "rvkhelp";
constexpr std::string_view kHelpIndexFile = "RH-99999";
constexpr std::string_view kHelpTocFile = "RH-00001";

// Record layouts and the capacities of the viewer.
constexpr int kHelpIndexRecordSize = 42;  // length, 16-byte key field, 25 file numbers
constexpr int kHelpTocRecordSize = 66;    // length, 8-byte name, indent, length, 55-byte title
constexpr int kHelpKeyLength = 15;
constexpr int kHelpFileSlots = 25;
constexpr int kHelpNameLength = 8;
constexpr int kHelpTitleLength = 55;
constexpr int kHelpIndexFileRecords = 448;  // records of the index file that fit
constexpr int kHelpIndexCapacity = 450;     // with the two sentinels
constexpr int kHelpTocCapacity = 71;
// A help file larger than this is no help file: it is refused before it is read.
constexpr uint64_t kHelpFileLimit = 1 << 20;
constexpr int kHelpLineLength = 100;  // characters shown of a help-file line
constexpr int kHelpMaxIndent = 8;     // deepest indent a five-digit section name can have

// One index record as read from the file: key length, key, file numbers.
struct HelpIndexRecord {
  std::array<uint8_t, kHelpIndexRecordSize> bytes{};
  std::string_view Key() const;
  // File number j (1..25); 0 outside that range and after the last one.
  uint8_t File(int j) const;
};

// One table-of-contents record: help-file name, indent and heading line.
struct HelpTocRecord {
  std::array<uint8_t, kHelpTocRecordSize> bytes{};
  std::string_view Name() const;
  uint8_t Indent() const;
  std::string_view Title() const;
};

// The folders, besides "rvkhelp" in the current directory, where the help files are looked
// for, in order: "rvkhelp" beside the program's executable, then in the installed data
// directory. Host paths.
std::vector<std::string> DefaultHelpDirectories();

struct HelpState {
  // The index and table of contents are in memory (cleared by every fresh start).
  bool IndexLoaded = false;

  // Index: record 1 is the low sentinel (key "\0"), records 2..IndexCount-1 those of the
  // file in file order, record IndexCount the high sentinel (key "\xff").
  std::array<HelpIndexRecord, kHelpIndexCapacity + 1> Index{};
  int16_t IndexCount = 0;
  // Table of contents, records 1..TocCount.
  std::array<HelpTocRecord, kHelpTocCapacity + 1> Toc{};
  int16_t TocCount = 0;

  // Where the loaded files came from: empty for "rvkhelp" in the current directory (read
  // through the interpreter's file services), otherwise a host folder.
  std::string Directory;
  // Folders searched after the current directory's "rvkhelp" (tests replace them).
  std::vector<std::string> OtherDirectories = DefaultHelpDirectories();

  // State of one request.
  bool MessageMode = false;  // the "?!" sequence is running
  bool Quit = false;         // the user chose Quit, or the input ended
  uint8_t ShownLines = 1;    // lines on the screen since the last pause
};

// What the help viewer works with: the console it draws on, the engine whose messages and
// status it shows, the files it reads, and its own state. The interpreter is one.
struct HelpDesk {
  HelpDesk(Console& console, Workbench& engine, DosFiles& files_in)
      : con(console), wb(engine), files(files_in) {}
  HelpDesk(const HelpDesk&) = delete;
  HelpDesk& operator=(const HelpDesk&) = delete;

  Console& con;
  Workbench& wb;
  DosFiles& files;
  HelpState help;
};

// "?" alone, "?/request" and "?!": InputLine holds the line.
void HelpCommand(HelpDesk& in);
// Reads the index and the table of contents (messages 17, 18, 20, 21, and 10 for a damaged
// file); sets IndexLoaded when both are in memory.
void LoadHelpIndex(HelpDesk& in);
// Lower-cases the key and drops a plural "s" as helpbuild does for index keys.
std::string NormaliseHelpKey(std::string_view key);
// The bytes of a file of the help folder the index was loaded from; nullopt if it cannot be
// read.
std::optional<std::string> ReadHelpFile(const HelpDesk& in, std::string_view name);
// Shows what a key names: "toc", "sm", "cor", or the help files of an index key.
void ShowTopic(HelpDesk& in, std::string_view key);
// Shows help file n of the table of contents (message 19 when it is missing).
void ShowHelpFile(HelpDesk& in, int n);
// One line of help text with the control codes 2, 4, 9, 14 and 21, in code page 437 or
// UTF-8 (a UTF-8 line is cut after kHelpLineLength characters); counts the line for paging
// when a line end follows and pauses with "Press RETURN for More ".
void ShowHelpLine(HelpDesk& in, std::string_view text, bool line_end,
                  TextEncoding encoding = TextEncoding::kCp437);
// The bar after help file `shown`, the file number j of `record`: Next Message, Quit, next
// Reference, next Subsection. True when the next reference (j, advanced) is to be shown.
bool BrowseBar(HelpDesk& in, const HelpIndexRecord& record, int& j, int shown);
// The sections that explain message n, in the order "?!" shows them (none for most).
std::vector<std::string_view> MessageSections(int n);
// "?/sm": the suppressed messages of the last load, with a pause every ten.
void ShowSuppressedLog(HelpDesk& in);

}  // namespace ravek
