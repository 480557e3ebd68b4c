// Feature vectors and symbols: the phoneme lookup by vector, the rewriting of a segment by
// literals, bundles and variables, and the printed text of segments and forms.
#include "engine/segment_encoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

#include "derive_fixture.h"
#include "engine/matrix_format.h"
#include "engine/notation.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

class EncodingTest : public DeriveTest {
 protected:
  FeatureVector Vector(const std::string& name) {
    return s.in.inventory.Phonemes[FindPhonemeByName(s.in.inventory, T(name))].Vector;
  }
  // A bundle element of the output part: values, and the mask of the features to keep.
  static CompiledElement OutputBundle(FeatureVector values, FeatureVector keep) {
    CompiledElement e;
    e.b[0] = PartOutput;
    e.b[1] = ElemBundle;
    for (int k = 0; k < 3; ++k) {
      e.b[2 + k] = values[k];
      e.b[5 + k] = keep[k];
    }
    return e;
  }
  static CompiledElement Variables(uint8_t negation, std::vector<uint8_t> entries) {
    CompiledElement e;
    e.b[0] = PartOutput;
    e.b[1] = ElemVariables;
    e.b[2] = negation;
    for (size_t k = 0; k < entries.size() && k < 9; ++k) e.b[3 + k] = entries[k];
    return e;
  }
};

TEST_F(EncodingTest, EveryPhonemeIsFoundByItsVector) {
  for (const char* name : {"a", "e", "i", "u", "p", "b", "m", "s", "z", "th"})
    EXPECT_EQ(S(PhonemeForVector(s.in, Vector(name))), name);
  EXPECT_EQ(s.in.state.MessageHistory[0], 0);
}

TEST_F(EncodingTest, NoPhonemeGivesTheMarkAndMessage64) {
  FeatureVector nasal_a = Vector("a");
  nasal_a[0] |= FeatureBitMask(4);
  EXPECT_EQ(PhonemeForVector(s.in, nasal_a), kNoPhonemeText);
  EXPECT_EQ(LastMessage(), 64);
  EXPECT_TRUE(ScreenHas("No Surface Form -- continuing..."));
  ClearInventory(s.in);
  s.in.state.MessageHistory = {0, 0, 0};
  EXPECT_EQ(PhonemeForVector(s.in, FeatureVector{}), kNoPhonemeText);
  EXPECT_EQ(LastMessage(), 64);
}

TEST_F(EncodingTest, OnlyTheSignificantBytesTakePart) {
  // Six features: one significant byte, so a second byte is not looked at.
  ASSERT_EQ(s.in.inventory.VectorBytes, 1);
  FeatureVector v = Vector("u");
  v[1] = 0x80;
  v[2] = 0x01;
  EXPECT_EQ(S(PhonemeForVector(s.in, v)), "u");
  // With nine features the ninth (byte 2) tells two phonemes apart.
  SetUpMatrix(s.in.inventory, {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"},
              {{"x", "+--------"}, {"y", "+-------+"}, {"w", "-+-------"}});
  EXPECT_EQ(S(PhonemeForVector(s.in, FeatureVector{0x80, 0x80, 0})), "y");
  EXPECT_EQ(S(PhonemeForVector(s.in, FeatureVector{0x80, 0, 0})), "x");
  EXPECT_EQ(S(PhonemeForVector(s.in, FeatureVector{0x40, 0, 0})), "w");
}

TEST_F(EncodingTest, PhonemeMemoAnswersAsTheSearchDoes) {
  // Nine features: two significant bytes; the third byte must not take part.
  SetUpMatrix(s.in.inventory, {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"},
              {{"x", "+--------"}, {"y", "+-------+"}, {"w", "-+-------"}, {"th", "++++++++-"}});
  PhonemeMemo memo;
  for (int pass = 0; pass < 2; ++pass) {
    for (int bits = 0; bits < 512; ++bits) {
      const FeatureVector v{static_cast<uint8_t>(bits >> 1), static_cast<uint8_t>((bits & 1) << 7),
                            static_cast<uint8_t>(pass == 0 ? 0 : 0x5A)};
      s.in.state.MessageHistory = {0, 0, 0};
      const PackedText expected = PackedText::Of(PhonemeForVector(s.in, v));
      const int searched = s.in.state.MessageHistory[0];
      s.in.state.MessageHistory = {0, 0, 0};
      EXPECT_EQ(memo.Find(s.in, v), expected) << bits << " pass " << pass;
      // A vector without a phoneme reports its message at every lookup.
      EXPECT_EQ(s.in.state.MessageHistory[0], searched) << bits << " pass " << pass;
    }
  }
}

TEST_F(EncodingTest, PhonemeMemoFollowsTheInventoryFromOneDerivationToTheNext) {
  const std::vector<std::string> features{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
  SetUpMatrix(s.in.inventory, features, {{"x", "+--------"}, {"y", "+-------+"}});
  PhonemeMemo memo;
  const FeatureVector first{0x80, 0, 0};
  const FeatureVector second{0x40, 0, 0};
  EXPECT_EQ(memo.Find(s.in, first), PackedText::Of(U'x'));
  struct Change {
    const char* what;
    std::vector<PhonemeSpec> phonemes;
    PackedText first;
    PackedText second;
  };
  const Change changes[] = {
      {"fewer phonemes",
       {{"q", "+--------"}},
       PackedText::Of(U'q'),
       PackedText::Of(kNoPhonemeText)},
      {"another phoneme",
       {{"q", "-+-------"}},
       PackedText::Of(kNoPhonemeText),
       PackedText::Of(U'q')},
      // As many phonemes in the same order, one vector changed.
      {"another vector",
       {{"q", "+--------"}, {"r", "-+-------"}},
       PackedText::Of(U'q'),
       PackedText::Of(U'r')},
      {"the same order",
       {{"q", "+--------"}, {"r", "--+------"}},
       PackedText::Of(U'q'),
       PackedText::Of(kNoPhonemeText)},
  };
  for (const Change& c : changes) {
    memo.Forget();
    SetUpMatrix(s.in.inventory, features, c.phonemes);
    EXPECT_EQ(memo.Find(s.in, first), c.first) << c.what;
    EXPECT_EQ(memo.Find(s.in, second), c.second) << c.what;
  }
}

// The derivation keeps its phoneme memo from one form to the next: whatever writes the
// matrix between two derivations must reach the second one.
TEST_F(EncodingTest, KeptPhonemeMemoFollowsEveryWriterOfTheMatrix) {
  auto phoneme = [](SegmentInventory& inv, const char* name) -> PhonemeEntry& {
    return inv.Phonemes[FindPhonemeByName(inv, T(name))];
  };
  struct Edit {
    const char* what;
    std::function<void(SegmentInventory&)> write;
    std::string surface;
  };
  const Edit edits[] = {
      {"a name written in place, the letter index rebuilt",
       [&](SegmentInventory& inv) {
         phoneme(inv, "i").Name = U"y";
         BuildLetterIndex(inv);
       },
       "y"},
      {"signs written in place, the orders rebuilt",
       [&](SegmentInventory& inv) {
         std::swap(phoneme(inv, "i").Signs, phoneme(inv, "u").Signs);
         RebuildOrders(inv);
       },
       "u"},
      {"a matrix read from bytes",
       [&](SegmentInventory& inv) {
         SegmentInventory renamed = inv;
         phoneme(renamed, "i").Name = U"iy";
         const std::string bytes = MatrixBytes(renamed, renamed.FeatureCount, renamed.PhonemeCount);
         inv.FeatureCount = 0;
         inv.PhonemeCount = 0;
         ASSERT_EQ(ReadMatrixBytes(bytes, inv), MatrixReadResult::Ok);
       },
       "iy"},
      {"a matrix set up anew",
       [](SegmentInventory& inv) {
         SetUpMatrix(inv, {"voc", "hi", "bk", "nas", "voi", "cont"},
                     {{"e", "+---+-"}, {"j", "++--+-"}});
       },
       "j"},
      // The phonemes come back in place, renamed, at the version the clear left.
      {"a matrix cleared and filled in place",
       [&](SegmentInventory& inv) {
         SegmentInventory renamed = inv;
         phoneme(renamed, "i").Name = U"q";
         ClearInventory(s.in);
         const uint64_t cleared = inv.MatrixVersion;
         inv = renamed;
         inv.MatrixVersion = cleared;
       },
       "q"},
  };
  Rules({"e --> {+hi}"});
  for (const Edit& edit : edits) {
    LoadDeriveMatrix(s.in.inventory);
    ASSERT_EQ(Derive("e").surface, "i") << edit.what;
    edit.write(s.in.inventory);
    EXPECT_EQ(Derive("e").surface, edit.surface) << edit.what;
  }
}

TEST_F(EncodingTest, BundleWithKeepMaskOfOnesOnlyLooksTheTextUp) {
  Segment seg;
  seg.Kind = KindPhoneme;
  seg.SetText(U"zz");
  seg.Features = Vector("m");
  ApplyBundle(s.in, seg, OutputBundle({0, 0, 0}, {0xFF, 0xFF, 0xFF}), nullptr, VariableTable{});
  EXPECT_EQ(seg.Features, Vector("m"));
  EXPECT_EQ(S(seg.TextOf()), "m");
  // +nas on p: the kept features and the new value give m.
  seg.Features = Vector("p");
  FeatureVector nas_voi{static_cast<uint8_t>(FeatureBitMask(4) | FeatureBitMask(5)), 0, 0};
  FeatureVector keep{static_cast<uint8_t>(~nas_voi[0]), 0xFF, 0xFF};
  ApplyBundle(s.in, seg, OutputBundle(nas_voi, keep), nullptr, VariableTable{});
  EXPECT_EQ(S(seg.TextOf()), "m");
}

TEST_F(EncodingTest, VariablesSetOrClearWithNegationAndTheNinthEntryIsNeverNegated) {
  VariableTable vars{};
  vars[0] = {1, 3};  // A bound to "+"
  vars[1] = {1, 4};  // B bound to "+"
  Segment seg;
  seg.Kind = KindPhoneme;
  seg.Features = Vector("u");
  // Entries 1..8 are "-B hi" and clear hi; entry 9 is "A bk" and, although every negation
  // bit is set, sets bk.
  const uint8_t b_hi = static_cast<uint8_t>(32 * 1 + 2);
  const uint8_t a_bk = static_cast<uint8_t>(32 * 0 + 3);
  seg.Features[0] &= static_cast<uint8_t>(~FeatureBitMask(3));  // u without bk
  ApplyVariables(s.in, seg, Variables(0xFF, {b_hi, b_hi, b_hi, b_hi, b_hi, b_hi, b_hi, b_hi, a_bk}),
                 vars);
  EXPECT_EQ(S(seg.TextOf()), "a");  // -hi +bk vowel
  // An unbound variable counts as "-".
  ApplyVariables(s.in, seg, Variables(0, {static_cast<uint8_t>(32 * 5 + 3)}), vars);
  EXPECT_EQ(S(seg.TextOf()), "e");
}

TEST_F(EncodingTest, PaddedDisplayText) {
  s.in.state.InputLine = T("][ kw TH =#");
  ProcessStatement(s.in);
  auto atom = [&](const std::string& name) {
    for (int n = 1; n <= s.in.inventory.Symbols.AtomCount; ++n)
      if (S(AtomName(s.in.inventory, static_cast<uint8_t>(n))) == name)
        return std::string{kAtomCode, static_cast<char>(n)};
    return std::string();
  };
  auto print = [&](std::vector<std::string> texts) {
    PrintState state;
    Text out;
    for (const std::string& t : texts) AppendDisplayText(s.in, T(t), state, out);
    return S(out);
  };
  EXPECT_EQ(print({atom("kw"), "a"}), "kwa");  // PadSymbols off: nothing added
  s.in.state.PadSymbols = true;
  EXPECT_EQ(print({atom("kw"), "a"}), "kw a");
  EXPECT_EQ(print({"p", "a"}), "pa");
  EXPECT_EQ(print({"a", atom("TH")}), "aTH");
  EXPECT_EQ(print({"th", "a", "th"}), "th a th");
  EXPECT_EQ(print({"1", atom("TH"), "A"}), "1 TH A");
  // The first symbol of a form never gets a blank.
  EXPECT_EQ(print({"th"}), "th");
}

TEST_F(EncodingTest, ResidueTextOfAForm) {
  WordForm f;
  ReadBaseForm(s.in, f, T("th a#p"));
  EXPECT_EQ(S(FormResidueText(s.in, f)), "=?tha#p");
  s.in.state.PadSymbols = true;
  EXPECT_EQ(S(FormResidueText(s.in, f)), "=?th a#p");
  WordForm empty;
  EXPECT_EQ(S(FormResidueText(s.in, empty)), "=?");
}

TEST_F(EncodingTest, ResidueTextOfAtomsAndLongForms) {
  s.in.state.InputLine = T("][ kw longatom =#");
  ProcessStatement(s.in);
  auto atom_number = [&](const std::string& name) {
    for (int n = 1; n <= s.in.inventory.Symbols.AtomCount; ++n)
      if (S(AtomName(s.in.inventory, static_cast<uint8_t>(n))) == name) return n;
    return 0;
  };
  const Text longatom{kAtomCode, static_cast<Char>(atom_number("longatom"))};
  ASSERT_NE(longatom[1], 0);
  auto form_of = [](const std::vector<Text>& texts) {
    WordForm f;
    for (const Text& t : texts) f.Segments[++f.Count].SetText(t);
    return f;
  };
  auto repeated = [](const std::string& text, int times, const std::string& between) {
    std::string r = "=?";
    for (int k = 0; k < times; ++k) r += (k > 0 ? between : "") + text;
    return r.substr(0, kInputLineCapacity);
  };
  struct Case {
    const char* what;
    bool padded;
    WordForm form;
    std::string expected;
  };
  const Case cases[] = {
      {"three-letter symbols cut", false, form_of(std::vector<Text>(100, T("thx"))),
       repeated("thx", 100, "")},
      {"atoms cut", false, form_of(std::vector<Text>(100, longatom)),
       repeated("longatom", 100, "")},
      {"padded atoms cut", true, form_of(std::vector<Text>(100, longatom)),
       repeated("longatom", 100, " ")},
      // An atom number that names no atom prints nothing.
      {"unknown atom", false, form_of({T("a"), Text{kAtomCode, 99}, T("p")}), "=?ap"},
      {"unknown atom padded", true, form_of({T("a"), Text{kAtomCode, 99}, T("p")}), "=?ap"},
  };
  for (const Case& c : cases) {
    s.in.state.PadSymbols = c.padded;
    EXPECT_EQ(S(FormResidueText(s.in, c.form)), c.expected) << c.what;
  }
  WordForm typed;
  ReadBaseForm(s.in, typed, T("kw a p"));
  s.in.state.PadSymbols = false;
  EXPECT_EQ(S(FormResidueText(s.in, typed)), "=?kwap");
  s.in.state.PadSymbols = true;
  EXPECT_EQ(S(FormResidueText(s.in, typed)), "=?kw ap");
}

// The residue text without padding is each segment's display text in turn, cut to the line:
// random forms of every kind of segment text (none, one to three characters, a NUL among
// them, atom codes with and without a known atom, an atom code alone), of every length.
TEST_F(EncodingTest, ResidueTextIsTheDisplayTextsInTurn) {
  s.in.state.InputLine = T("][ kw longatom =#");
  ProcessStatement(s.in);
  ASSERT_GE(s.in.inventory.Symbols.AtomCount, 2);
  const std::vector<Text> texts = {
      Text(),
      T("a"),
      T("th"),
      T("thx"),
      Text{U'a', 0},
      Text{0, U'b'},
      Text{U'a', 0, U'c'},
      Text{kAtomCode},
      Text{kAtomCode, 1},
      Text{kAtomCode, 2},
      Text{kAtomCode, 99},
      U8("t\u0283\u02B0"),
  };
  std::mt19937 random(7);
  s.in.state.PadSymbols = false;
  for (int round = 0; round < 400; ++round) {
    WordForm f;
    const int count = static_cast<int>(random() % (kFormCapacity + 1));
    for (int p = 1; p <= count; ++p) f.Segments[++f.Count].SetText(texts[random() % texts.size()]);
    Text expected = U"=?";
    PrintState state;
    for (int p = 1; p <= f.Count; ++p)
      AppendDisplayText(s.in, f.Segments[p].TextOf(), state, expected);
    if (expected.size() > static_cast<size_t>(kInputLineCapacity))
      expected.resize(kInputLineCapacity);
    ASSERT_EQ(Utf8FromText(FormResidueText(s.in, f)), Utf8FromText(expected)) << "round " << round;
  }
}

}  // namespace
}  // namespace ravek::testing
