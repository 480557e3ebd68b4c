// The rule store: capacity refusals at their limits, insertion and removal keeping texts and
// elements back to back, and what clearing the store resets.
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace ravek::testing {
namespace {

// Fills, edits and empties the rule store through Enter, RemoveStatements and ClearRuleStore, and
// checks its tables directly. Where a refusal must change nothing, a snapshot from Image is taken
// first and compared afterwards. After insertions and removals, ExpectContiguous walks the
// statements and works out where each should start. The capacity tests depend on exact text
// lengths, so a changed literal there shifts the limit being tested.
class StoreTest : public RulesTest {
 protected:
  StoreTest() { WithMatrix(); }

  // Texts and elements lie back to back from position 1, and the counters point behind.
  void ExpectContiguous() {
    const RuleStore& rs = Store();
    // Positions count from 1, and each start is the sum of the lengths before it plus 1. After "a
    // --> b" alone, with 7 characters and 2 elements, the next text position is 8 and the next
    // element is 3.
    int text = 1;
    int element = 1;
    for (int i = 1; i <= rs.Count(); ++i) {
      EXPECT_EQ(rs.Entry(i).TextStart, text) << "statement " << i;
      EXPECT_EQ(rs.Entry(i).ElementStart, element) << "statement " << i;
      text += rs.Entry(i).TextLength;
      element += rs.Entry(i).ElementCount();
    }
    EXPECT_EQ(rs.NextTextPosition, text);
    EXPECT_EQ(rs.NextElement, element);
  }

  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (int i = 1; i <= Store().Count(); ++i) t.emplace_back(S(Store().Text(i)));
    return t;
  }
};

TEST_F(StoreTest, The520thStatementIsRefusedBeforeClassification) {
  // "[]" takes two characters and no elements, so 519 of them use 1038 text positions. The number
  // of statements is therefore the limit that is met, not the text space.
  for (int i = 0; i < 519; ++i) ASSERT_TRUE(Enter("[]")) << i;
  StoreImage before = Image(Store());
  for (const char* line : {"[] remark", "a --> b", "nonsense"}) {
    ClearMessages();
    EXPECT_FALSE(Enter(line));
    // "nonsense" would get 29 if it were classified. The single 4 shows that the capacity test
    // comes first and that no further message follows.
    EXPECT_EQ(Messages(), std::vector<int>{4}) << line;
  }
  EXPECT_TRUE(Image(Store()) == before);
  EXPECT_TRUE(ScreenHas("** Out of Rule Space **"));
  EXPECT_TRUE(ScreenHas("Rec: "));
  // The entry behind the last stays zero.
  EXPECT_EQ(Store().Entry(520).Kind, 0);
  EXPECT_EQ(Store().Entry(520).TextStart, 0);
}

TEST_F(StoreTest, CorrectedLineMeetsTheSameTest) {
  for (int i = 0; i < 519; ++i) ASSERT_TRUE(Enter("[]"));
  ClearMessages();
  // At "Rec: " the line is replaced by another one; it is refused again, and the second
  // prompt meets the end of input.
  s.keys.Push(ExtendedKey(scan::kEnd));
  // "a --> b" has 7 characters, so the line is empty before the new one is typed.
  for (int i = 0; i < 7; ++i) s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.TypeLine("x --> y");
  EXPECT_FALSE(Enter("a --> b"));
  // One 4 comes from the typed line and one from its correction, which shows that a corrected line
  // passes through the capacity test again.
  EXPECT_EQ(Messages(), (std::vector<int>{4, 4}));
  EXPECT_EQ(s.keys.Remaining(), 0u);
}

TEST_F(StoreTest, TextSpaceLimitForAFullLine) {
  const std::string full = "[]" + std::string(243, 'x');
  // 56 full remarks and one of 34 characters: the next text position is 13755.
  for (int i = 0; i < 56; ++i) ASSERT_TRUE(Enter(full));
  ASSERT_TRUE(Enter("[]" + std::string(32, 'x')));
  ASSERT_EQ(Store().NextTextPosition, 13755);
  EXPECT_TRUE(Enter(full));
  // The line fills positions 13755 to 13999. A text fits as long as its start plus its length does
  // not exceed 14000.
  EXPECT_EQ(Store().NextTextPosition, 14000);

  // Removing the full line and the short one before it leaves 56 full remarks and position 13721.
  // The 35 characters entered next lead to 13756, from where a full line would end at 14001, one
  // too many.
  RemoveStatements(s.in, Store().Count() - 1, Store().Count());
  ASSERT_TRUE(Enter("[]" + std::string(33, 'x')));
  ASSERT_EQ(Store().NextTextPosition, 13756);
  ClearMessages();
  StoreImage before = Image(Store());
  EXPECT_FALSE(Enter(full));
  EXPECT_EQ(LastMessage(), 3);
  EXPECT_TRUE(Image(Store()) == before);
  // A shorter line still fits.
  EXPECT_TRUE(Enter("[]" + std::string(242, 'x')));
}

TEST_F(StoreTest, LoopStartThatNoLongerFitsWithItsWord) {
  const std::string full = "[]" + std::string(243, 'x');
  for (int i = 0; i < 57; ++i) ASSERT_TRUE(Enter(full));
  // At 13986 a short loop start fits as typed but not with "Iter" behind it.
  ASSERT_TRUE(Enter("[]" + std::string(18, 'x')));
  ASSERT_EQ(Store().NextTextPosition, 13986);
  StoreImage before = Image(Store());
  ClearMessages();
  std::string loop = "[>" + std::string(10, ' ') + "x";
  // As typed the line would reach 13999 and fit. With the four letters of "Iter" it would reach
  // 14003, so the room has to be tested after the word is added.
  ASSERT_EQ(loop.size() + Store().NextTextPosition, 13999u);
  EXPECT_FALSE(Enter(loop));
  EXPECT_EQ(LastMessage(), 3);
  EXPECT_TRUE(Image(Store()) == before);
}

TEST_F(StoreTest, RefusedStatementLeavesStoreAsItWas) {
  ASSERT_TRUE(Enter("a --> b / c __ d"));
  ASSERT_TRUE(Enter("][ skp+"));
  ASSERT_TRUE(Enter("** #"));
  StoreImage before = Image(Store());
  // These lines fail at different stages, such as an unknown feature, a missing variable index or
  // an atom of one character. The snapshot covers the whole arrays, so anything left behind the
  // counters by a partly compiled rule would show up too.
  for (const char* line : {"a --> b / {+vox} __", "a --> b __ c", "+v* a", "][ nothing",
                           "/[ nothing", "a --> {| b |}", "][ ts x =#"}) {
    EXPECT_FALSE(Enter(line)) << line;
    EXPECT_TRUE(Image(Store()) == before) << line;
  }
}

TEST_F(StoreTest, InsertBeforeTheFirstStatement) {
  ASSERT_TRUE(Enter("a --> b / c __ d"));
  ASSERT_TRUE(Enter("[] remark"));
  ASSERT_TRUE(Enter("i --> u / __ {+nas}"));
  // Kept as a string because the elements themselves move: the two insertions turn statement 3
  // into statement 5.
  std::string second_elements = Describe(Store().Elements(3));
  s.in.state.InsertMode = true;
  s.in.state.RangeFrom = 1;
  ASSERT_TRUE(Enter("p --> b / a __ a"));
  // The insert position moves on with each stored statement, so several lines typed in a row keep
  // their order instead of ending up reversed.
  EXPECT_EQ(s.in.state.RangeFrom, 2);
  ASSERT_TRUE(Enter("** #"));
  s.in.state.InsertMode = false;
  EXPECT_EQ(Texts(), (std::vector<std::string>{"p --> b / a __ a", "** #", "a --> b / c __ d",
                                               "[] remark", "i --> u / __ {+nas}"}));
  ExpectContiguous();
  // Elements are ordered by part and not as typed: left context, focus, right context, then the
  // change.
  EXPECT_EQ(Describe(Store().Elements(1)), "1:/a/ 2:/p/ 3:/a/ 4:/b/");
  EXPECT_EQ(Describe(Store().Elements(2)), "3:'#'");
  EXPECT_EQ(Describe(Store().Elements(3)), "1:'c' 2:/a/ 3:/d/ 4:/b/");
  EXPECT_EQ(Describe(Store().Elements(5)), second_elements);
  // This is the position of the newest insertion, not the number of statements, which is 5 by now.
  EXPECT_EQ(Store().LastEntered, 2);
}

TEST_F(StoreTest, InsertAtTheEndAppends) {
  ASSERT_TRUE(Enter("a --> b"));
  s.in.state.InsertMode = true;
  // Position 2 is one behind the last statement. It is a valid place to insert and needs nothing
  // moved.
  s.in.state.RangeFrom = 2;
  ASSERT_TRUE(Enter("b --> a"));
  EXPECT_EQ(s.in.state.RangeFrom, 3);
  s.in.state.InsertMode = false;
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a --> b", "b --> a"}));
  ExpectContiguous();
}

TEST_F(StoreTest, RemoveFromTheMiddle) {
  for (const char* line :
       {"a --> b", "[] two", "i --> u / __ {+nas}", "][ skp+", "p --> b / a __ a"})
    ASSERT_TRUE(Enter(line));
  std::string last_elements = Describe(Store().Elements(5));
  // Noted before the removal so that the loop below can cover the stretch that the elements moving
  // down have left.
  int old_next_element = Store().NextElement;
  // Entering the statements has set this flag. It is reset so that the check at the end sees the
  // effect of the removal.
  s.in.state.RulesUnsaved = false;
  // Both ends of the range are included, so "[] two" and the rule for "i" go and three statements
  // remain.
  RemoveStatements(s.in, 2, 3);
  EXPECT_EQ(Store().Count(), 3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a --> b", "][ skp+", "p --> b / a __ a"}));
  ExpectContiguous();
  EXPECT_EQ(Describe(Store().Elements(3)), last_elements);
  // The number was 5 before and has to come down with the count, or it would point at an emptied
  // entry.
  EXPECT_EQ(Store().LastEntered, 3);
  EXPECT_EQ(Store().Entry(4).Kind, 0);
  EXPECT_EQ(Store().Entry(4).TextStart, 0);
  EXPECT_EQ(Store().Entry(4).ElementStart, 0);
  for (int e = Store().NextElement; e <= old_next_element; ++e)
    EXPECT_EQ(Store().CompiledRuleSpace[e], CompiledElement{}) << e;
  EXPECT_TRUE(s.in.state.RulesUnsaved);
}

TEST_F(StoreTest, RemovingADefinitionMarksRecompilation) {
  for (const char* first : {"][ V == {+voc}", "][ ts dz =#"}) {
    SCOPED_TRACE(first);
    ClearRuleStore(s.in);
    ASSERT_TRUE(Enter("a --> b"));
    ASSERT_TRUE(Enter(first));
    // Entering the definition has already set the flag, so it has to be off before the removal can
    // prove anything.
    s.in.state.DefinitionsChanged = false;
    RemoveStatements(s.in, 2, 2);  // the last statement
    EXPECT_TRUE(s.in.state.DefinitionsChanged);
    EXPECT_EQ(Store().Count(), 1);
    ExpectContiguous();
  }
  // The ordinary rule removed below has a statement behind it that moves down. Neither the removal
  // nor the move may ask for recompilation.
  ASSERT_TRUE(Enter("b --> a"));
  s.in.state.DefinitionsChanged = false;
  RemoveStatements(s.in, 1, 1);
  EXPECT_FALSE(s.in.state.DefinitionsChanged);
}

TEST_F(StoreTest, StatementsWithoutElementsShareTheNextStart) {
  ASSERT_TRUE(Enter("a --> b"));
  ASSERT_TRUE(Enter("[] remark"));
  ASSERT_TRUE(Enter("][ skp+"));
  ASSERT_TRUE(Enter("[>"));
  ASSERT_TRUE(Enter("b --> a"));
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(Store().Entry(i).ElementCount(), 0);
    // A statement without elements still needs a valid start, since the next start is derived from
    // it. The first rule has 2 elements, so statements 2 to 5 all start at 3.
    EXPECT_EQ(Store().Entry(i).ElementStart, Store().Entry(5).ElementStart);
  }
  ExpectContiguous();
}

TEST_F(StoreTest, ClearRuleStoreResetsTheRulesAndTheShellStateThatFollowsThem) {
  ASSERT_TRUE(Enter("][ V == {+voc}"));
  ASSERT_TRUE(Enter("[> SYN CYC"));
  ASSERT_TRUE(Enter("a --> b"));
  ShellState& st = s.in.state;
  st.RuleSetFileName = "RULES.RVK";
  st.RulesUnsaved = st.SteppingOff = st.IgnoreShow = true;
  // The two settings differ so that the later '4' can only come from the default.
  st.DefaultBackupGenerations = '4';
  st.BackupGenerations = '7';
  // Three distinct values show which places are overwritten: clearing puts 82 in the two newest
  // and leaves the 7 in the oldest.
  st.MessageHistory = {5, 6, 7};
  st.SuppressedCount = 3;
  st.SuppressedLog[2].message = 57;
  st.SuppressedLog[2].argument = U"x";
  ClearRuleStore(s.in);
  const RuleStore& rs = Store();
  EXPECT_EQ(rs.NextRuleNumber, 1);
  EXPECT_EQ(rs.NextTextPosition, 1);
  EXPECT_EQ(rs.NextElement, 1);
  EXPECT_FALSE(rs.SymbolsDefined);
  EXPECT_FALSE(rs.CyclicMode);
  EXPECT_EQ(s.in.inventory.Symbols.Count, 0);
  EXPECT_EQ(s.in.inventory.Expansions.Count, 0);
  EXPECT_TRUE(s.in.inventory.Symbols.Letters.empty());
  EXPECT_EQ(s.in.inventory.PhonemeCount, 12);  // the matrix stays
  EXPECT_EQ(st.RuleSetFileName, "");
  EXPECT_FALSE(st.RulesUnsaved);
  EXPECT_FALSE(st.SteppingOff);
  EXPECT_FALSE(st.IgnoreShow);
  EXPECT_EQ(st.BackupGenerations, '4');
  EXPECT_EQ(st.MessageHistory, (std::array<uint8_t, 3>{82, 82, 7}));
  EXPECT_EQ(st.SuppressedCount, 0);
  EXPECT_EQ(st.SuppressedLog[2].message, 0);
  EXPECT_EQ(S(st.SuppressedLog[2].argument), "");
  // The whole space is checked, not just the part that was in use, so no remains of earlier rules
  // can hide behind the counters.
  for (char c : rs.RuleTextSpace) ASSERT_EQ(c, 0);
  for (const CompiledElement& e : rs.CompiledRuleSpace) ASSERT_EQ(e, CompiledElement{});
}

TEST_F(StoreTest, UserStatementsMarkRulesUnsaved) {
  s.in.state.LoadingQuiet = true;
  ASSERT_TRUE(Enter("a --> b"));
  EXPECT_FALSE(s.in.state.RulesUnsaved);
  RemoveStatements(s.in, 1, 1);
  // While loading, neither entering nor removing a statement counts as a change by the user.
  EXPECT_FALSE(s.in.state.RulesUnsaved);
  s.in.state.LoadingQuiet = false;
  EXPECT_FALSE(Enter("a --> b __ c"));
  // A refused line changes nothing in the store, so there is nothing new to save.
  EXPECT_FALSE(s.in.state.RulesUnsaved);
  ASSERT_TRUE(Enter("a --> b"));
  EXPECT_TRUE(s.in.state.RulesUnsaved);
}

}  // namespace
}  // namespace ravek::testing
