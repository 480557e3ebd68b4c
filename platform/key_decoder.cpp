// Decoding of terminal key input into PC keys.
#include "platform/key_decoder.h"

#include "engine/cp437.h"
#include "engine/unicode.h"

namespace ravek {
namespace {

constexpr char kEsc = '\x1b';

Key FunctionKey(int n) {
  return ExtendedKey(static_cast<uint8_t>(scan::kF1 + n - 1));
}

// The key of a "CSI number ~" sequence (VT220 editing and function keys).
std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return ExtendedKey(scan::kHome);
    case 2:
      return ExtendedKey(scan::kIns);
    case 3:
      return ExtendedKey(scan::kDel);
    case 4:
    case 8:
      return ExtendedKey(scan::kEnd);
    case 5:
      return ExtendedKey(scan::kPgUp);
    case 6:
      return ExtendedKey(scan::kPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    default:
      return std::nullopt;
  }
}

// The key of a final letter (cursor keys, Home/End, F1-F4), with Ctrl turning the horizontal
// arrows into word moves.
std::optional<Key> LetterKey(char final, bool ctrl) {
  switch (final) {
    case 'A':
      return ExtendedKey(scan::kUp);
    case 'B':
      return ExtendedKey(scan::kDown);
    case 'C':
      return ExtendedKey(ctrl ? scan::kCtrlRight : scan::kRight);
    case 'D':
      return ExtendedKey(ctrl ? scan::kCtrlLeft : scan::kLeft);
    case 'H':
      return ExtendedKey(scan::kHome);
    case 'F':
      return ExtendedKey(scan::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// Modifier parameter of xterm (1 + shift 1 + alt 2 + ctrl 4).
bool HasCtrl(int modifier) {
  return modifier >= 2 && ((modifier - 1) & 4) != 0;
}

int ParseNumber(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > 10000) return -1;
  }
  return n;
}

}  // namespace

std::vector<KeySequence> TerminfoKeySequences(
    const std::function<std::optional<std::string>(const char*)>& lookup) {
  struct Cap {
    const char* name;
    Key key;
  };
  const Cap caps[] = {
      {"kf1", FunctionKey(1)},
      {"kf2", FunctionKey(2)},
      {"kf3", FunctionKey(3)},
      {"kf4", FunctionKey(4)},
      {"kf5", FunctionKey(5)},
      {"kf6", FunctionKey(6)},
      {"kf7", FunctionKey(7)},
      {"kf8", FunctionKey(8)},
      {"kf9", FunctionKey(9)},
      {"kf10", FunctionKey(10)},
      {"kcuu1", ExtendedKey(scan::kUp)},
      {"kcud1", ExtendedKey(scan::kDown)},
      {"kcub1", ExtendedKey(scan::kLeft)},
      {"kcuf1", ExtendedKey(scan::kRight)},
      {"khome", ExtendedKey(scan::kHome)},
      {"kend", ExtendedKey(scan::kEnd)},
      {"kpp", ExtendedKey(scan::kPgUp)},
      {"knp", ExtendedKey(scan::kPgDn)},
      {"kich1", ExtendedKey(scan::kIns)},
      {"kdch1", ExtendedKey(scan::kDel)},
      {"kLFT5", ExtendedKey(scan::kCtrlLeft)},
      {"kRIT5", ExtendedKey(scan::kCtrlRight)},
      {"kent", PlainKey(kKeyReturn)},
  };
  std::vector<KeySequence> out;
  for (const Cap& c : caps) {
    std::optional<std::string> s = lookup(c.name);
    if (s && s->size() >= 2 && (*s)[0] == kEsc) out.push_back({*s, c.key});
  }
  return out;
}

std::vector<KeySequence> CommonKeySequences() {
  std::vector<KeySequence> out;
  auto add = [&out](std::string bytes, Key key) { out.push_back({"\x1b" + bytes, key}); };
  // Cursor keys in normal and application mode, Home and End.
  const char letters[] = {'A', 'B', 'C', 'D', 'H', 'F'};
  for (char l : letters) {
    Key k = *LetterKey(l, false);
    add(std::string("[") + l, k);
    add(std::string("O") + l, k);
  }
  // F1-F4 in their SS3 and VT220 forms; F5-F10 as VT220 keys; editing keys.
  for (int n = 1; n <= 4; ++n)
    add(std::string("O") + static_cast<char>('P' + n - 1), FunctionKey(n));
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21})
    add("[" + std::to_string(n) + "~", *TildeKey(n));
  // The Linux console's F1-F5.
  for (int n = 1; n <= 5; ++n)
    add(std::string("[[") + static_cast<char>('A' + n - 1), FunctionKey(n));
  // Ctrl with the horizontal arrows: xterm, older xterm and screen, rxvt.
  add("[1;5D", ExtendedKey(scan::kCtrlLeft));
  add("[1;5C", ExtendedKey(scan::kCtrlRight));
  add("[5D", ExtendedKey(scan::kCtrlLeft));
  add("[5C", ExtendedKey(scan::kCtrlRight));
  add("O5D", ExtendedKey(scan::kCtrlLeft));
  add("O5C", ExtendedKey(scan::kCtrlRight));
  add("Od", ExtendedKey(scan::kCtrlLeft));
  add("Oc", ExtendedKey(scan::kCtrlRight));
  // Enter on the keypad in application mode.
  add("OM", PlainKey(kKeyReturn));
  return out;
}

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& sequences) {
  for (const KeySequence& s : sequences) {
    if (s.bytes.empty()) continue;
    table_.emplace(s.bytes, s.key);  // keeps the first meaning of a sequence
    longest_ = std::max(longest_, s.bytes.size());
  }
}

std::optional<KeyDecoder::Result> KeyDecoder::DecodeGenericCsi(std::string_view bytes,
                                                               bool more_may_come) const {
  // ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E).
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  size_t params_end = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  // Longer than any key sends: the Esc was a key of its own, however the bytes arrived.
  if (i >= kLongestCsi) return std::nullopt;
  if (i >= bytes.size()) {
    if (more_may_come) return Result{Result::kNeedMore, {}, 0};
    return std::nullopt;  // never finished: the Esc was a key of its own
  }
  char final = bytes[i];
  if (final < 0x40 || final > 0x7E) return std::nullopt;
  Result r{Result::kIgnored, {}, i + 1};
  std::string_view params = bytes.substr(2, params_end - 2);
  if (params_end != i) return r;  // intermediates: nothing the program knows
  size_t semi = params.find(';');
  int first = ParseNumber(params.substr(0, semi));
  int modifier = semi == std::string_view::npos ? 1 : ParseNumber(params.substr(semi + 1));
  if (first < 0 || modifier < 0) return r;
  if (final == '~' && (first == 200 || first == 201)) {
    r.kind = first == 200 ? Result::kPasteStart : Result::kPasteEnd;
    return r;
  }
  std::optional<Key> key;
  if (final == '~')
    key = TildeKey(first);
  else
    key = LetterKey(final, HasCtrl(modifier));
  if (key) {
    r.kind = Result::kKey;
    r.key = *key;
  }
  return r;
}

std::optional<KeyDecoder::Result> KeyDecoder::DecodeGenericSs3(std::string_view bytes,
                                                               bool more_may_come) const {
  // ESC O, an optional modifier number, a final character.
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
  if (i >= kLongestSs3) return std::nullopt;
  if (i >= bytes.size()) {
    if (more_may_come) return Result{Result::kNeedMore, {}, 0};
    return std::nullopt;
  }
  char final = bytes[i];
  if (final < 0x20 || final > 0x7E) return std::nullopt;
  int modifier = i > 2 ? ParseNumber(bytes.substr(2, i - 2)) : 1;
  Result r{Result::kIgnored, {}, i + 1};
  std::optional<Key> key = LetterKey(final, HasCtrl(modifier));
  // The keypad in application mode sends its digits and operators this way.
  if (!key && final >= 'p' && final <= 'y') key = PlainKey(static_cast<uint8_t>('0' + final - 'p'));
  if (!key) {
    const std::string_view ops = "j*k+m-n.o/";
    for (size_t k = 0; k + 1 < ops.size(); k += 2)
      if (ops[k] == final) key = PlainKey(static_cast<uint8_t>(ops[k + 1]));
  }
  if (key) {
    r.kind = Result::kKey;
    r.key = *key;
  }
  return r;
}

// A letter followed by combining marks that arrived with it (pasted text, or a terminal
// that sends decomposed letters): in NFC, when that is one letter of the code page, it is
// that letter's key, consuming the marks. Marks that do not compose stay for the next call.
std::optional<KeyDecoder::Result> KeyDecoder::ComposedLetter(std::string_view bytes,
                                                             size_t base_length) {
  size_t end = base_length;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
    Utf8Char m = DecodeUtf8(bytes.substr(end));
    if (m.status != Utf8Char::kOk || !IsCombiningMark(m.code_point)) break;
    end += m.length;
  }
  if (end == base_length) return std::nullopt;
  const std::string nfc = NormalizeNfc(bytes.substr(0, end));
  Utf8Char one = DecodeUtf8(nfc);
  if (one.status != Utf8Char::kOk || one.length != nfc.size()) return std::nullopt;
  const Char c = CharFromCodePoint(one.code_point);
  if (c < 0x80) return std::nullopt;
  return Result{Result::kKey, PlainKey(c), end};
}

KeyDecoder::Result KeyDecoder::DecodeControlString(std::string_view bytes,
                                                   bool more_may_come) const {
  // ESC ] (OSC), ESC P (DCS), ESC _, ESC ^, ESC X: text up to BEL (OSC only), ESC \ or
  // 0x9C. A terminal's answer, never typed: swallowed whole. One that does not end within
  // kLongestControlString bytes is dropped in parts of that size.
  const size_t limit = std::min(bytes.size(), kLongestControlString);
  for (size_t i = 2; i < limit; ++i) {
    const char c = bytes[i];
    if ((c == '\a' && bytes[1] == ']') || c == '\x9c') return Result{Result::kIgnored, {}, i + 1};
    if (c == '\x1b') {
      if (i + 1 >= bytes.size()) {  // ESC \ may be cut between its bytes
        if (more_may_come) return Result{Result::kNeedMore, {}, 0};
        return Result{Result::kIgnored, {}, bytes.size()};
      }
      return Result{Result::kIgnored, {}, bytes[i + 1] == '\\' ? i + 2 : i};
    }
  }
  if (bytes.size() >= kLongestControlString) return Result{Result::kIgnored, {}, limit};
  if (more_may_come) return Result{Result::kNeedMore, {}, 0};
  return Result{Result::kIgnored, {}, bytes.size()};
}

KeyDecoder::Result KeyDecoder::Decode(std::string_view bytes, bool more_may_come) const {
  if (bytes.empty()) return Result{Result::kNeedMore, {}, 0};
  unsigned char b = static_cast<unsigned char>(bytes[0]);

  if (b == 0x1b) {
    if (more_may_come) {
      // The whole buffer is the beginning of a longer known sequence: wait for the rest.
      auto it = table_.lower_bound(bytes);
      if (it != table_.end() && it->first.size() > bytes.size() && it->first.starts_with(bytes))
        return Result{Result::kNeedMore, {}, 0};
    }
    for (size_t len = std::min(longest_, bytes.size()); len >= 2; --len) {
      auto it = table_.find(bytes.substr(0, len));
      if (it != table_.end()) return Result{Result::kKey, it->second, len};
    }
    if (bytes.size() == 1) {
      if (more_may_come) return Result{Result::kNeedMore, {}, 0};
    } else if (bytes[1] == '[') {
      if (auto r = DecodeGenericCsi(bytes, more_may_come)) return *r;
    } else if (bytes[1] == 'O') {
      if (auto r = DecodeGenericSs3(bytes, more_may_come)) return *r;
    } else if (bytes[1] == ']' || bytes[1] == 'P' || bytes[1] == '_' || bytes[1] == '^' ||
               bytes[1] == 'X') {
      return DecodeControlString(bytes, more_may_come);
    }
    return Result{Result::kKey, PlainKey(kKeyEscape), 1};
  }
  if (b == 127 || b == 8) return Result{Result::kKey, PlainKey(kKeyBackspace), 1};
  if (b == 13) {
    size_t n = bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1;
    return Result{Result::kKey, PlainKey(kKeyReturn), n};
  }
  if (b == 10) return Result{Result::kKey, PlainKey(kKeyReturn), 1};
  if (b < 0x80) {
    if (auto composed = ComposedLetter(bytes, 1)) return *composed;
    return Result{Result::kKey, PlainKey(b), 1};
  }

  Utf8Char u = DecodeUtf8(bytes);
  if (u.status == Utf8Char::kIncomplete) {
    if (more_may_come) return Result{Result::kNeedMore, {}, 0};
    return Result{Result::kIgnored, {}, bytes.size()};
  }
  if (u.status == Utf8Char::kInvalid) return Result{Result::kIgnored, {}, u.length};
  // Only the upper half: a typed glyph of a control byte must not act as a control key.
  if (auto composed = ComposedLetter(bytes, u.length)) return *composed;
  const Char c = CharFromCodePoint(u.code_point);
  if (c >= 0x80) return Result{Result::kKey, PlainKey(c), u.length};
  return Result{Result::kIgnored, {}, u.length, 0};
}

}  // namespace ravek
