// The rule compiler: rule texts against the elements they compile to and the messages they
// give, with a small feature matrix loaded.
#include "engine/compiler.h"

#include <gtest/gtest.h>

#include "engine/notation.h"
#include "rules_fixture.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

struct CompileCase {
  const char* line;
  bool stored;
  int kind;              // stored kind (when stored)
  int message;           // newest message, 0 for none
  const char* elements;  // Describe() of the stored elements (when stored)
};

class CompilerTest : public RulesTest {
 protected:
  CompilerTest() { WithMatrix(); }
};

TEST_F(CompilerTest, RuleTable) {
  const CompileCase cases[] = {
      // The four parts, in the order left, input, right, output.
      {"a --> b / c __ d", true, 38, 0, "1:'c' 2:/a/ 3:/d/ 4:/b/"},
      {"a --> b", true, 38, 0, "2:/a/ 4:/b/"},
      {"a --> b /", true, 38, 0, "2:/a/ 4:/b/"},
      {"--> b", false, 0, 33, ""},
      {"a --> b __ c", false, 0, 31, ""},
      {"a --> b / c", false, 0, 32, ""},
      {"--> b /", false, 0, 33, ""},
      // Longest phoneme name first; characters that start no phoneme are literals.
      {"tha --> ts a / x __", true, 38, 0, "1:'x' 2:/th/ 2:/a/ 4:/ts/ 4:/a/"},
      // Conflation and the rule edges.
      {"a --> b / ... __", false, 0, 47, ""},
      {"a --> b / c ... __", true, 38, 0, "1:'c' 1:...0 2:/a/ 4:/b/"},
      {"a --> b / __ ...", false, 0, 47, ""},
      {"a --> b / __ c ...3 d", true, 38, 0, "2:/a/ 3:'c' 3:...3 3:/d/ 4:/b/"},
      {"a --> b / __ c ...0 d", false, 0, 36, ""},
      {"a --> b / __ c ...12 d", false, 0, 36, ""},
      {"a (b) --> c", false, 0, 34, ""},
      {"a --> (b)", false, 0, 34, ""},
      {"a ... --> c", false, 0, 34, ""},
      {"a --> b / (c) d __", false, 0, 47, ""},
      {"a --> b / x (c) __", true, 38, 0, "1:'x' 1:(+2 1:'c' 1:) 2:/a/ 4:/b/"},
      {"a --> b / x (c (d)) __", true, 38, 0, "1:'x' 1:(+5 1:'c' 1:(+2 1:/d/ 1:) 1:) 2:/a/ 4:/b/"},
      {"a --> b / {| c |} __", true, 38, 0, "1:{|11+2i1 1:'c' 1:|}11 2:/a/ 4:/b/"},
      {"a --> b / {| {| c |} |} __", true, 38, 0,
       "1:{|11+4i0 1:{|14+2i1 1:'c' 1:|}14 1:|}11 2:/a/ 4:/b/"},
      {"a --> b / {| ... c |} __", false, 0, 47, ""},
      {"a --> b / __ {| c ... |}", false, 0, 47, ""},
      {"a --> b / __ {| c ... d |}", true, 38, 0,
       "2:/a/ 3:{|14+4i1 3:'c' 3:...0 3:/d/ 3:|}14 4:/b/"},
      // Groups must close within their part.
      {"a --> b / ( c __", false, 0, 51, ""},
      {"a --> b / c ) __", false, 0, 52, ""},
      {"a --> b / ) c ( __", false, 0, 52, ""},
      {"a --> b / {| c __", false, 0, 51, ""},
      {"a --> b / c |} __", false, 0, 52, ""},
      {"a --> b / ( __ c )", false, 0, 51, ""},
      // Characters of low codes that are no conflation sign are ordinary items.
      {"a --> b / # __ .", true, 38, 0, "1:'#' 2:/a/ 3:'.' 4:/b/"},
      {"a --> b / __ .. c", true, 38, 0, "2:/a/ 3:'.' 3:'.' 3:'c' 4:/b/"},
      // Feature bundles: values, masks, variables (A = 0 .. H = 7, + 32 per letter).
      {"a --> b / {+voc -cons A back} __", true, 38, 0, "1:{800000/c00000} 1:V00,4 2:/a/ 4:/b/"},
      {"a --> b / {-A voc -B cons} __", true, 38, 0, "1:{000000/000000} 1:Vc0,1,34 2:/a/ 4:/b/"},
      {"a --> b / {+cor} __", true, 38, 0, "1:{008000/008000} 2:/a/ 4:/b/"},
      {"a --> b / {H cor} __", true, 38, 0, "1:{000000/000000} 1:V00,233 2:/a/ 4:/b/"},
      {"{+voc} --> {-voc}", true, 38, 0, "2:{800000/800000} 4:{000000/7fff00}"},
      {"a --> b / {A voc B cons C high D back E nas F voi G cont H ant A cor B voc} __", false, 0,
       37, ""},
      {"a --> b / {-A voc -B cons -C high -D back -E nas -F voi -G cont -H ant -A cor} __", false,
       0, 38, ""},
      {"a --> b / {+vox} __", false, 0, 39, ""},
      {"a --> b / {+vocx} __", false, 0, 39, ""},
      {"a --> b / {*voc} __", false, 0, 40, ""},
      {"a --> b / {+voc __", false, 0, 40, ""},
      {"a --> b / {+voc", false, 0, 32, ""},
      // Insertions, deletions and counts.
      {"--> x / a __", true, 38, 0, "1:/a/ 4:'x'"},
      {"--> {+voc} / a __", true, 38, 65, "1:/a/ 4:{800000/7fff00}"},
      {"--> / a __", false, 0, 29, ""},
      {"--> x / a ... __", false, 0, 33, ""},
      {"--> x / __ ... a", false, 0, 33, ""},
      {"a --> x y", true, 38, 62, "2:/a/ 4:'x' 4:'y'"},
      {"a b --> x", true, 38, 63, "2:/a/ 2:/b/ 4:'x'"},
      {"a b -->", true, 38, 0, "2:/a/ 2:/b/"},
      // Index rules: item numbers, output items, the one-to-one check.
      {"1 2 ==> 2,1", true, 36, 0, "2:'1' 2:'2' 4:n2 4:, 4:n1 4:,"},
      {"1 2 ==> 2 1", true, 36, 61, "2:'1' 2:'2' 4:n2 4:n1 4:,"},
      {"b (a) c ==> 1,2,3", true, 36, 0,
       "2:/b/ 2:(+2#2 2:/a/ 2:)#2 2:'c' 4:n1 4:, 4:n2 4:, 4:n3 4:,"},
      {"b ... c ==> 3,2,+1", true, 36, 0, "2:/b/ 2:...0#2 2:'c' 4:n3 4:, 4:n2 4:, 4:n1 4:,"},
      {"b {| a |} c ==> 1,2,3", true, 36, 0,
       "2:/b/ 2:{|3+2i1#2 2:/a/ 2:|}3#2 2:'c' 4:n1 4:, 4:n2 4:, 4:n3 4:,"},
      {"(a) b ==> 2,1", false, 0, 47, ""},
      {"a ==> 1 -> {+voc}", true, 36, 0, "2:/a/ 4:n->1 4:{800000/7fff00} 4:,"},
      {"a ==> 1 -> b", true, 36, 0, "2:/a/ 4:n0 4:/b/ 4:,"},
      {"a ==> 13", false, 0, 41, ""},
      // A bundle in the output of an index rule stands only after "n->".
      {"a ==> { } / __", false, 0, 93, ""},
      {"a b ==> 2, {+voc}, 1", false, 0, 93, ""},
      {"a ==> 1->{+voc} {+voc}", false, 0, 93, ""},
      // Conditions and labels.
      {"** #", true, 29, 0, "3:'#'"},
      {"-i* {+nas}", true, 30, 0, "3:{080000/080000}"},
      {"+i* a ... b", true, 31, 0, "3:/a/ 3:...0 3:/b/"},
      {"-o* ... a", true, 32, 0, "3:...0 3:/a/"},
      {"-o* a ...", false, 0, 47, ""},
      {"][ cyc cat: [N", true, 35, 0, "3:'[' 3:'N'"},
      {"][ cyc cat: [abcd", false, 0, 43, ""},
      {"][ cyc cat: [{+voc}", false, 0, 42, ""},
      {"][ cyc cat: [...", false, 0, 47, ""},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    ClearMessages();
    bool stored = Enter(c.line);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(LastMessage(), c.message);
    if (stored && c.stored) {
      EXPECT_EQ(Last().Kind, c.kind);
      EXPECT_EQ(LastElements(), c.elements);
      EXPECT_EQ(LastText(), c.line);
    }
  }
}

TEST_F(CompilerTest, LengthsAndSegmentCount) {
  struct Case {
    const char* line;
    int sd, out, segments;
  } cases[] = {
      {"a --> b / c __ d", 3, 1, 2},
      {"a --> b", 1, 1, 0},
      // Groups do not count; any brace group counts once.
      {"a --> b / x (c) __ {| d |} {| i |}", 11, 1, 2},
      // A bundle tested on its variable block does not count.
      {"a --> b / {A voc} {+cons} __", 4, 1, 1},
      {"** a b", 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    ASSERT_TRUE(Enter(c.line));
    EXPECT_EQ(Last().SdLength, c.sd);
    EXPECT_EQ(Last().OutputLength, c.out);
    EXPECT_EQ(Last().SegmentCount, c.segments);
  }
}

TEST_F(CompilerTest, GreekVariables) {
  // alpha and beta stand for A and B.
  ASSERT_TRUE(Enter(Cp437("a --> b / {α back -ß voc} __")));
  EXPECT_EQ(LastElements(), "1:{000000/000000} 1:V40,4,33 2:/a/ 4:/b/");
  ASSERT_TRUE(Enter(Cp437("a --> b / {Γ back δ voc ε cons} __")));
  EXPECT_EQ(LastElements(), "1:{000000/000000} 1:V00,68,97,130 2:/a/ 4:/b/");
}

TEST_F(CompilerTest, PhonemeElementCarriesItsVector) {
  ASSERT_TRUE(Enter("th -->"));
  const CompiledElement& e = Store().Elements(1)[0];
  const PhonemeEntry& th = s.in.inventory.Phonemes[8];
  ASSERT_EQ(S(th.Name), "th");
  EXPECT_EQ(e.Type(), ElemPhoneme);
  EXPECT_EQ(e.VectorByte(1), th.Vector[0]);
  EXPECT_EQ(e.VectorByte(2), th.Vector[1]);
  EXPECT_EQ(e.VectorByte(3), th.Vector[2]);
  EXPECT_NE(th.Vector[1], 0);  // "cor" lives in byte 2
}

TEST_F(CompilerTest, MessageArguments) {
  struct Case {
    const char* line;
    const char* screen;
  } cases[] = {
      {"a --> b / {+vox} __", "Unidentified Feature: vox}"},
      {"a --> b / {*voc} __", "Bad Feature Sign: *voc}"},
      {"1 2 ==> 2 1", "Segments Not in One-to-One Correspondence -- SD: 2 SC: 1"},
      {"a --> x y", "Implied Insertion of Last 1"},
      {"a b i --> x", "Implied Deletion of Last 2"},
      {"--> {+voc} / a __", "Unrepresentable Insertion!: --> {+voc} / a __"},
      {"--> {+voc} / abcdefghijklmnop __", "Unrepresentable Insertion!: --> {+voc} / abcdefg"},
      {"a --> b / ( c __", "Too Many Open: (( )"},
      {"a --> b / c ) __", "Too Many Close: ( ))"},
      {"a --> b / {| c __", "Too Many Open: {| {| |}"},
      {"a --> b / c |} __", "Too Many Close: {| |} |}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    s.in.screen.ClearScreen();
    Enter(c.line);
    EXPECT_TRUE(ScreenHas(c.screen)) << s.ScreenText();
  }
}

TEST_F(CompilerTest, BalanceCheckReportsBothGroupKinds) {
  EXPECT_FALSE(Enter("a --> b / ( {| c __"));
  EXPECT_EQ(Messages(), (std::vector<int>{51, 51}));
  EXPECT_TRUE(ScreenHas("Too Many Open: (( )"));
  EXPECT_TRUE(ScreenHas("Too Many Open: {| {| |}"));
}

TEST_F(CompilerTest, LinkOfAParenthesisOnTheEdge) {
  // Compiled directly to see the buffer of a rule the edge check refuses.
  CompileState st;
  st.Entry.Kind = KindRule;
  s.in.state.RuleOk = true;
  Text line = U"a --> b / (c) d __";
  CompileStatement(s.in, st, line);
  EXPECT_FALSE(s.in.state.RuleOk);
  EXPECT_EQ(LastMessage(), 47);
  EXPECT_EQ(st.Elements[1].Type(), ElemOpenParen);
  EXPECT_EQ(st.Elements[1].Link(), 2);
  EXPECT_EQ(st.Elements[3].Type(), ElemCloseParen);
}

TEST_F(CompilerTest, BraceIdentifierAtColumn32Is33) {
  std::string line = "a --> b / x __ " + std::string(15, 'c') + " {| d |}";
  ASSERT_EQ(line.find("{|"), 31u);
  ASSERT_TRUE(Enter(line));
  auto el = Store().Elements(1);
  const CompiledElement* open = nullptr;
  for (const CompiledElement& e : el)
    if (e.Type() == ElemOpenBrace) open = &e;
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Identifier(), 33);
}

TEST_F(CompilerTest, ElementsPerStatement) {
  // One input item and 118 literals: 119 elements fit; one more is the 120th.
  ClearMessages();
  EXPECT_TRUE(Enter("a --> / __ " + std::string(118, 'x')));
  EXPECT_EQ(Last().SdLength, 119);
  EXPECT_EQ(LastMessage(), 0);
  StoreImage before = Image(Store());
  EXPECT_FALSE(Enter("a --> / __ " + std::string(119, 'x')));
  EXPECT_EQ(LastMessage(), 13);
  EXPECT_TRUE(Image(Store()) == before);
  // A bundle with variables takes two places.
  EXPECT_FALSE(Enter("a --> / __ " + std::string(117, 'x') + "{A voc}"));
  EXPECT_EQ(LastMessage(), 13);
}

TEST_F(CompilerTest, CompiledRuleSpaceLimit) {
  // 23 statements of 100 elements and one of 29: the next free element is 2330.
  for (int i = 0; i < 23; ++i) ASSERT_TRUE(Enter("a --> / __ " + std::string(99, 'x')));
  ASSERT_TRUE(Enter("a --> / __ " + std::string(28, 'x')));
  ASSERT_EQ(Store().NextElement, 2330);
  // Eight more elements end at 2337, the last one that is ever filled.
  ASSERT_TRUE(Enter("a --> / __ xxxxxxx"));
  ASSERT_EQ(Store().NextElement, 2338);
  ClearMessages();
  StoreImage before = Image(Store());
  EXPECT_FALSE(Enter("a -->"));
  EXPECT_EQ(LastMessage(), 5);
  EXPECT_TRUE(Image(Store()) == before);
  // Statements without elements still fit.
  EXPECT_TRUE(Enter("[] remark"));
}

TEST_F(CompilerTest, ContinuationEdgesLinkToTheRuleAbove) {
  // The continuation's "{|" stands in the column of the rule's group (11): linked, so an
  // ellipsis just inside it is on the edge.
  ASSERT_TRUE(Enter("a --> b / {| c |} __"));
  EXPECT_FALSE(Enter("          {| ... d |}"));
  EXPECT_EQ(LastMessage(), 47);
  // In another column the groups are not linked and the continuation compiles.
  EXPECT_TRUE(Enter("           {| ... d |}"));
  EXPECT_EQ(Last().Kind, KindContinuation);
  EXPECT_EQ(LastElements(), "3:{|12+3i1 3:...0 3:/d/ 3:|}12");
  // A continuation whose group matches the rule's is stored when nothing is on its edge.
  EXPECT_TRUE(Enter("          {| d |}"));
  EXPECT_EQ(Last().Kind, KindContinuation);
}

TEST_F(CompilerTest, PreviousCompiledStatementSkipsContinuations) {
  ASSERT_TRUE(Enter("a --> b / {| c |} __"));
  ASSERT_TRUE(Enter("          {| d |}"));
  ASSERT_TRUE(Enter("[] remark"));
  EXPECT_EQ(PreviousCompiledStatement(s.in), 0);  // a remark is not compiled
  ClearRuleStore(s.in);
  ASSERT_TRUE(Enter("a --> b / {| c |} __"));
  ASSERT_TRUE(Enter("          {| d |}"));
  EXPECT_EQ(PreviousCompiledStatement(s.in), 1);
  s.in.state.InsertMode = true;
  s.in.state.RangeFrom = 1;
  EXPECT_EQ(PreviousCompiledStatement(s.in), 0);
  s.in.state.InsertMode = false;
}

TEST(CompilerWithoutMatrix, CompilesAsString) {
  struct Case {
    const char* line;
    bool stored;
    int message;
    const char* elements;
  } cases[] = {
      {"th --> tx / __ a", true, 58, "2:'t' 2:'h' 3:'a' 4:'t' 4:'x'"},
      {"a --> {+voc}", false, 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Session s;
    ClearRuleStore(s.in);
    ClearInventory(s.in);
    s.in.state.MessageHistory = {0, 0, 0};
    s.in.state.InputLine = T(c.line);
    int before = s.in.rules.NextRuleNumber;
    ProcessStatement(s.in);
    EXPECT_EQ(s.in.rules.NextRuleNumber == before + 1, c.stored);
    EXPECT_EQ(s.in.state.MessageHistory[0], c.message);
    if (c.stored) {
      EXPECT_EQ(Describe(s.in.rules.Elements(1)), c.elements);
    }
  }
}

TEST(CompilerWithoutMatrix, NoteAboutStringsComesOnce) {
  Session s;
  ClearRuleStore(s.in);
  ClearInventory(s.in);
  for (const char* line : {"a --> b", "c --> d", "e --> f"}) {
    s.in.state.MessageHistory = {0, 0, 0};
    s.in.state.InputLine = T(line);
    ProcessStatement(s.in);
    EXPECT_EQ(s.in.state.MessageHistory[0], line[0] == 'a' ? 58 : 0) << line;
  }
  EXPECT_TRUE(s.in.inventory.CompiledAsString);
  EXPECT_EQ(s.in.rules.Count(), 3);
  // Clearing the matrix lets the note come again.
  ClearInventory(s.in);
  s.in.state.MessageHistory = {0, 0, 0};
  s.in.state.InputLine = T("g --> h");
  ProcessStatement(s.in);
  EXPECT_EQ(s.in.state.MessageHistory[0], 58);
}

TEST(CompilerWithoutMatrix, NoteIsNotedWhileLoading) {
  Session s;
  ClearRuleStore(s.in);
  ClearInventory(s.in);
  s.in.state.LoadingQuiet = true;
  for (const char* line : {"a --> b", "c --> d"}) {
    s.in.state.InputLine = T(line);
    ProcessStatement(s.in);
  }
  EXPECT_TRUE(s.in.inventory.CompiledAsString);
  EXPECT_EQ(s.in.state.SuppressedCount, 1);
  EXPECT_EQ(s.in.state.SuppressedLog[1].message, 58);
}

}  // namespace
}  // namespace ravek::testing
