// The help builder's single pass over the documentation: sections are cut into help
// files as their headings are met, marked terms, hidden entries and heading words go
// into the keyword tree, and the table of contents and index are written at the end.
// Every exhausted limit is reported with its line; what is written stays within the
// limits the help viewer reads, and the run then ends with kExitIncomplete.
#include "helpbuild/help_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace helpbuild {

namespace {

constexpr const char* kDocumentName = "ravek.doc";
constexpr const char* kDocumentNameCapitalised = "Ravek.doc";

// A documentation or help file that cannot be read or written ends the run.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool EndsKeyword(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void SkipBlanks(const std::string& line, std::size_t& p) {
  while (p < line.size() && IsBlank(line[p])) ++p;
}

// A doubled end mark counts as one: step over the first of the two.
void StepOverDoubledEnd(const std::string& line, std::size_t& p) {
  if (p + 1 < line.size() && line[p] == kMarkEnd && line[p + 1] == kMarkEnd) ++p;
}

void DropFinalSeparator(std::string& word) {
  if (!word.empty() && (IsBlank(word.back()) || word.back() == ',')) word.pop_back();
}

// rules -> rule, phonemes -> phoneme; class, analysis, bus and process keep their s.
void ApplyPluralRule(std::string& word) {
  if (word.size() <= 3 || word.back() != 's') return;
  char before = word[word.size() - 2];
  if (before < 'a' || before > 'z') return;
  if (std::strchr("aiosu", before) != nullptr) return;
  word.pop_back();
}

// The run of digits and dots after the code 2 at p.
std::string SectionNumberAt(const std::string& line, std::size_t p) {
  std::size_t q = p + 1;
  while (q < line.size() && (IsDigit(line[q]) || line[q] == '.')) ++q;
  return line.substr(p + 1, q - p - 1);
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

HelpBuilder::HelpBuilder(std::filesystem::path directory, std::ostream& screen,
                         std::ostream& errors, MemoryLimits memory)
    : directory_(std::move(directory)), screen_(screen), errors_(errors), memory_(memory) {}

// The tree and the reference lists are unlinked iteratively, so that a long chain
// cannot exhaust the stack while it is destroyed.
HelpBuilder::~HelpBuilder() {
  std::vector<std::unique_ptr<KeywordNode>> pending;
  if (head_.right) pending.push_back(std::move(head_.right));
  while (!pending.empty()) {
    std::unique_ptr<KeywordNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->left) pending.push_back(std::move(node->left));
    if (node->right) pending.push_back(std::move(node->right));
    while (node->newest) node->newest = std::move(node->newest->next);
  }
}

int HelpBuilder::Build() {
  try {
    std::string text = ReadDocument();
    tocTable_ = {};
    pageLines_.clear();
    currentEntry_ = 1;
    headingPending_ = false;
    indexRecords_ = 0;
    errorCode_ = 0;
    tocTable_[1].name = kPreambleName;
    nameLines_[kPreambleName] = 0;

    std::size_t position = 0;
    while (!documentStopped_ && ReadLine(text, position)) {
      ++lineNumber_;
      HandleLine();
    }
    FlushPage();
    screen_ << "\n\n";
    WriteTableOfContents();
    WriteIndex();
    ReportPreambleKeywords();
  } catch (const FileError& error) {
    screen_.flush();
    errors_ << "helpbuild: " << error.what() << '\n';
    return kExitFileError;
  }
  if (problems_ > 0) {
    screen_.flush();
    errors_ << "helpbuild: " << problems_ << (problems_ == 1 ? " limit was" : " limits were")
            << " exhausted; the help files are incomplete\n";
    return kExitIncomplete;
  }
  return kExitDone;
}

std::string HelpBuilder::ReadDocument() {
  std::filesystem::path path = directory_ / kDocumentName;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr && errno == ENOENT) {
    path = directory_ / kDocumentNameCapitalised;
    file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) errno = ENOENT;
  }
  if (file == nullptr) {
    throw FileError(std::string("cannot open ") + kDocumentName + ": " + std::strerror(errno));
  }
  std::string text;
  char buffer[2048];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) {
    throw FileError(std::string("cannot read ") + kDocumentName + ": " + std::strerror(error));
  }
  return text;
}

// A line ends at LF, CR (with the LF after it), 26 or 31; only its first 200
// characters are kept. End-of-file characters after the last line end are no line.
bool HelpBuilder::ReadLine(const std::string& text, std::size_t& position) {
  if (text.find_first_not_of('\x1a', position) == std::string::npos) return false;
  line_.clear();
  while (position < text.size()) {
    char c = text[position++];
    if (c == '\n' || c == 26 || c == 31) break;
    if (c == '\r') {
      if (position < text.size() && text[position] == '\n') ++position;
      break;
    }
    if (line_.size() < kMaxLineLength) line_ += c;
  }
  return true;
}

void HelpBuilder::HandleLine() {
  std::size_t p = 0;
  SkipBlanks(line_, p);
  bool heading = p + 1 < line_.size() && line_[p] == kMarkStart && IsDigit(line_[p + 1]);
  if (heading) {
    FlushPage();
    if (!BeginSection(p)) return;
  } else if (skippingSection_) {
    return;
  }
  if (pageLines_.size() >= kMaxPageLines) {
    if (!pageOverflowReported_) {
      pageOverflowReported_ = true;
      Problem(SectionLabel() + " has more than " + std::to_string(kMaxPageLines) +
              " lines: the rest of it is left out of its help file and the index");
    }
    return;
  }
  ProcessLine(p);
}

// Refuses a section that the table of contents has no room for (and stops reading)
// or whose help-file name is taken; otherwise starts it.
bool HelpBuilder::BeginSection(std::size_t& p) {
  skippingSection_ = false;
  std::string number = SectionNumberAt(line_, p);
  std::size_t entry = currentEntry_ == 1 ? 2 : currentEntry_;
  if (entry - 1 > kMaxSections) {
    Problem("the table of contents is full (" + std::to_string(kMaxSections) +
            " sections): section " + number + " and everything after it are left out");
    documentStopped_ = true;
    return false;
  }
  std::string name = SectionFileName(number);
  auto taken = nameLines_.find(name);
  if (taken != nameLines_.end()) {
    Problem("section " + number + " would be written to " + name +
            (taken->second == 0 ? std::string(", the preamble's file")
                                : ", like the section at line " + std::to_string(taken->second)) +
            ": this section is left out");
    skippingSection_ = true;
    return false;
  }
  nameLines_[name] = lineNumber_;
  sectionNumber_ = number;
  // Entry 1 stays the preamble's even when the preamble is empty, so that the first
  // section gets a table-of-contents record and the file number 1.
  if (currentEntry_ == 1) currentEntry_ = 2;
  StartSection(p, currentEntry_);
  return true;
}

void HelpBuilder::FlushPage() {
  const TocEntry& entry = tocTable_[currentEntry_];
  if (!pageLines_.empty() && !entry.name.empty()) {
    screen_ << entry.name << ' ' << pageLines_.size() << " | ";
    std::string bytes;
    for (const std::string& line : pageLines_) bytes += line + "\r\n";
    WriteHelpFile(entry.name, bytes);
    ++currentEntry_;
  }
  pageLines_.clear();
}

void HelpBuilder::StartSection(std::size_t& p, std::size_t entry) {
  TocEntry& toc = tocTable_[entry];
  toc.title = line_.substr(0, kTitleLength);
  headingPending_ = true;
  toc.name = SectionFileName(SectionNumberAt(line_, p));
  toc.indent = NameIndent(toc.name);
  pageOverflowReported_ = false;
  // Go on at the section number, which is indexed with the words of the title.
  p = p + 1;
}

void HelpBuilder::ProcessLine(std::size_t p) {
  pageLines_.push_back(line_);
  const std::size_t length = line_.size();
  while (p < length) {
    if (headingPending_) {
      SkipBlanks(line_, p);
    } else {
      while (p < length && line_[p] != kMarkStart && line_[p] != kHiddenStart) ++p;
    }
    if (p >= length) break;
    ++p;
    if (p + 1 < length) {
      if (line_[p - 1] == kMarkStart || headingPending_) {
        IndexWords(p);
      } else if (line_[p - 1] == kHiddenStart) {
        IndexPhrase(p);
      }
    }
  }
  // A heading is one line: a title too short to index leaves nothing pending.
  headingPending_ = false;
}

void HelpBuilder::IndexWords(std::size_t& p) {
  if (headingPending_) {
    headingPending_ = false;
    --p;
  }
  const std::size_t length = line_.size();
  while (true) {
    SkipBlanks(line_, p);
    if (p >= length || line_[p] == kMarkEnd) break;
    std::string word;
    while (p < length && !IsBlank(line_[p]) && line_[p] != kMarkEnd) {
      if (word.size() < kMaxWordLength) word += Lower(line_[p]);
      ++p;
    }
    StepOverDoubledEnd(line_, p);
    DropFinalSeparator(word);
    if (!word.empty()) AddKeyword(word);
    SkipBlanks(line_, p);
    if (p >= length || line_[p] == kMarkEnd) break;
  }
  ++p;
}

void HelpBuilder::IndexPhrase(std::size_t& p) {
  const std::size_t length = line_.size();
  SkipBlanks(line_, p);
  std::string word;
  while (p < length && line_[p] != kMarkEnd) {
    if (word.size() < kMaxWordLength) word += Lower(line_[p]);
    ++p;
  }
  StepOverDoubledEnd(line_, p);
  DropFinalSeparator(word);
  if (!word.empty()) AddKeyword(word);
  ++p;
}

// The keyword is the word's first part (up to a blank or any code below it), with the
// plural rule applied to that part so that it is the form the viewer looks up.
void HelpBuilder::AddKeyword(const std::string& word) {
  std::string keyword =
      word.substr(0, std::find_if(word.begin(), word.end(), EndsKeyword) - word.begin());
  ApplyPluralRule(keyword);
  if (keyword.size() > kMaxKeywordLength) keyword.resize(kMaxKeywordLength);
  if (keyword.empty()) return;

  // The preamble has no table-of-contents record for an index entry to name.
  if (currentEntry_ == 1) {
    preambleWords_.emplace(keyword, lineNumber_);
    return;
  }

  KeywordNode* node = FindOrInsert(keyword);
  if (node != nullptr) AddReference(*node, keyword);
  if (errorCode_ != 0) screen_ << static_cast<int>(errorCode_) << '\n';
}

HelpBuilder::KeywordNode* HelpBuilder::FindOrInsert(const std::string& keyword) {
  KeywordNode* parent = &head_;
  bool smaller = false;
  KeywordNode* node = head_.right.get();
  while (node != nullptr) {
    int order = keyword.compare(PoolKeyword(node->poolPosition));
    if (order == 0) return node;
    parent = node;
    smaller = order < 0;
    node = smaller ? node->left.get() : node->right.get();
  }

  if (nodeCount_ >= kMaxIndexRecords) {
    if (!indexFullReported_) {
      indexFullReported_ = true;
      Problem("the index is full (" + std::to_string(kMaxIndexRecords) + " keywords): keyword " +
              Quoted(keyword) + " and later new keywords are left out");
    }
    return nullptr;
  }
  if (poolUsed_ + keyword.size() + 1 > kKeywordPoolSize) {
    errorCode_ = 1;
    if (!poolFullReported_) {
      poolFullReported_ = true;
      Problem("the keyword pool is full (" + std::to_string(kKeywordPoolSize) +
              " characters): keyword " + Quoted(keyword) + " and later new keywords are left out");
    }
    return nullptr;
  }
  std::unique_ptr<KeywordNode> made;
  if (nodeCount_ < memory_.keywordNodes) {
    try {
      made = std::make_unique<KeywordNode>();
    } catch (const std::bad_alloc&) {
    }
  }
  if (!made) {
    errorCode_ = 2;
    Problem("no memory for a keyword node: keyword " + Quoted(keyword) + " is left out");
    return nullptr;
  }

  made->poolPosition = poolUsed_;
  std::copy(keyword.begin(), keyword.end(), pool_.begin() + poolUsed_);
  poolUsed_ += keyword.size();
  pool_[poolUsed_++] = ' ';
  ++nodeCount_;
  node = made.get();
  if (parent == &head_) {
    head_.right = std::move(made);
  } else if (smaller) {
    parent->left = std::move(made);
  } else {
    parent->right = std::move(made);
  }
  return node;
}

// Records the current entry for the node once, newest first.
void HelpBuilder::AddReference(KeywordNode& node, const std::string& keyword) {
  if (node.newest && node.newest->entry == currentEntry_) return;
  if (node.referenceCount >= kMaxFileNumbers) {
    if (!node.overflowReported) {
      node.overflowReported = true;
      Problem("keyword " + Quoted(keyword) + " is in more than " + std::to_string(kMaxFileNumbers) +
              " sections: " + SectionLabel() + " and later ones are left out of its index record");
    }
    return;
  }
  std::unique_ptr<FileReference> reference;
  if (referencesMade_ < memory_.fileReferences) {
    try {
      reference = std::make_unique<FileReference>();
    } catch (const std::bad_alloc&) {
    }
  }
  if (!reference) {
    errorCode_ = 3;
    Problem("no memory for a file reference: keyword " + Quoted(keyword) + " is not recorded for " +
            SectionLabel());
    return;
  }
  ++referencesMade_;
  reference->entry = currentEntry_;
  reference->next = std::move(node.newest);
  node.newest = std::move(reference);
  ++node.referenceCount;
}

std::string HelpBuilder::PoolKeyword(std::size_t position) const {
  std::size_t end = position;
  while (end < poolUsed_ && !EndsKeyword(pool_[end])) ++end;
  return std::string(pool_.begin() + position, pool_.begin() + end);
}

void HelpBuilder::WriteTableOfContents() {
  screen_ << "TOC: " << static_cast<int>(currentEntry_) << '\n';
  std::string bytes;
  for (std::size_t entry = 2; entry < currentEntry_; ++entry) {
    TocRecord record = EncodeTocRecord(tocTable_[entry]);
    bytes.append(record.begin(), record.end());
  }
  WriteHelpFile(kTocFileName, bytes);
}

void HelpBuilder::WriteIndex() {
  std::string bytes;
  WalkInOrder(head_.right.get(), bytes);
  WriteHelpFile(kIndexFileName, bytes);
  screen_ << "Index: " << indexRecords_ << '\n';
}

void HelpBuilder::WalkInOrder(const KeywordNode* node, std::string& out) {
  // Iterative in-order walk: left subtree, node, right subtree.
  std::vector<const KeywordNode*> stack;
  while (node != nullptr || !stack.empty()) {
    while (node != nullptr) {
      stack.push_back(node);
      node = node->left.get();
    }
    node = stack.back();
    stack.pop_back();
    WriteIndexRecord(*node, out);
    node = node->right.get();
  }
}

// File numbers in the order of first occurrence: each entry number minus 1, which is
// the entry's record number in the table of contents.
void HelpBuilder::WriteIndexRecord(const KeywordNode& node, std::string& out) {
  if (!node.newest) return;  // its only reference could not be made
  std::vector<std::uint8_t> files;
  for (const FileReference* r = node.newest.get(); r != nullptr; r = r->next.get()) {
    files.push_back(static_cast<std::uint8_t>(r->entry - 1));
  }
  std::reverse(files.begin(), files.end());
  IndexRecord record = EncodeIndexRecord(PoolKeyword(node.poolPosition), files);
  ++indexRecords_;
  out.append(record.begin(), record.end());
}

void HelpBuilder::ReportPreambleKeywords() {
  for (const auto& [keyword, line] : preambleWords_) {
    bool indexed = false;
    for (const KeywordNode* node = head_.right.get(); node != nullptr && !indexed;) {
      int order = keyword.compare(PoolKeyword(node->poolPosition));
      indexed = order == 0;
      node = order < 0 ? node->left.get() : node->right.get();
    }
    if (indexed) continue;
    screen_.flush();
    errors_ << "helpbuild: " << kDocumentName << ", line " << line << ": note: keyword "
            << Cp437ToUtf8(Quoted(keyword))
            << " occurs only in the preamble, which has no table-of-contents record;"
               " it is left out of the index\n";
  }
}

void HelpBuilder::WriteHelpFile(const std::string& name, const std::string& bytes) {
  std::string shown = std::string(kHelpDirectory) + "/" + name;
  std::filesystem::path path = directory_ / kHelpDirectory / name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw FileError("cannot create " + shown + ": " + std::strerror(errno));
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) throw FileError("cannot write " + shown + ": " + std::strerror(error));
}

void HelpBuilder::Problem(const std::string& text) {
  ++problems_;
  screen_.flush();
  errors_ << "helpbuild: " << kDocumentName << ", line " << lineNumber_ << ": " << Cp437ToUtf8(text)
          << '\n';
}

std::string HelpBuilder::SectionLabel() const {
  return currentEntry_ == 1 ? std::string("the preamble") : "section " + sectionNumber_;
}

void WriteBanner(std::ostream& screen) {
  screen << "IF the file ravek.doc is on the current disk\n"
         << "AND IF there is a subdirectory called ..\\rvkhelp\n"
         << "THEN hit return and let 'er rip\n";
  screen.flush();
}

void WaitForReturn(std::istream& keyboard, bool keyboardIsTerminal) {
  if (!keyboardIsTerminal) return;
  std::string ignored;
  std::getline(keyboard, ignored);
}

int RunHelpBuild(std::istream& keyboard, bool keyboardIsTerminal, std::ostream& screen,
                 std::ostream& errors, const std::filesystem::path& directory,
                 MemoryLimits memory) {
  WriteBanner(screen);
  WaitForReturn(keyboard, keyboardIsTerminal);
  HelpBuilder builder(directory, screen, errors, memory);
  int result = builder.Build();
  screen.flush();
  return result;
}

}  // namespace helpbuild
