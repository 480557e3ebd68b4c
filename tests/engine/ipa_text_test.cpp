// Text beyond code page 437 inside the engine: IPA phoneme names of up to three characters
// (a combining mark counts as one), matrices of both file forms, rules and forms in IPA,
// and the message for a character that only looks like a phoneme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/chart_characters.h"
#include "engine/derive.h"
#include "engine/feature_chart.h"
#include "engine/matrix_format.h"
#include "engine/rule_text.h"
#include "engine/segment_inventory.h"
#include "engine/statements.h"
#include "engine/workbench.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

class CollectingMessages final : public MessageSink {
 public:
  void Show(int number, TextView argument) override {
    messages.push_back({number, Utf8FromText(argument)});
  }
  std::vector<std::pair<int, std::string>> messages;
};

// A matrix of IPA segments: two features are enough to tell them apart.
class IpaTest : public ::testing::Test {
 protected:
  IpaTest() {
    ClearRuleStore(wb);
    ClearInventory(wb);
    SetUpTextMatrix(wb.inventory, {U"cons", U"hi", U"bk", U"nas"},
                    {{U"\u0283", "++--"},              // ʃ
                     {U"\u014B", "+-++"},              // ŋ
                     {U"\u0259", "--+-"},              // ə
                     {U"i", "-+--"},                   // i
                     {U"n", "+--+"},                   // n
                     {U"t\u0283\u02B0", "++-+"},       // tʃʰ, three characters
                     {U"\u025B\u0303\u02D0", "----"},  // ɛ̃ː: a letter, a mark, the length mark
                     {U"\u0261", "+-+-"}});            // ɡ, the IPA letter
    wb.sink = &sink;
  }

  bool Enter(const std::string& utf8) {
    wb.State().LineOk = wb.State().RuleOk = true;
    Text line = U8(utf8);
    return EnterStatement(wb, line);
  }
  std::string Surface(const std::string& utf8) {
    wb.State().LineOk = wb.State().RuleOk = true;
    Derive(wb, U8(utf8), nullptr);
    return Utf8FromText(TextView(wb.derive.DerivedText).substr(2));
  }

  Workbench wb;
  CollectingMessages sink;
};

TEST_F(IpaTest, FormsAndRulesKeepTheirIpaLetters) {
  // Without rules the form comes out as it went in, every letter a phoneme of its own.
  EXPECT_EQ(Surface("\xCA\x83i\xC5\x8B\xC9\x99"), "\xCA\x83i\xC5\x8B\xC9\x99");
  ASSERT_TRUE(Enter("\xC5\x8B --> n / __ \xC9\x99"));
  ASSERT_TRUE(Enter("{+cons +hi} --> {+nas} / __ i"));  // ʃ before i becomes tʃʰ
  struct Case {
    std::string base, surface;
  } cases[] = {
      {"\xCA\x83i\xC5\x8B\xC9\x99", "t\xCA\x83\xCA\xB0in\xC9\x99"},
      {"\xC5\x8B\xC5\x8B\xC9\x99", "\xC5\x8Bn\xC9\x99"},
      // Decomposed input is put in NFC first; the three-character name is read as one.
      {"\xC9\x9B\xCC\x83\xCB\x90"
       "t\xCA\x83\xCA\xB0",
       "\xC9\x9B\xCC\x83\xCB\x90t\xCA\x83\xCA\xB0"},
  };
  for (const Case& c : cases) {
    sink.messages.clear();
    EXPECT_EQ(Surface(c.base), c.surface) << c.base;
    EXPECT_TRUE(sink.messages.empty()) << c.base;
  }
  // The rules are kept as typed and written back in UTF-8.
  EXPECT_EQ(EncodeText(RuleFileText(wb), TextEncoding::kUtf8),
            "\xC5\x8B --> n / __ \xC9\x99\r\n{+cons +hi} --> {+nas} / __ i\r\n");
}

TEST_F(IpaTest, CharactersThatOnlyLookLikeAPhonemeAreNamed) {
  struct Case {
    const char* what;
    std::string line;  // a base form after "<<", or a statement
    bool rule;
    std::string argument;  // of message 97, or empty when the line is taken
  } cases[] = {
      {"ASCII g for the IPA letter", "\xCA\x83gi", false, "U+0067 U+0261"},
      {"in a rule", "g --> n", true, "U+0067 U+0261"},
      {"in a rule's environment", "i --> \xC9\x99 / __ g", true, "U+0067 U+0261"},
      {"the letter itself", "\xC9\xA1i", false, ""},
      {"a plain symbol with no look-alike", "#i#", false, ""},
      // The colon looks like the length mark, but ":" alone begins no phoneme here.
      {"a look-alike that begins no phoneme either", "i:", false, ""},
  };
  for (const Case& c : cases) {
    sink.messages.clear();
    wb.State().LineOk = wb.State().RuleOk = true;
    bool taken;
    if (c.rule) {
      taken = Enter(c.line);
    } else {
      Derive(wb, U8(c.line), nullptr);
      taken = wb.State().LineOk;
    }
    if (c.argument.empty()) {
      EXPECT_TRUE(taken) << c.what;
      EXPECT_TRUE(sink.messages.empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(taken) << c.what;
    ASSERT_EQ(sink.messages.size(), 1u) << c.what;
    EXPECT_EQ(sink.messages[0].first, kMessageLookAlike) << c.what;
    EXPECT_EQ(sink.messages[0].second, c.argument) << c.what;
  }
  EXPECT_EQ(LookAlikeFromArgument(U"U+0067 U+0261"), std::make_pair(U'g', U'\u0261'));
}

// In a feature bundle a character that looks like a sign of the notation is named with the
// sign it looks like; any other stray character is a bad feature sign as ever.
TEST_F(IpaTest, CharactersThatOnlyLookLikeANotationSignAreNamed) {
  struct Case {
    const char* line;
    int message;
    std::string argument;
  } cases[] = {
      {"i --> {\xE2\x88\x92hi}", kMessageLookAlikeSign, "U+2212 U+002D"},  // minus sign
      {"i --> {\xE2\x80\x90hi}", kMessageLookAlikeSign, "U+2010 U+002D"},  // hyphen
      {"{+cons \xE2\x88\x92hi} --> i", kMessageLookAlikeSign, "U+2212 U+002D"},
      {"i --> {*hi}", 40, "*hi}"},
  };
  for (const Case& c : cases) {
    sink.messages.clear();
    wb.State().LineOk = wb.State().RuleOk = true;
    EXPECT_FALSE(Enter(c.line)) << c.line;
    ASSERT_FALSE(sink.messages.empty()) << c.line;
    EXPECT_EQ(sink.messages[0].first, c.message) << c.line;
    EXPECT_EQ(sink.messages[0].second, c.argument) << c.line;
  }
  EXPECT_TRUE(Enter("i --> {-hi}"));
}

TEST(IpaNames, PhonemeNamesCountCharactersWithTheirMarks) {
  struct Case {
    std::string name;  // UTF-8, as a chart spells it
    bool taken;
  } cases[] = {
      {"t\xCA\x83\xCA\xB0", true},                  // tʃʰ
      {"\xC9\x9B\xCC\x83\xCB\x90", true},           // ɛ̃ː
      {"t\xCD\xA1\xCA\x83", true},                  // t͡ʃ: the tie bar is a character
      {"k\xCA\xB7", true},                          // kʷ
      {"t\xCD\xA1\xCA\x83\xCA\xB0", false},         // t͡ʃʰ: four
      {"\xC9\x9B\xCC\x83\xCB\x90\xCB\x90", false},  // ɛ̃ːː: four
      // a with a diaeresis, a tilde and a length mark: NFC makes the a and its diaeresis
      // the one character ä, so three.
      {"a\xCC\x88\xCC\x83\xCB\x90", true},
  };
  for (const Case& c : cases) {
    const std::string chart = "seg,voc\r\n" + c.name + ",+\r\n";
    ChartImport import = ImportChartText(chart, ChartFormat::Csv, "", ProgramChartCharacters());
    EXPECT_EQ(import.ok, c.taken) << c.name;
    if (c.taken) {
      ASSERT_EQ(import.phonemes.size(), 1u) << c.name;
      EXPECT_EQ(Utf8FromText(import.phonemes[0].name), Utf8FromText(U8(c.name))) << c.name;
      EXPECT_LE(import.phonemes[0].name.size(), static_cast<size_t>(kPhonemeNameCapacity));
    } else {
      ASSERT_FALSE(import.errors.empty()) << c.name;
      EXPECT_EQ(import.errors[0].find("Name Too Long (at Most 3 Characters): "), 0u)
          << import.errors[0];
    }
  }
}

// The inventory as text, for comparing two loads.
std::string Picture(const SegmentInventory& inv) {
  std::string out;
  for (int k = 1; k <= inv.FeatureCount; ++k) out += Utf8FromText(inv.Features[k].Name) + " ";
  for (int i = 1; i <= inv.PhonemeCount; ++i) {
    const PhonemeEntry& p = inv.Phonemes[i];
    out += "|" + Utf8FromText(p.Name) + ":" +
           std::string(p.Signs.begin(), p.Signs.begin() + inv.FeatureCount);
  }
  for (int j = 1; j <= inv.PhonemeCount; ++j)
    out += " " + std::to_string(inv.NameOrder[j]) + "/" + std::to_string(inv.VectorOrder[j]);
  return out;
}

TEST(MatrixForms, ClassicStaysByteForByteAndExtendedRoundTrips) {
  struct Case {
    const char* what;
    std::vector<Text> features;
    std::vector<PhonemeSpec> phonemes;
    bool extended;
  };
  const std::vector<Case> cases = {
      {"code page names", {U"voc", U"hi"}, {{U"a", "+-"}, {T("\x84"), "++"}, {U"th", "--"}}, false},
      {"IPA phoneme names",
       {U"voc", U"hi"},
       {{U"\u0251", "+-"}, {U"\u025B\u0303\u02D0", "++"}, {U"t\u0283\u02B0", "--"}},
       true},
      {"an IPA feature name", {U"\u0294", U"hi"}, {{U"a", "+-"}, {U"i", "++"}}, true},
  };
  for (const Case& c : cases) {
    SegmentInventory inv;
    SetUpTextMatrix(inv, c.features, c.phonemes);
    const int f = inv.FeatureCount;
    const int p = inv.PhonemeCount;
    const std::string bytes = MatrixBytes(inv, f, p);
    ASSERT_FALSE(bytes.empty()) << c.what;
    EXPECT_EQ(bytes[0] == kExtendedMatrixMark, c.extended) << c.what;
    if (c.extended) {
      EXPECT_EQ(bytes.substr(1, 4), "RVMX") << c.what;
      EXPECT_EQ(bytes[5], static_cast<char>(kExtendedMatrixVersion)) << c.what;
    } else {
      EXPECT_EQ(bytes[0], static_cast<char>(f + 1)) << c.what;  // the classic first byte
    }
    SegmentInventory back;
    size_t used = 0;
    ASSERT_EQ(ReadMatrixBytes(bytes, back, &used), MatrixReadResult::Ok) << c.what;
    EXPECT_EQ(used, bytes.size()) << c.what;
    EXPECT_EQ(Picture(back), Picture(inv)) << c.what;
    // Written again, the same bytes.
    EXPECT_EQ(MatrixBytes(back, f, p), bytes) << c.what;
  }
}

TEST(MatrixForms, TheDemoMatrixIsWrittenAsItWasRead) {
  const std::string path = std::string(RAVEK_SOURCE_DIR) + "/examples/DEMO.MAX";
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) bytes.append(buf, n);
  std::fclose(file);
  SegmentInventory inv;
  size_t used = 0;
  ASSERT_EQ(ReadMatrixBytes(bytes, inv, &used), MatrixReadResult::Ok);
  EXPECT_EQ(MatrixBytes(inv, inv.FeatureCount, inv.PhonemeCount), bytes.substr(0, used));
}

TEST(MatrixForms, DamagedExtendedFilesAreRefused) {
  SegmentInventory inv;
  SetUpTextMatrix(inv, {U"voc"}, {{U"\u0283", "+"}, {U"a", "-"}});
  const std::string good = MatrixBytes(inv, 1, 2);
  struct Case {
    const char* what;
    std::string bytes;
    MatrixReadResult result;
  };
  std::string later_version = good;
  later_version[5] = 2;
  std::string wrong_count = good;
  // The first phoneme record follows the two counts, the feature record and the orders.
  const size_t first_phoneme = 6 + 2 + (1 + 1 + 3) + 2 + 2;
  wrong_count[first_phoneme] = 2;  // "ʃ" claims two characters
  std::string bad_utf8 = good;
  bad_utf8[first_phoneme + 2] = '\xFF';
  const std::vector<Case> cases = {
      {"later version", later_version, MatrixReadResult::BadVersion},
      {"no signature", std::string("\xFFXXXX\x01") + good.substr(6), MatrixReadResult::BadCounts},
      {"cut short", good.substr(0, 4), MatrixReadResult::BadCounts},
      {"character count", wrong_count, MatrixReadResult::BadPhoneme},
      {"not UTF-8", bad_utf8, MatrixReadResult::BadPhoneme},
  };
  for (const Case& c : cases) {
    SegmentInventory back;
    EXPECT_EQ(ReadMatrixBytes(c.bytes, back), c.result) << c.what;
    EXPECT_EQ(back.FeatureCount, 0) << c.what;
  }
}

}  // namespace
}  // namespace ravek::testing
