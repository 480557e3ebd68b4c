// Reading base forms with the table of segments kept per matrix: it reads exactly what the
// general lookup reads (segments, Ids, messages) for every kind of character and matrix, and
// it follows every change of the matrix between two readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/derive.h"
#include "engine/matrix_format.h"
#include "engine/notation.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "engine/statements.h"
#include "engine/word_form.h"
#include "engine/workbench.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

class CollectingMessages final : public MessageSink {
 public:
  void Show(int number, TextView argument) override {
    messages.push_back(std::to_string(number) + " " + Utf8FromText(argument));
  }
  std::vector<std::string> messages;
};

// What a reading leaves: every segment field, the counters and the messages shown.
struct Reading {
  std::vector<std::string> segments;
  int count = 0;
  int saved_count = 0;
  int next_id = 0;
  std::vector<std::string> messages;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
  os << r.count << " segments:";
  for (const std::string& s : r.segments) os << " [" << s << "]";
  os << " next id " << r.next_id << ", messages:";
  for (const std::string& m : r.messages) os << " (" << m << ")";
  return os;
}

std::string Describe(const Segment& s) {
  return std::to_string(s.Mark) + "/" + std::to_string(s.Kind) + "/" +
         std::to_string(s.Features[0]) + "." + std::to_string(s.Features[1]) + "." +
         std::to_string(s.Features[2]) + "/" + std::to_string(s.Id) + "/" +
         Utf8FromText(s.TextOf());
}

// Reads typed into a form whose positions hold leftovers of an earlier reading, with the
// table (letters) or with the general lookup alone (null).
Reading Read(Workbench& wb, TextView typed, LetterSegments* letters) {
  CollectingMessages sink;
  wb.sink = &sink;
  wb.State().MessageHistory = {0, 0, 0};
  wb.State().RuleOk = true;
  // Message 58 is shown once until the matrix is cleared: each reading starts as the first.
  wb.inventory.CompiledAsString = false;
  WordForm form;
  for (Segment& s : form.Segments) s = Segment{MarkFocus, KindPhoneme, {1, 2, 3}, 9, {}};
  form.NextId = 7;
  Text text;
  if (letters != nullptr) letters->Update(wb.inventory);
  ReadBaseForm(wb, form, typed, text, letters);
  wb.sink = nullptr;
  Reading r;
  for (int p = 1; p <= form.Count; ++p) r.segments.push_back(Describe(form.Segments[p]));
  r.count = form.Count;
  r.saved_count = form.SavedCount;
  r.next_id = form.NextId;
  r.messages = sink.messages;
  return r;
}

void EnterLine(Workbench& wb, const std::string& cp437) {
  wb.State().LineOk = wb.State().RuleOk = true;
  Text line = T(cp437);
  ASSERT_TRUE(EnterStatement(wb, line)) << cp437;
}

struct MatrixCase {
  const char* what;
  std::vector<PhonemeSpec> phonemes;  // none: no matrix at all
};

TEST(DirectReading, ReadsWhatTheGeneralLookupReads) {
  const MatrixCase matrices[] = {
      {"one-letter names", {{U"a", "+--"}, {U"p", "-+-"}, {U"b", "--+"}, {U"t", "++-"}}},
      // t begins longer names: only the rest of the text decides; s stays direct.
      {"names sharing a first letter",
       {{U"t", "-+-"}, {U"th", "--+"}, {U"tsh", "++-"}, {U"s", "+--"}, {U"a", "+++"}}},
      {"a longer name alone", {{U"th", "-+-"}, {U"a", "+--"}, {U"p", "---"}}},
      // g and a have look-alikes: g reads as a plain segment only while no IPA g follows.
      {"IPA letters and look-alikes",
       {{U"\u0261", "+--"},
        {U"\u0283", "++-"},
        {U"a", "---"},
        {U"t\u0283\u02B0", "-+-"},
        {U"\u025B", "--+"}}},
      // Letters of longer names that have a look-alike or lie beyond ASCII.
      {"longer names of g and e-acute",
       {{U"g", "+--"}, {U"gh", "-+-"}, {U"\u00e9", "--+"}, {U"\u00e9x", "++-"}, {U"a", "+++"}}},
      // A name with a blank in it matches only where the blanks are normalised.
      {"a name with a blank", {{U"t h", "+--"}, {U"t", "-+-"}, {U"h", "--+"}, {U"a", "+++"}}},
      {"an empty name", {{U"", "++-"}, {U"a", "+--"}, {U"p", "---"}}},
      {"no matrix", {}},
  };
  const std::string p119(119, 'p');
  const std::vector<Text> forms = {
      T("pa"),
      T("tha"),
      T("tshat"),
      T("ts"),
      T("t"),
      T("t h"),
      T("ts h"),
      T("th  "),
      T("t  h"),
      T("at   ha"),
      T("tt"),
      T("t#"),
      T("tg"),
      T("ttsh"),
      T("ghag"),
      U8("\u00e9xa\u00e9g\u00e9"),
      U8("\u00e9 xa"),
      // Beyond ASCII: a plain letter, a Greek look-alike of an IPA letter, a blank after one.
      U8("\u014Ba\u0283\u03B5a\u0283 a"),
      T("  p a  b  th "),
      T("pa#b+a"),
      T("pa(b"),
      T("pa}"),
      T("ga"),
      U8("\u0261a\u0283"),
      U8("t\u0283\u02B0a"),
      T("a\x01"
        "b"),
      T("ab\x01"),
      T("\x01"),
      T(""),
      T("   "),
      Text{U'p', 0, U'a'},
      T(p119),
      T(p119 + "p"),
      T(p119 + "   "),
      T(p119 + "  b"),
      T(std::string(100, 'p') + "tha" + std::string(40, 'a')),
      T(std::string(300, 'a')),
  };
  for (const MatrixCase& m : matrices) {
    for (const bool atoms : {false, true}) {
      Workbench wb;
      ClearRuleStore(wb);
      ClearInventory(wb);
      if (!m.phonemes.empty()) SetUpTextMatrix(wb.inventory, {U"f", U"g", U"h"}, m.phonemes);
      if (atoms) EnterLine(wb, "][ ts pa =#");
      LetterSegments letters;
      for (const Text& typed : forms) {
        SCOPED_TRACE(std::string(m.what) + (atoms ? " with atoms: " : ": ") + Utf8FromText(typed));
        // The general reading first: a table made on demand must not change what it sees.
        const Reading general = Read(wb, typed, nullptr);
        EXPECT_EQ(Read(wb, typed, &letters), general);
        EXPECT_EQ(Read(wb, typed, nullptr), general);
      }
    }
  }
}

// A change of the matrix between two readings through each writer of it: the kept table
// reads as the general lookup does afterwards, and the reading did change.
TEST(DirectReading, FollowsEveryChangeOfTheMatrix) {
  struct Edit {
    const char* what;
    const char* typed;
    void (*apply)(Workbench&);
  };
  const Edit edits[] = {
      {"a new matrix", "pat",
       [](Workbench& wb) {
         SetUpTextMatrix(wb.inventory, {U"f", U"g"}, {{U"p", "++"}, {U"a", "--"}, {U"t", "+-"}});
       }},
      {"a matrix loaded from bytes", "pat",
       [](Workbench& wb) {
         Workbench other;
         SetUpTextMatrix(other.inventory, {U"f", U"g"}, {{U"pa", "++"}, {U"t", "--"}});
         const std::string bytes = MatrixBytes(other.inventory, 2, 2);
         ASSERT_TRUE(LoadMatrixBytes(wb, bytes));
       }},
      {"the matrix cleared", "pat", [](Workbench& wb) { ClearInventory(wb); }},
      {"signs changed in place, orders rebuilt", "pat",
       [](Workbench& wb) {
         wb.inventory.Phonemes[1].Signs[0] = '-';
         RebuildOrders(wb.inventory);
       }},
      {"a name changed in place, letter index rebuilt", "pat",
       [](Workbench& wb) {
         wb.inventory.Phonemes[1].Name = U"b";
         BuildLetterIndex(wb.inventory);
       }},
      {"a phoneme added by name and vector", "pat",
       [](Workbench& wb) {
         SegmentInventory& inv = wb.inventory;
         const int n = ++inv.PhonemeCount;
         inv.Phonemes[n].Name = U"pa";
         inv.Phonemes[n].Vector = {0x40, 0, 0};
         InsertByName(inv, n);
         InsertByVector(inv, n);
         BuildLetterIndex(inv);
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    Workbench wb;
    ClearRuleStore(wb);
    ClearInventory(wb);
    SetUpTextMatrix(wb.inventory, {U"f", U"g"}, {{U"p", "+-"}, {U"a", "-+"}, {U"t", "--"}});
    LetterSegments letters;
    const Text typed = T(e.typed);
    const Reading before = Read(wb, typed, &letters);
    ASSERT_EQ(before, Read(wb, typed, nullptr));
    e.apply(wb);
    const Reading after = Read(wb, typed, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(Read(wb, typed, &letters), after);
  }
}

// Through the derivation kept between base forms: a rule that shows the features read.
class KeptDerivationTest : public ::testing::Test {
 protected:
  static void SetUp(Workbench& wb, const std::vector<PhonemeSpec>& phonemes) {
    ClearRuleStore(wb);
    ClearInventory(wb);
    SetUpTextMatrix(wb.inventory, {U"f", U"g"}, phonemes);
    EnterLine(wb, "{+f} --> {-f}");
  }
  static std::string Surface(Workbench& wb, const std::string& form) {
    wb.State().LineOk = wb.State().RuleOk = true;
    Derive(wb, T(form), nullptr);
    return S(TextView(wb.derive.DerivedText).substr(2));
  }
};

TEST_F(KeptDerivationTest, ReadsWithTheMatrixOfAnotherWorkbenchAssignedOverIt) {
  // Two matrices of the same version: only the assignment tells the kept table it is stale.
  Workbench one;
  SetUp(one, {{U"p", "+-"}, {U"b", "--"}, {U"a", "++"}, {U"e", "-+"}});
  Workbench two;
  SetUp(two, {{U"p", "--"}, {U"b", "+-"}, {U"a", "-+"}, {U"e", "++"}});
  ASSERT_EQ(one.inventory.MatrixVersion, two.inventory.MatrixVersion);
  ASSERT_EQ(one.rules.Version, two.rules.Version);
  // The rule applies at its first match.
  EXPECT_EQ(Surface(one, "be"), "be");
  EXPECT_EQ(Surface(two, "be"), "pe");
  one = two;
  EXPECT_EQ(Surface(one, "be"), "pe");
}

TEST_F(KeptDerivationTest, ConditionsAddedBetweenDerivationsTakeEffect) {
  Workbench wb;
  SetUp(wb, {{U"p", "+-"}, {U"b", "--"}, {U"a", "++"}, {U"e", "-+"}});
  EnterLine(wb, "{+g} --> {-g}");
  const std::string plain = Surface(wb, "pa");
  EXPECT_EQ(plain, "bp");
  // An output condition that takes the second application back: the kept derivation must
  // see that the rule set now holds one, and save the form after the first application
  // for it, as a new derivation does (a copy of the workbench starts with none kept).
  EnterLine(wb, "-o* p");
  const std::string guarded = Surface(wb, "pa");
  EXPECT_EQ(guarded, "ba");
  Workbench fresh(wb);
  EXPECT_EQ(Surface(fresh, "pa"), guarded);
  RemoveStatements(wb, 3, 3);
  EXPECT_EQ(Surface(wb, "pa"), plain);
}

TEST_F(KeptDerivationTest, DirectReadingOffDerivesTheSame) {
  Workbench wb;
  SetUp(wb, {{U"p", "+-"}, {U"b", "--"}, {U"a", "++"}, {U"e", "-+"}, {U"th", "+-"}});
  for (const char* form : {"pa", "  p a#b ", "tha", "pa(", "g"}) {
    wb.derive.DirectReading = true;
    const std::string direct = Surface(wb, form);
    const auto history = wb.State().MessageHistory;
    wb.derive.DirectReading = false;
    EXPECT_EQ(Surface(wb, form), direct) << form;
    EXPECT_EQ(wb.State().MessageHistory, history) << form;
  }
}

}  // namespace
}  // namespace ravek::testing
