// Terminal bytes to PC keys: escape sequences from terminfo and the common terminals, lone
// Esc, Backspace and Enter, typed UTF-8.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <map>

namespace ravek {
namespace {

// An xterm-like terminfo entry, with one made-up key so that the entry is seen to be used.
std::vector<KeySequence> FakeTerminalSequences() {
  const std::map<std::string, std::string> entry = {
      {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},    {"kcub1", "\x1bOD"}, {"kcuf1", "\x1bOC"},
      {"khome", "\x1bOH"},  {"kend", "\x1bOF"},     {"kf1", "\x1bOP"},   {"kf10", "\x1b[Z"},
      {"kdch1", "\x1b[3~"}, {"kLFT5", "\x1b[1;5D"}, {"kbs", "\x7f"},
  };
  std::vector<KeySequence> seqs =
      TerminfoKeySequences([&entry](const char* name) -> std::optional<std::string> {
        auto it = entry.find(name);
        if (it == entry.end()) return std::nullopt;
        return it->second;
      });
  std::vector<KeySequence> common = CommonKeySequences();
  seqs.insert(seqs.end(), common.begin(), common.end());
  return seqs;
}

using Kind = KeyDecoder::Result::Kind;

TEST(KeyDecoder, DecodesSequencesCharactersAndControlKeys) {
  const KeyDecoder decoder(FakeTerminalSequences());
  struct Case {
    std::string bytes;
    bool more_may_come;
    Kind kind;
    Key key;
    size_t consumed;
  };
  const Key none{};
  const Case cases[] = {
      // The terminal's own sequences, and both cursor modes of the common ones.
      {"\x1bOA", true, Kind::kKey, ExtendedKey(scan::kUp), 3},
      {"\x1b[A", true, Kind::kKey, ExtendedKey(scan::kUp), 3},
      {"\x1b[Z", true, Kind::kKey, ExtendedKey(scan::kF10), 3},
      {"\x1bOP", true, Kind::kKey, ExtendedKey(scan::kF1), 3},
      {"\x1b[11~", true, Kind::kKey, ExtendedKey(scan::kF1), 5},
      {"\x1b[[E", true, Kind::kKey, ExtendedKey(scan::kF5), 4},  // Linux console
      {"\x1b[15~", true, Kind::kKey, ExtendedKey(scan::kF5), 5},
      {"\x1b[21~", true, Kind::kKey, ExtendedKey(scan::kF10), 5},
      {"\x1b[1~", true, Kind::kKey, ExtendedKey(scan::kHome), 4},
      {"\x1b[H", true, Kind::kKey, ExtendedKey(scan::kHome), 3},
      {"\x1b[4~", true, Kind::kKey, ExtendedKey(scan::kEnd), 4},
      {"\x1bOF", true, Kind::kKey, ExtendedKey(scan::kEnd), 3},
      {"\x1b[5~", true, Kind::kKey, ExtendedKey(scan::kPgUp), 4},
      {"\x1b[6~", true, Kind::kKey, ExtendedKey(scan::kPgDn), 4},
      {"\x1b[2~", true, Kind::kKey, ExtendedKey(scan::kIns), 4},
      {"\x1b[3~", true, Kind::kKey, ExtendedKey(scan::kDel), 4},
      {"\x1b[1;5D", true, Kind::kKey, ExtendedKey(scan::kCtrlLeft), 6},
      {"\x1b[1;5C", true, Kind::kKey, ExtendedKey(scan::kCtrlRight), 6},
      {"\x1bOd", true, Kind::kKey, ExtendedKey(scan::kCtrlLeft), 3},  // rxvt
      {"\x1b[5C", true, Kind::kKey, ExtendedKey(scan::kCtrlRight), 4},
      // Modifiers the table does not list: the key itself, Ctrl+arrow as a word move.
      {"\x1b[1;2A", true, Kind::kKey, ExtendedKey(scan::kUp), 6},
      {"\x1b[1;7D", true, Kind::kKey, ExtendedKey(scan::kCtrlLeft), 6},
      {"\x1b[3;5~", true, Kind::kKey, ExtendedKey(scan::kDel), 6},
      {"\x1bOM", true, Kind::kKey, PlainKey(kKeyReturn), 3},
      // Unknown sequences are swallowed whole.
      {"\x1b[99~x", true, Kind::kIgnored, none, 5},
      // The markers of pasted text.
      {"\x1b[200~", true, Kind::kPasteStart, none, 6},
      {"\x1b[201~x", true, Kind::kPasteEnd, none, 6},
      {"\x1b[20", true, Kind::kNeedMore, none, 0},
      {"\x1bOz", true, Kind::kIgnored, none, 3},
      // Control strings a terminal sends (a title, a status report) are swallowed whole.
      {"\x1b]0;title\x07x", true, Kind::kIgnored, none, 10},
      {"\x1b]11;rgb:0/0/0\x1b\\x", true, Kind::kIgnored, none, 16},
      {"\x1bP1$r0m\x1b\\", true, Kind::kIgnored, none, 9},
      {"\x1bPq\x07#0\x1b\\", false, Kind::kIgnored, none, 8},  // BEL ends only OSC
      {"\x1b]0;tit", true, Kind::kNeedMore, none, 0},
      {"\x1b]0;tit\x1b", true, Kind::kNeedMore, none, 0},
      {"\x1b]0;tit", false, Kind::kIgnored, none, 7},
      {"\x1b]0;a\x1b[A", true, Kind::kIgnored, none, 5},  // an Esc ends it unfinished
      // Longer than any key: the Esc is a key of its own, whether or not the rest is there.
      {"\x1bO3133336[", false, Kind::kKey, PlainKey(kKeyEscape), 1},
      {"\x1bO313333", true, Kind::kKey, PlainKey(kKeyEscape), 1},
      // Esc alone, or the beginning of something longer.
      {"\x1b", true, Kind::kNeedMore, none, 0},
      {"\x1b", false, Kind::kKey, PlainKey(kKeyEscape), 1},
      {"\x1b[", true, Kind::kNeedMore, none, 0},
      {"\x1b[1;5", true, Kind::kNeedMore, none, 0},
      {"\x1b[", false, Kind::kKey, PlainKey(kKeyEscape), 1},
      {"\x1bx", true, Kind::kKey, PlainKey(kKeyEscape), 1},
      {"\x1b\x1b[A", true, Kind::kKey, PlainKey(kKeyEscape), 1},
      // Backspace, Enter and plain characters.
      {"\x7f", true, Kind::kKey, PlainKey(kKeyBackspace), 1},
      {"\x08", true, Kind::kKey, PlainKey(kKeyBackspace), 1},
      {"\r", true, Kind::kKey, PlainKey(kKeyReturn), 1},
      {"\r\n", true, Kind::kKey, PlainKey(kKeyReturn), 2},
      {"\n", true, Kind::kKey, PlainKey(kKeyReturn), 1},
      {"\x03", true, Kind::kKey, PlainKey(3), 1},
      {"ab", true, Kind::kKey, PlainKey('a'), 1},
      // UTF-8: the code page 437 byte, or nothing.
      {"\xC3\xA9", true, Kind::kKey, PlainKey(130), 2},      // é
      {"\xCE\xB1", true, Kind::kKey, PlainKey(224), 2},      // α
      {"\xE2\x95\x94", true, Kind::kKey, PlainKey(201), 3},  // ╔
      {"\xC3", true, Kind::kNeedMore, none, 0},
      {"\xC3", false, Kind::kIgnored, none, 1},
      {"\xE2\x82\xAC", true, Kind::kKey, PlainKey(U'\u20AC'), 3},  // beyond the code page
      {"\xCA\x83", true, Kind::kKey, PlainKey(U'\u0283'), 2},      // IPA esh
      {"\xE2\x98\xBA", true, Kind::kIgnored, none, 3},             // ☺ would act as Ctrl-A
      {"\xFF", true, Kind::kIgnored, none, 1},
      {"\x80", true, Kind::kIgnored, none, 1},
      {"", true, Kind::kNeedMore, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    KeyDecoder::Result r = decoder.Decode(c.bytes, c.more_may_come);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.consumed, c.consumed);
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(r.key.code, c.key.code);
      EXPECT_EQ(r.key.scan, c.key.scan);
    }
  }
}

// Bytes that arrive in pieces give the keys they give when read at once (found by fuzzing:
// a long SS3 sequence was a key of its own in pieces and swallowed whole at once).
TEST(KeyDecoder, BytesInPiecesGiveTheSameKeysAsAtOnce) {
  const KeyDecoder decoder(CommonKeySequences());
  auto decode = [&](const std::string& bytes, size_t piece) {
    std::vector<Key> keys;
    std::string buffer;
    size_t arrived = 0;
    for (;;) {
      const bool more = arrived < bytes.size();
      KeyDecoder::Result r{};
      if (!buffer.empty()) r = decoder.Decode(buffer, more);
      if (buffer.empty() || r.kind == Kind::kNeedMore) {
        if (!more) break;
        buffer += bytes.substr(arrived, piece);
        arrived = std::min(bytes.size(), arrived + piece);
        continue;
      }
      if (r.kind == Kind::kKey) keys.push_back(r.key);
      buffer.erase(0, r.consumed);
    }
    return keys;
  };
  std::string long_osc = "\x1b]" + std::string(5000, 'x') + "\x07k";
  for (const std::string& bytes :
       {std::string("\x1bO3133336["), std::string("\x1b[") + std::string(70, '1') + "~",
        std::string("a\x1b]0;t\x1b\\b\x1bPq\x1b\\c"), long_osc}) {
    const std::vector<Key> whole = decode(bytes, bytes.size());
    for (size_t piece = 1; piece <= 8; ++piece)
      EXPECT_EQ(decode(bytes, piece), whole) << ::testing::PrintToString(bytes) << " by " << piece;
  }
}

// The keys of a whole buffer, as the keyboard reads them when all bytes have come.
std::vector<Key> DecodeAll(const KeyDecoder& decoder, std::string bytes) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    KeyDecoder::Result r = decoder.Decode(bytes, false);
    EXPECT_GT(r.consumed, 0u);
    if (r.consumed == 0) break;
    if (r.kind == Kind::kKey) keys.push_back(r.key);
    bytes.erase(0, r.consumed);
  }
  return keys;
}

TEST(KeyDecoder, ABufferOfMixedInputGivesItsKeysInOrder) {
  const KeyDecoder decoder(FakeTerminalSequences());
  EXPECT_EQ(DecodeAll(decoder, "k\x1b[Ax\x1b[200~\xC3\xA9\x1b\x7f\r\n\x1b["),
            (std::vector<Key>{PlainKey('k'), ExtendedKey(scan::kUp), PlainKey('x'), PlainKey(130),
                              PlainKey(kKeyEscape), PlainKey(kKeyBackspace), PlainKey(kKeyReturn),
                              PlainKey(kKeyEscape), PlainKey('[')}));
}

TEST(KeyDecoder, LettersWithCombiningMarksComposeOrLeaveTheMarkNamed) {
  const KeyDecoder decoder(FakeTerminalSequences());
  // a + diaeresis and e + acute (pasted decomposed) are the code page's letters.
  EXPECT_EQ(DecodeAll(decoder,
                      "ka\xCC\x88"
                      "e\xCC\x81"),
            (std::vector<Key>{PlainKey('k'), PlainKey(0x84), PlainKey(0x82)}));
  // e + tilde is one letter beyond the code page; it arrives as itself.
  KeyDecoder::Result nasal = decoder.Decode("e\xCC\x83", false);
  EXPECT_EQ(nasal.kind, Kind::kKey);
  EXPECT_EQ(nasal.key.code, U'\u1EBD');
  EXPECT_EQ(nasal.consumed, 3u);
  // A mark that composes with nothing comes as a key of its own.
  KeyDecoder::Result base = decoder.Decode("\xC9\x9B\xCC\x83", false);
  EXPECT_EQ(base.kind, Kind::kKey);
  EXPECT_EQ(base.key.code, U'\u025B');
  EXPECT_EQ(base.consumed, 2u);
  KeyDecoder::Result mark = decoder.Decode("\xCC\x83", false);
  EXPECT_EQ(mark.kind, Kind::kKey);
  EXPECT_EQ(mark.key.code, U'\u0303');
}

TEST(KeyDecoder, TheTerminalsOwnMeaningWinsOverTheCommonOne) {
  std::vector<KeySequence> seqs = {{"\x1b[4~", ExtendedKey(scan::kF4)}};
  std::vector<KeySequence> common = CommonKeySequences();
  seqs.insert(seqs.end(), common.begin(), common.end());
  const KeyDecoder decoder(seqs);
  EXPECT_EQ(decoder.Decode("\x1b[4~", true).key, ExtendedKey(scan::kF4));
  EXPECT_EQ(decoder.Decode("\x1b[1~", true).key, ExtendedKey(scan::kHome));
}

TEST(KeyDecoder, TerminfoSequencesNotStartingWithEscAreLeftOut) {
  std::vector<KeySequence> seqs = TerminfoKeySequences([](const char* name) {
    return std::string(name) == "kbs" || std::string(name) == "kf1"
               ? std::optional<std::string>("\x7f")
               : std::nullopt;
  });
  EXPECT_TRUE(seqs.empty());
}

}  // namespace
}  // namespace ravek
