// Crossings between the program's text and bytes (see text.h).
#include "engine/text.h"

#include "engine/unicode.h"

namespace ravek {

Text TextFromCp437(std::string_view cp437) {
  Text out(cp437.size(), 0);
  // The cast through unsigned char prevents sign extension where char is signed: byte 0xE1 becomes
  // 225, not a negative or huge value.
  for (size_t i = 0; i < cp437.size(); ++i) out[i] = static_cast<unsigned char>(cp437[i]);
  return out;
}

std::string Cp437FromText(TextView text) {
  // Each place starts as "?", so a character of 256 or more just leaves it there, and output and
  // input have equal length.
  std::string out(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] < 256) out[i] = static_cast<char>(text[i]);
  return out;
}

bool FitsCp437(TextView text) {
  for (Char c : text)
    if (c >= 256) return false;
  return true;
}

Text TextFromUtf8(std::string_view utf8) {
  std::string nfc;
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (!ascii) {
    nfc = NormalizeNfc(utf8);
    // The view now points into nfc, which is declared outside this block so that it outlives the
    // loop below.
    utf8 = nfc;
  }
  Text out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    Utf8Char u = DecodeUtf8(utf8.substr(i));
    // An incomplete character has length 0, so going on would loop forever; the cut-off tail is
    // dropped. An invalid byte has length 1 and is skipped: a, 0xFF, b gives ab.
    if (u.status == Utf8Char::kIncomplete) break;
    i += u.length;
    if (u.status == Utf8Char::kOk) out.push_back(CharFromCodePoint(u.code_point));
  }
  return out;
}

Text NfcText(TextView text) {
  if (FitsCp437(text)) return Text(text);
  return TextFromUtf8(Utf8FromText(text));
}

void AppendUtf8FromText(std::string& out, TextView text) {
  // Most text is ASCII: it is written into room made at once, and only the rest one
  // character at a time.
  const size_t start = out.size();
  out.resize(start + text.size());
  char* const room = out.data() + start;
  size_t i = 0;
  while (i < text.size() && text[i] < 0x80) {
    room[i] = static_cast<char>(text[i]);
    ++i;
  }
  if (i == text.size()) return;
  // Gives back the unfilled room before appending: for a, b, é, c the size drops from start + 4 to
  // start + 2, then é adds two bytes.
  out.resize(start + i);
  for (; i < text.size(); ++i) {
    const Char c = text[i];
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      AppendUtf8(out, CodePointOfChar(c));
  }
}

std::string Utf8FromText(TextView text) {
  std::string out;
  out.reserve(text.size());
  AppendUtf8FromText(out, text);
  return out;
}

Text NumberText(long long value) {
  return TextFromCp437(std::to_string(value));
}

}  // namespace ravek
