// The help builder: reads the documentation "ravek.doc", cuts it into one help file
// per numbered section and writes the table of contents and the keyword index into
// the subdirectory "rvkhelp".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "helpbuild/help_formats.h"

namespace helpbuild {

// Exit codes of a run.
inline constexpr int kExitDone = 0;
inline constexpr int kExitIncomplete = 1;  // a limit was exhausted; what was written is valid
inline constexpr int kExitFileError = 2;   // the documentation or a help file could not be used

// How many keyword nodes and file references can be made before memory is taken to
// be exhausted. Unlimited in the program; tests lower them to reach the error codes.
struct MemoryLimits {
  std::size_t keywordNodes = std::numeric_limits<std::size_t>::max();
  std::size_t fileReferences = std::numeric_limits<std::size_t>::max();
};

// One run over the documentation in `directory`.
class HelpBuilder {
 public:
  HelpBuilder(std::filesystem::path directory, std::ostream& screen, std::ostream& errors,
              MemoryLimits memory = {});
  ~HelpBuilder();
  HelpBuilder(const HelpBuilder&) = delete;
  HelpBuilder& operator=(const HelpBuilder&) = delete;

  // Reads the documentation and writes every help file, the table of contents and
  // the index. Returns one of the exit codes above.
  int Build();

 private:
  struct FileReference {
    std::uint8_t entry = 0;
    std::unique_ptr<FileReference> next;
  };
  struct KeywordNode {
    std::size_t poolPosition = 0;
    std::size_t referenceCount = 0;
    bool overflowReported = false;
    std::unique_ptr<FileReference> newest;
    std::unique_ptr<KeywordNode> left;
    std::unique_ptr<KeywordNode> right;
  };

  std::string ReadDocument();
  bool ReadLine(const std::string& text, std::size_t& position);
  void HandleLine();
  bool BeginSection(std::size_t& p);
  void FlushPage();
  void StartSection(std::size_t& p, std::size_t entry);
  void ProcessLine(std::size_t p);
  void IndexWords(std::size_t& p);
  void IndexPhrase(std::size_t& p);
  void AddKeyword(const std::string& word);
  KeywordNode* FindOrInsert(const std::string& keyword);
  void AddReference(KeywordNode& node, const std::string& keyword);
  std::string PoolKeyword(std::size_t position) const;
  void WriteTableOfContents();
  void WriteIndex();
  void WriteIndexRecord(const KeywordNode& node, std::string& out);
  void WalkInOrder(const KeywordNode* node, std::string& out);
  void ReportPreambleKeywords();
  void WriteHelpFile(const std::string& name, const std::string& bytes);
  void Problem(const std::string& text);
  std::string SectionLabel() const;

  std::filesystem::path directory_;
  std::ostream& screen_;
  std::ostream& errors_;
  MemoryLimits memory_;

  // The documentation line being processed.
  std::string line_;
  std::size_t lineNumber_ = 0;

  std::vector<std::string> pageLines_;
  std::array<TocEntry, kTocEntries + 1> tocTable_;  // entries 1..80
  std::uint8_t currentEntry_ = 1;
  bool headingPending_ = false;
  std::uint8_t errorCode_ = 0;
  std::int16_t indexRecords_ = 0;

  KeywordNode head_;  // its right child is the root of the keyword tree
  std::array<char, kKeywordPoolSize> pool_{};
  std::size_t poolUsed_ = 0;
  std::size_t nodeCount_ = 0;
  std::size_t referencesMade_ = 0;

  // Limits met and what is left out because of them.
  int problems_ = 0;
  bool documentStopped_ = false;  // the table of contents is full
  bool skippingSection_ = false;  // the current section was refused
  bool pageOverflowReported_ = false;
  bool poolFullReported_ = false;
  bool indexFullReported_ = false;
  std::string sectionNumber_;                         // of the current section, for messages
  std::map<std::string, std::size_t> nameLines_;      // help-file name -> line of its heading
  std::map<std::string, std::size_t> preambleWords_;  // keyword -> first line in the preamble
};

// The three opening lines of the program.
void WriteBanner(std::ostream& screen);

// Waits for RETURN on a terminal; returns at once at end of input or when the
// input is not a terminal, so that an unattended build never waits.
void WaitForReturn(std::istream& keyboard, bool keyboardIsTerminal);

// The whole program: banner, the wait, and the build in `directory`.
int RunHelpBuild(std::istream& keyboard, bool keyboardIsTerminal, std::ostream& screen,
                 std::ostream& errors, const std::filesystem::path& directory,
                 MemoryLimits memory = {});

}  // namespace helpbuild
