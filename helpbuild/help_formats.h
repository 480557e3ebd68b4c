// Byte layouts of the files the help builder writes: the 66-byte table-of-contents
// record, the 42-byte index record, the help-file names, and the limits that the
// help viewer of the interpreter reads these files with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace helpbuild {

// Input and help-file text.
inline constexpr std::size_t kMaxLineLength = 200;  // characters kept of a documentation line
inline constexpr std::size_t kMaxPageLines = 250;   // lines of one help file

// Table of contents.
inline constexpr std::size_t kTocRecordSize = 66;
inline constexpr std::size_t kNameLength = 8;    // "RH-" and five digits
inline constexpr std::size_t kTitleLength = 55;  // characters kept of a heading line
inline constexpr std::size_t kTocEntries = 80;   // entries while building, preamble's included
inline constexpr std::size_t kMaxSections = 71;  // table-of-contents records the viewer reads

// Keyword index.
inline constexpr std::size_t kIndexRecordSize = 42;
inline constexpr std::size_t kKeywordField = 16;
inline constexpr std::size_t kMaxKeywordLength = 15;
inline constexpr std::size_t kMaxWordLength = 16;     // a collected word, before the plural rule
inline constexpr std::size_t kMaxFileNumbers = 25;    // sections listed for one keyword
inline constexpr std::size_t kMaxIndexRecords = 448;  // index records the viewer reads
inline constexpr std::size_t kKeywordPoolSize = 4000;

// Control characters of the documentation and the help files.
inline constexpr char kMarkStart = 2;    // marked term, or a heading at the start of a line
inline constexpr char kHiddenStart = 4;  // hidden index entry
inline constexpr char kMarkEnd = 14;     // end of a marked term or hidden entry
inline constexpr char kItalic = 21;      // italic colours

inline constexpr const char* kHelpDirectory = "rvkhelp";
inline constexpr const char* kPreambleName = "RH-00000";
inline constexpr const char* kTocFileName = "RH-00001";
inline constexpr const char* kIndexFileName = "RH-99999";

using TocRecord = std::array<std::uint8_t, kTocRecordSize>;
using IndexRecord = std::array<std::uint8_t, kIndexRecordSize>;

// One table-of-contents entry: help-file name, indent and the heading line.
struct TocEntry {
  std::string name;
  std::uint8_t indent = 0;
  std::string title;
};

// Offset 0 name length, 1..8 name, 9 indent, 10 title length, 11..65 title; the
// bytes beyond a text's length are 0. Texts longer than their fields are cut.
TocRecord EncodeTocRecord(const TocEntry& entry);

// Offset 0 keyword length, 1..16 keyword, 17..41 file numbers; unused bytes 0.
// The keyword is cut to 15 characters and the list to 25 numbers.
IndexRecord EncodeIndexRecord(const std::string& keyword, const std::vector<std::uint8_t>& files);

// The help-file name of a section number such as "2.3.1": "RH-" and its first five
// digits, padded with "0" ("RH-23100").
std::string SectionFileName(const std::string& sectionNumber);

// Indent of a help-file name: 2 x (digits up to the last one that is not "0", minus 1);
// 0 when no digit is.
std::uint8_t NameIndent(const std::string& name);

// UTF-8 form of code page 437 text, for messages on the console.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace helpbuild
