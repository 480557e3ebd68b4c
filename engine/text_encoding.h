// The encodings of text files. The program's text is Char (engine/text.h); a file on disk is either
// UTF-8 (taken when every byte of it is well-formed UTF-8, a byte-order mark skipped) or code
// page 437 (every other file, so that each file of the classic form loads as before). Line
// ends are ASCII in both, so files are split into lines before their lines are decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace ravek {

enum class TextEncoding { kCp437, kUtf8 };

// UTF-8 when the bytes after a byte-order mark are valid UTF-8 (plain ASCII among them);
// code page 437 otherwise.
TextEncoding DetectTextEncoding(std::string_view bytes);
// The bytes without a leading UTF-8 byte-order mark.
std::string_view SkipByteOrderMark(std::string_view bytes);

// Text (a line, or a whole file) as the program's characters. In UTF-8 a leading
// byte-order mark is skipped and the text is put in NFC, so that a letter typed as base
// and combining mark is one character; code page 437 bytes are their characters.
Text DecodeText(std::string_view bytes, TextEncoding encoding);

// The bytes of program text for a file. In code page 437 a character the code page lacks
// becomes "?" (FitsCp437 tells beforehand); in UTF-8 each character above 127 is its
// glyph, while control values (line ends among them) stay themselves.
std::string EncodeText(TextView text, TextEncoding encoding);

}  // namespace ravek
