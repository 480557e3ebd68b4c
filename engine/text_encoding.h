// The encodings of text files. The program's text is code page 437; a file on disk is either
// UTF-8 (taken when every byte of it is well-formed UTF-8, a byte-order mark skipped) or code
// page 437 (every other file, so that each file of the classic form loads as before). Line
// ends are ASCII in both, so files are split into lines before their lines are decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravek {

enum class TextEncoding { kCp437, kUtf8 };

// UTF-8 when the bytes after a byte-order mark are valid UTF-8 (plain ASCII among them);
// code page 437 otherwise.
TextEncoding DetectTextEncoding(std::string_view bytes);
// The bytes without a leading UTF-8 byte-order mark.
std::string_view SkipByteOrderMark(std::string_view bytes);

// Text (a line, or a whole file) in the program's code page 437. In UTF-8 a leading
// byte-order mark is skipped and the text is put in NFC, so that a letter typed as base
// and combining mark finds its code page letter. A character the code page lacks is left
// out and added to unavailable (once each). Code page 437 stays as it is, mark or not.
std::string DecodeText(std::string_view bytes, TextEncoding encoding,
                       std::vector<char32_t>& unavailable);

// The bytes of program text for a file: unchanged for code page 437; for UTF-8 each byte
// above 127 becomes its glyph, while control bytes (line ends among them) stay themselves.
std::string EncodeText(std::string_view cp437, TextEncoding encoding);

}  // namespace ravek
