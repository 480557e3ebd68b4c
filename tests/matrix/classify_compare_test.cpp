// Classify (F5) and compare (F6) inside the matrix editor: the bundles and lists they read,
// the natural class packed from column 6, the "Common: " and "Differ: " lines, the
// messages and the bell, and the full matrix afterwards.
#include "shell/classify_compare.h"

#include <gtest/gtest.h>

#include "tests/matrix/matrix_editor_fixture.h"

namespace ravek {
namespace {

using testing::Ch;
using testing::EditorSession;
using testing::kCellsStatus;
using testing::kEnter;
using testing::kF5;
using testing::kF6;
using testing::kF9;
using testing::kMark;
using testing::StartsWith;

const std::string kRedisplay = " Hit RETURN to Redisplay Matrix";
const std::string kUnknownFeature = " ** Unknown Feature -- Hit RETURN And Try Again! **";
const std::string kUnknownPhoneme = " ** Unknown Phoneme -- Hit RETURN And Try Again! **";
const std::string kCompareStatus = " Enter the List of Phonemes to be Compared";

// Column width 4 (the name tsh); \xa0 is the accented a.
void Matrix(EditorSession& s) {
  s.Matrix({"voc", "cons", "nas"}, {{"a", "+--"},
                                    {"e", "+--"},
                                    {"t", "-+-"},
                                    {"r", "++-"},
                                    {"n", "-++"},
                                    {"\xa0", "+--"},
                                    {"tsh", "-+-"}});
}

const std::string kAllNames = "     a   e   t   r   n   \xa0   tsh";

// F5 or F6, the typed text and RETURN; a mark while the tool waits for RETURN, another on
// the editor's screen afterwards.
void RunTool(EditorSession& s, Key tool, const std::string& typed) {
  s.keys.Push(tool);
  s.keys.Type(typed);
  s.keys.Push({kEnter, kMark, kEnter, kMark, kF9});
  s.Run();
}

TEST(Classify, ShowsTheNaturalClassOfTheBundle) {
  struct Case {
    std::string bundle;
    std::string names;  // row 1 of the reduced matrix
  };
  const std::vector<Case> cases = {
      {"+voc -cons", "     a   e   \xa0"},
      {"+voc-cons", "     a   e   \xa0"},
      {"+ voc   -  cons", "     a   e   \xa0"},
      {"+consonant -voc", "     t   n   tsh"},  // looked up by its first four letters
      {"+cons -cons", "     a   e   \xa0"},     // the last sign counts
      {"+voc +nas", ""},                        // nothing matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    EditorSession s;
    Matrix(s);
    RunTool(s, kF5, c.bundle);
    ASSERT_EQ(s.keys.shots.size(), 2u);
    const auto& shown = s.keys.shots[0];
    EXPECT_EQ(shown.Row(1), c.names) << shown.Text();
    EXPECT_EQ(shown.Row(2).substr(0, 3), "voc");
    EXPECT_EQ(shown.Row(4).substr(0, 3), "nas");
    EXPECT_TRUE(StartsWith(shown.Row(25), kRedisplay)) << shown.Row(25);
    EXPECT_EQ(shown.At(1, 2).attr, s.NormalAttr());  // no highlights
    EXPECT_EQ(shown.At(6, 1).attr, s.NormalAttr());
    EXPECT_FALSE(shown.bell);
    // RETURN gives the whole matrix back.
    EXPECT_EQ(s.keys.shots[1].Row(1), kAllNames);
    EXPECT_TRUE(StartsWith(s.keys.shots[1].Row(25), kCellsStatus));
  }
}

TEST(Classify, UnknownFeaturesRingTheBellAndShowNothing) {
  for (const std::string bundle : {"+xyz", "+Voc", "+voc x", "-voc +n4s"}) {
    SCOPED_TRACE(bundle);
    EditorSession s;
    Matrix(s);
    RunTool(s, kF5, bundle);
    const auto& shown = s.keys.shots.at(0);
    EXPECT_TRUE(StartsWith(shown.Row(25), kUnknownFeature)) << shown.Row(25);
    EXPECT_TRUE(shown.bell);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(shown.Row(r), "") << r;
    EXPECT_EQ(s.keys.shots.at(1).Row(1), kAllNames);
  }
}

TEST(Classify, ShortLinesCancel) {
  for (const std::string line : {"", "+v"}) {
    SCOPED_TRACE(line);
    EditorSession s;
    Matrix(s);
    s.keys.Push(kF5);
    s.keys.Type(line);
    s.keys.Push({kEnter, kMark, kF9});
    s.Run();
    // Straight back to the editor: the first key after RETURN is the editor's.
    const auto& back = s.keys.shots.at(0);
    EXPECT_EQ(back.Row(1), kAllNames);
    EXPECT_TRUE(StartsWith(back.Row(25), kCellsStatus));
  }
}

TEST(Compare, ListsTheCommonValuesAndTheDifferences) {
  struct Case {
    std::string list;
    std::string common;
    std::string differ;
  };
  const std::vector<Case> cases = {
      {"t r", "{ +cons -nas}", "{ voc}"},
      {"  t", "{ -voc +cons -nas}", "{}"},     // a single phoneme
      {"'a e", "{ +voc -cons -nas}", "{}"},    // ' and a compose the accented a
      {"tshx t", "{ -voc +cons -nas}", "{}"},  // looked up by the first three
      {"a  t n", "{}", "{ voc cons nas}"},     // blanks separate
      {"t r ", "{ +cons -nas}", "{ voc}"},     // a blank at the end is no phoneme
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EditorSession s;
    Matrix(s);
    RunTool(s, kF6, c.list);
    ASSERT_EQ(s.keys.shots.size(), 2u);
    const auto& shown = s.keys.shots[0];
    EXPECT_EQ(shown.Row(20), "     Common: " + c.common) << shown.Text();
    EXPECT_EQ(shown.Row(22), "     Differ: " + c.differ);
    EXPECT_EQ(shown.At(6, 20).attr, s.PromptAttr());
    EXPECT_TRUE(StartsWith(shown.Row(25), kRedisplay)) << shown.Row(25);
    EXPECT_EQ(shown.Row(1), kAllNames);  // written over the matrix
    EXPECT_FALSE(shown.bell);
    EXPECT_EQ(s.keys.shots[1].Row(20).find("Common"), std::string::npos);
    EXPECT_TRUE(StartsWith(s.keys.shots[1].Row(25), kCellsStatus));
  }
}

TEST(Compare, TheListIsShownComposedAsItIsTyped) {
  EditorSession s;
  Matrix(s);
  s.keys.Push(kF6);
  s.keys.Type("'a");
  s.keys.Mark();
  s.keys.Push({kEnter, kEnter, kF9});
  s.Run();
  const auto& typing = s.keys.shots.at(0);
  EXPECT_EQ(typing.Row(24).substr(0, 14), "     Enter: \xa0") << typing.Text();
  EXPECT_TRUE(StartsWith(typing.Row(25), kCompareStatus)) << typing.Row(25);
}

TEST(Compare, TheComposingKeyGivesIpaLettersInTheList) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // the list
    std::string common;
    bool bell;
  };
  const Key ctrl_p{16, 0};
  const std::vector<Case> cases = {
      {"eng and t", {ctrl_p, Ch('N'), Ch(' '), Ch('t')}, "{ -voc +cons}", false},
      // e and the tilde are read as the one character the matrix names.
      {"e with a tilde",
       {Ch('e'), ctrl_p, Ch('~'), Ch(' '), ctrl_p, Ch('@')},
       "{ +voc -cons}",
       false},
      // Any other key after it beeps and is not typed; the list goes on.
      {"unknown mnemonic",
       {ctrl_p, Ch('b'), ctrl_p, Ch('N'), Ch(' '), Ch('t')},
       "{ -voc +cons}",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    s.Matrix({"voc", "cons", "nas"},
             {{U"\u014B", "-++"}, {U"\u0259", "+--"}, {U"\u1EBD", "+-+"}, {"t", "-+-"}});
    s.keys.Push(kF6);
    s.keys.Push(c.keys);
    s.keys.Push({kMark, kEnter, kMark, kEnter, kF9});
    s.Run();
    ASSERT_EQ(s.keys.shots.size(), 2u);
    EXPECT_EQ(s.keys.shots[0].bell, c.bell);
    EXPECT_EQ(s.keys.shots[1].Row(20), "     Common: " + c.common) << s.keys.shots[1].Text();
  }
}

TEST(Compare, UnknownPhonemesAndShortLists) {
  {
    EditorSession s;
    Matrix(s);
    RunTool(s, kF6, "t x");
    const auto& shown = s.keys.shots.at(0);
    EXPECT_TRUE(StartsWith(shown.Row(25), kUnknownPhoneme)) << shown.Row(25);
    EXPECT_TRUE(shown.bell);
    EXPECT_EQ(shown.Row(20).find("Common"), std::string::npos);
  }
  {
    // One or two characters compare nothing; RETURN is still awaited.
    EditorSession s;
    Matrix(s);
    RunTool(s, kF6, "t");
    const auto& shown = s.keys.shots.at(0);
    EXPECT_TRUE(StartsWith(shown.Row(25), kCompareStatus)) << shown.Row(25);
    EXPECT_EQ(shown.Row(20).find("Common"), std::string::npos);
    EXPECT_FALSE(shown.bell);
    EXPECT_EQ(s.keys.shots.at(1).Row(1), kAllNames);
  }
}

TEST(Compare, NeitherToolChangesTheMatrix) {
  EditorSession s;
  Matrix(s);
  s.keys.Push(kF5);
  s.keys.Type("+voc\r\r");
  s.keys.Push(kF6);
  s.keys.Type("t r\r\r");
  s.keys.Push(kF9);
  s.Run();
  EXPECT_FALSE(s.in.state.MatrixChanged);
  EXPECT_EQ(s.Phonemes(), "a,e,t,r,n,\xa0,tsh");
  EXPECT_EQ(s.Signs(4), "++-");
}

}  // namespace
}  // namespace ravek
