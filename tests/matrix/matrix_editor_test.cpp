// The matrix editor driven by scripted keys: entry and exit, names and their widths, the
// spare column and row, capacity, insert, delete and move, the feature rows of a
// 24-feature matrix, page scrolling, saving and the exit question, line mode, and random
// key sequences.
#include "shell/matrix_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/segment_inventory.h"
#include "shell/matrix_file.h"
#include "support/harness.h"
#include "tests/matrix/matrix_editor_fixture.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Ch;
using testing::EditorSession;
using testing::kCellsStatus;
using testing::kCtrlLeft;
using testing::kCtrlRight;
using testing::kDel;
using testing::kDeleteStatus;
using testing::kDown;
using testing::kEnter;
using testing::kF3;
using testing::kF4;
using testing::kF9;
using testing::kIns;
using testing::kLeft;
using testing::kMark;
using testing::kMoveStatus;
using testing::kNameStatus;
using testing::kRight;
using testing::kUp;
using testing::StartsWith;

// Three features and three phonemes of one-letter names (column width 2).
void SmallMatrix(EditorSession& s) {
  s.Matrix({"voc", "cons", "nas"}, {{"a", "+--"}, {"t", "-+-"}, {"n", "-++"}});
}

std::unique_ptr<SegmentInventory> ReadBack(const EditorSession& s, const std::string& name) {
  auto inv = std::make_unique<SegmentInventory>();
  EXPECT_EQ(ReadMatrixBytes(s.dir.ReadFile(name), *inv), MatrixReadResult::Ok);
  return inv;
}

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// Keys typed on the small matrix, and the phoneme and feature names they leave.
struct EditCase {
  const char* what;
  std::vector<Key> keys;
  std::string phonemes;
  std::string features;
};

void ExpectEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    SmallMatrix(s);
    s.keys.Push(c.keys);
    s.Run();
    EXPECT_EQ(s.Phonemes(), c.phonemes);
    EXPECT_EQ(s.Features(), c.features);
  }
}

TEST(MatrixEditor, NewMatrixLeftAtOnceChangesNothing) {
  EditorSession s;
  s.in.screen.MoveCursor(1, 25);
  s.in.screen.Write("Rvl: M");
  const SavedScreen before = s.in.screen.Save();
  s.keys.Push({kMark, kF9});
  s.Run();

  ASSERT_EQ(s.keys.shots.size(), 1u);
  const auto& shot = s.keys.shots[0];
  EXPECT_EQ(shot.Row(1), "     #") << shot.Text();
  EXPECT_EQ(shot.Row(2), "###  -");
  EXPECT_EQ(shot.Row(3), "");
  EXPECT_TRUE(StartsWith(shot.Row(25), kCellsStatus)) << shot.Row(25);
  EXPECT_EQ(shot.At(1, 2).attr, s.PromptAttr());  // the current feature
  EXPECT_EQ(shot.At(6, 1).attr, s.PromptAttr());  // the current phoneme
  EXPECT_EQ(shot.At(6, 2).attr, s.NormalAttr());
  EXPECT_EQ(shot.column, 6);
  EXPECT_EQ(shot.row, 2);

  EXPECT_EQ(s.Phonemes(), "#");
  EXPECT_EQ(s.Features(), "###");
  EXPECT_FALSE(s.in.state.MatrixChanged);
  EXPECT_FALSE(s.in.state.MatrixUnsaved);
  EXPECT_TRUE(std::filesystem::is_empty(s.dir.path()));
  // The screen is as it was, the cursor at the start of the bottom row.
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      ASSERT_EQ(s.in.screen.At(c, r), before.cells[(r - 1) * kScreenColumns + c - 1]);
  EXPECT_EQ(s.in.screen.CursorColumn(), 1);
  EXPECT_EQ(s.in.screen.CursorRow(), 25);
}

TEST(MatrixEditor, ThreeCharacterNameWidensEveryColumnAndIsSavedToTheTemporaryFile) {
  EditorSession s;
  SmallMatrix(s);
  ASSERT_EQ(s.in.inventory.NameColumnWidth, 2);
  // Up to the phoneme names; the key after the third character ends the name.
  s.keys.Push(Join({{kUp}, Typed("tsh"), {kEnter, kMark, kF9}}));
  s.Run();

  const auto& shot = s.keys.shots.at(0);
  EXPECT_EQ(shot.Row(1), "     tsh t   n") << shot.Text();
  EXPECT_EQ(shot.Row(2), "voc  +   -   -");
  EXPECT_EQ(shot.Row(4), "nas  -   -   +");
  EXPECT_EQ(s.in.inventory.NameColumnWidth, 4);
  EXPECT_EQ(s.Phonemes(), "tsh,t,n");

  EXPECT_TRUE(s.in.state.MatrixChanged);
  EXPECT_TRUE(s.in.state.MatrixUnsaved);
  EXPECT_EQ(s.in.state.MatrixFileName, "TEST.MAX");
  auto saved = ReadBack(s, "_RVLTMP.MAX");
  EXPECT_EQ(saved->FeatureCount, 3);
  EXPECT_EQ(saved->PhonemeCount, 3);
  EXPECT_EQ(S(saved->Phonemes[1].Name), "tsh");
}

TEST(MatrixEditor, NamesComposeAndStopAtTheirLimits) {
  const std::vector<EditCase> cases = {
      {"accent composes", Join({{kUp}, Typed("'a"), {kEnter, kF9}}), "\xa0,t,n", "voc,cons,nas"},
      {"greek composes", Join({{kUp}, Typed("&b"), {kEnter, kF9}}), "\xe1,t,n", "voc,cons,nas"},
      {"fourth character is consumed", Join({{kUp}, Typed("abcd"), {kF9}}), "abc,t,n",
       "voc,cons,nas"},
      {"feature name of four", Join({{kLeft}, Typed("sylla"), {kF9}}), "a,t,n", "syll,cons,nas"},
      {"arrow key ends a name", Join({{kLeft}, Typed("lo"), {kDown, kF9}}), "a,t,n", "lo,cons,nas"},
      {"Enter alone keeps the name", Join({{kUp, kEnter, kF9}}), "a,t,n", "voc,cons,nas"},
      {"blank keeps the name", Join({{kLeft, Ch(' '), kF9}}), "a,t,n", "voc,cons,nas"},
  };
  ExpectEdits(cases);
}

constexpr Key kCtrlP{16, 0};

Key Pasted(char c) {
  return Key{static_cast<uint8_t>(c), 0, true};
}

TEST(MatrixEditor, TheComposingKeyGivesIpaLettersInNames) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string phonemes, features;  // UTF-8
    bool bell;
  };
  const std::vector<Case> cases = {
      {"eng", {kUp, kCtrlP, Ch('N'), kEnter, kF9}, "ŋ,t,n", "voc,cons,nas", false},
      {"after a letter",
       {kUp, Ch('t'), kCtrlP, Ch('S'), kEnter, kF9},
       "tʃ,t,n",
       "voc,cons,nas",
       false},
      // The name is kept in NFC: e and the tilde are one character, so the length mark and
      // aspiration still fit in the three.
      {"mark in NFC",
       {kUp, Ch('e'), kCtrlP, Ch('~'), kCtrlP, Ch(':'), kCtrlP, Ch('h'), kEnter, kF9},
       "ẽːʰ,t,n",
       "voc,cons,nas",
       false},
      {"feature name",
       {kLeft, Ch('l'), Ch('o'), kCtrlP, Ch('N'), kEnter, kF9},
       "a,t,n",
       "loŋ,cons,nas",
       false},
      // Any other key after it beeps and does nothing else: the name goes on or stays.
      {"then Enter",
       {kUp, Ch('x'), kCtrlP, kEnter, Ch('y'), kEnter, kF9},
       "xy,t,n",
       "voc,cons,nas",
       true},
      {"unknown mnemonic", {kUp, kCtrlP, Ch('b'), kEnter, kF9}, "a,t,n", "voc,cons,nas", true},
      {"twice", {kUp, kCtrlP, kCtrlP, Ch('N'), kEnter, kF9}, "N,t,n", "voc,cons,nas", true},
      // Pasted keys go in as they are: a pasted Ctrl-P ends the name like any control key.
      {"pasted accent",
       {kUp, Pasted('\''), Pasted('a'), kEnter, kF9},
       "'a,t,n",
       "voc,cons,nas",
       false},
      {"pasted Ctrl-P", {kUp, Ch('x'), Key{16, 0, true}, kF9}, "x,t,n", "voc,cons,nas", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    SmallMatrix(s);
    std::vector<Key> keys = c.keys;
    keys.insert(keys.end() - 1, kMark);
    s.keys.Push(keys);
    s.Run();
    std::string phonemes, features;
    for (int i = 1; i <= s.in.inventory.PhonemeCount; ++i)
      phonemes += (i > 1 ? "," : "") + Utf8FromText(s.in.inventory.Phonemes[i].Name);
    for (int k = 1; k <= s.in.inventory.FeatureCount; ++k)
      features += (k > 1 ? "," : "") + Utf8FromText(s.in.inventory.Features[k].Name);
    EXPECT_EQ(phonemes, c.phonemes);
    EXPECT_EQ(features, c.features);
    ASSERT_EQ(s.keys.shots.size(), 1u);
    EXPECT_EQ(s.keys.shots[0].bell, c.bell);
  }
}

TEST(MatrixEditor, AMarkInANameTakesNoColumn) {
  EditorSession s;
  SmallMatrix(s);
  // Open e with a tilde has no character of its own: two characters in one column.
  s.keys.Push({kUp, kCtrlP, Ch('E'), kCtrlP, Ch('~'), kMark, kEnter, kMark, kF9});
  s.Run();
  const auto& typing = s.keys.shots.at(0);
  EXPECT_EQ(typing.column, 7);
  EXPECT_EQ(typing.row, 1);
  EXPECT_EQ(typing.RowUtf8(1).substr(0, 5 + std::string("ɛ̃").size()), "     ɛ̃");
  EXPECT_EQ(typing.At(7, 1).ch, U' ');
  // Shown so in the matrix afterwards, each name in its column.
  EXPECT_EQ(s.keys.shots.at(1).RowUtf8(1), "     ɛ̃  t  n");
}

TEST(MatrixEditor, RightPastTheLastPhonemeEntersTheSpareColumn) {
  {
    EditorSession s;
    SmallMatrix(s);
    s.keys.Push({kRight, kRight, kRight, kMark, kEnter, kMark, kF9});
    s.Run();
    ASSERT_EQ(s.keys.shots.size(), 2u);
    const auto& entry = s.keys.shots[0];
    EXPECT_TRUE(StartsWith(entry.Row(25), kNameStatus)) << entry.Row(25);
    EXPECT_EQ(entry.column, 12);
    EXPECT_EQ(entry.row, 1);
    // Enter on the spare column: back on the last phoneme, its name highlighted.
    const auto& back = s.keys.shots[1];
    EXPECT_TRUE(StartsWith(back.Row(25), kCellsStatus));
    EXPECT_EQ(back.column, 10);
    EXPECT_EQ(back.row, 2);
    EXPECT_EQ(back.At(10, 1).ch, 'n');
    EXPECT_EQ(back.At(10, 1).attr, s.PromptAttr());
    EXPECT_EQ(s.Phonemes(), "a,t,n");
    EXPECT_FALSE(s.in.state.MatrixChanged);
  }
  {
    // A name typed there is a new phoneme, "-" for every feature; a new spare follows it.
    EditorSession s;
    SmallMatrix(s);
    s.keys.Push({kRight, kRight, kRight, Ch('k'), kEnter, kRight, Ch('m'), kEnter, kF9});
    s.Run();
    EXPECT_EQ(s.Phonemes(), "a,t,n,k,m");
    EXPECT_EQ(s.Signs(4), "---");
    EXPECT_EQ(s.Signs(5), "---");
  }
}

TEST(MatrixEditor, DownPastTheLastFeatureAddsAFeatureOfMinusSigns) {
  EditorSession s;
  SmallMatrix(s);
  s.keys.Push(Join({{kDown, kDown, kDown, kMark}, Typed("high"), {kEnter, kMark, kF9}}));
  s.Run();
  ASSERT_EQ(s.keys.shots.size(), 2u);
  EXPECT_TRUE(StartsWith(s.keys.shots[0].Row(25), kNameStatus));
  EXPECT_EQ(s.keys.shots[0].row, 5);
  EXPECT_EQ(s.keys.shots[1].Row(5), "high - - -") << s.keys.shots[1].Text();
  EXPECT_EQ(s.Features(), "voc,cons,nas,high");
  EXPECT_EQ(s.Signs(1), "+---");
  EXPECT_EQ(s.Signs(3), "-++-");
  // Enter on the spare row leaves the features as they are.
  EditorSession t;
  SmallMatrix(t);
  t.keys.Push({kDown, kDown, kDown, kEnter, kMark, kF9});
  t.Run();
  EXPECT_EQ(t.keys.shots.at(0).row, 4);
  EXPECT_EQ(t.Features(), "voc,cons,nas");
}

TEST(MatrixEditor, FullTablesRefuseNamesUntilTheCursorMoves) {
  struct Case {
    const char* what;
    int features;
    int phonemes;
    Key into;  // onto a name
    Key away;  // back onto a cell
    std::string message;
  };
  const std::vector<Case> cases = {
      {"60 phonemes", 2, 60, kUp, kDown, "** Out of Phoneme Space **"},
      {"24 features", 24, 2, kLeft, kRight, "** Out of Feature Space **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    std::vector<std::string> features;
    for (int k = 1; k <= c.features; ++k) features.push_back("f" + std::to_string(k));
    std::vector<PhonemeSpec> phonemes;
    for (int i = 0; i < c.phonemes; ++i)
      phonemes.push_back(
          {std::string{static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)}, "+"});
    s.Matrix(features, phonemes);
    const std::string names_before = s.Phonemes();
    // Ins on the refused name does nothing either: the key is only a key.
    s.keys.Push({kMark, c.into, kMark, kIns, kMark, c.away, kMark, kF9});
    s.Run();
    ASSERT_EQ(s.keys.shots.size(), 4u);
    const auto& start = s.keys.shots[0];
    for (int shot : {1, 2}) {
      const auto& refused = s.keys.shots[shot];
      EXPECT_NE(refused.Row(25).find(c.message), std::string::npos) << refused.Text();
      EXPECT_TRUE(refused.bell);
      // The message stands on the status line; the matrix has not moved.
      for (int r = 1; r <= 24; ++r) EXPECT_EQ(refused.Row(r), start.Row(r)) << "row " << r;
    }
    EXPECT_TRUE(StartsWith(s.keys.shots[3].Row(25), kCellsStatus)) << s.keys.shots[3].Row(25);
    EXPECT_EQ(s.in.inventory.PhonemeCount, c.phonemes);
    EXPECT_EQ(s.in.inventory.FeatureCount, c.features);
    EXPECT_EQ(s.Phonemes(), names_before);
    EXPECT_FALSE(s.in.state.MatrixChanged);
  }
}

TEST(MatrixEditor, DeleteAsksForConfirmation) {
  struct Case {
    const char* what;
    std::vector<PhonemeSpec> phonemes;
    std::vector<std::string> features;
    std::vector<Key> keys;
    std::string after_phonemes;
    std::string after_features;
    bool changed;
  };
  const std::vector<PhonemeSpec> three = {{"a", "+--"}, {"t", "-+-"}, {"n", "-++"}};
  const std::vector<std::string> voc_cons_nas = {"voc", "cons", "nas"};
  const std::vector<Case> cases = {
      {"phoneme confirmed",
       three,
       voc_cons_nas,
       {kUp, kDel, kMark, kDel, kF9},
       "t,n",
       "voc,cons,nas",
       true},
      {"phoneme cancelled",
       three,
       voc_cons_nas,
       {kUp, kDel, kMark, kEnter, kF9},
       "a,t,n",
       "voc,cons,nas",
       false},
      {"last phoneme",
       three,
       voc_cons_nas,
       {kRight, kRight, kUp, kDel, kMark, kDel, kF9},
       "a,t",
       "voc,cons,nas",
       true},
      {"feature confirmed",
       three,
       voc_cons_nas,
       {kLeft, kDel, kMark, kDel, kF9},
       "a,t,n",
       "cons,nas",
       true},
      {"feature cancelled",
       three,
       voc_cons_nas,
       {kLeft, kDel, kMark, Ch('x'), kF9},
       "a,t,n",
       "voc,cons,nas",
       false},
      {"only phoneme", {{"a", "+"}}, {"voc"}, {kUp, kDel, kMark, kDel, kF9}, "a", "voc", false},
      {"only feature", {{"a", "+"}}, {"voc"}, {kLeft, kDel, kMark, kDel, kF9}, "a", "voc", false},
      {"spare column",
       three,
       voc_cons_nas,
       {kRight, kRight, kRight, kDel, kMark, kDel, kF9},
       "a,t,n",
       "voc,cons,nas",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSession s;
    s.Matrix(c.features, c.phonemes);
    s.keys.Push(c.keys);
    s.Run();
    ASSERT_EQ(s.keys.shots.size(), 1u);
    EXPECT_TRUE(StartsWith(s.keys.shots[0].Row(25), kDeleteStatus)) << s.keys.shots[0].Row(25);
    EXPECT_EQ(s.Phonemes(), c.after_phonemes);
    EXPECT_EQ(s.Features(), c.after_features);
    EXPECT_EQ(s.in.state.MatrixChanged, c.changed);
  }
  // The signs of a deleted feature go with it.
  EditorSession s;
  SmallMatrix(s);
  s.keys.Push({kDown, kLeft, kDel, kDel, kF9});
  s.Run();
  EXPECT_EQ(s.Features(), "voc,nas");
  EXPECT_EQ(s.Signs(1), "+-");
  EXPECT_EQ(s.Signs(3), "-+");
}

TEST(MatrixEditor, InsertMakesABlankPhonemeOrFeatureBeforeTheCurrentOne) {
  EditorSession s;
  SmallMatrix(s);
  // A feature before cons, then a phoneme before t.
  s.keys.Push({kDown, kLeft, kIns, kMark, kRight, kUp, kUp, kIns, kMark, kF9});
  s.Run();
  EXPECT_EQ(s.Features(), "voc, ,cons,nas");
  EXPECT_EQ(s.Phonemes(), "a, ,t,n");
  EXPECT_EQ(s.Signs(1), "+---");
  EXPECT_EQ(s.Signs(2), "----");
  EXPECT_EQ(s.Signs(3), "--+-");
  EXPECT_EQ(s.Signs(4), "--++");
  EXPECT_TRUE(s.in.state.MatrixChanged);
  EXPECT_EQ(s.keys.shots.at(1).Row(3), "     - - - -") << s.keys.shots.at(1).Text();
}

TEST(MatrixEditor, MovingFeatureThreeToRowOneTakesEverySignAlong) {
  EditorSession s;
  s.Matrix({"one", "two", "thr"}, {{"a", "+--"}, {"t", "-+-"}, {"n", "--+"}});
  s.keys.Push({kDown, kDown, kLeft, kF3, kMark, kEnter,  // the source: feature 3
               kUp, kUp, kLeft, kF3, kMark, kF9});       // the destination: row of feature 1
  s.Run();
  ASSERT_EQ(s.keys.shots.size(), 2u);
  EXPECT_TRUE(StartsWith(s.keys.shots[0].Row(25), kMoveStatus)) << s.keys.shots[0].Row(25);
  const auto& after = s.keys.shots[1];
  EXPECT_EQ(after.Row(2), "thr  - - +") << after.Text();
  EXPECT_EQ(after.Row(3), "one  + - -");
  EXPECT_EQ(after.Row(4), "two  - + -");
  EXPECT_EQ(s.Features(), "thr,one,two");
  EXPECT_EQ(s.Signs(1), "-+-");
  EXPECT_EQ(s.Signs(2), "--+");
  EXPECT_EQ(s.Signs(3), "+--");
  EXPECT_TRUE(s.in.state.MatrixChanged);
}

TEST(MatrixEditor, MovingPhonemesAndCancellingMoves) {
  const std::vector<EditCase> cases = {
      {"phoneme 3 to 1",
       {kRight, kRight, kUp, kF3, kEnter, kLeft, kLeft, kUp, kF3, kF9},
       "n,a,t",
       "voc,cons,nas"},
      {"phoneme 1 to 3",
       {kUp, kF3, kEnter, kRight, kRight, kUp, kF3, kF9},
       "t,n,a",
       "voc,cons,nas"},
      {"F4 at the question",
       {kDown, kDown, kLeft, kF3, kF4, kUp, kUp, kLeft, kF3, kEnter, kF9},
       "a,t,n",
       "voc,cons,nas"},
      {"F4 on the cells",
       {kDown, kDown, kLeft, kF3, kEnter, kF4, kUp, kUp, kLeft, kF3, kEnter, kF9},
       "a,t,n",
       "voc,cons,nas"},
      {"a phoneme move does not end on a feature",
       {kUp, kF3, kEnter, kDown, kDown, kLeft, kF3, kEnter, kF9},
       "a,t,n",
       "voc,cons,nas"},
      {"the spare column is no destination",
       {kUp, kF3, kEnter, kRight, kRight, kRight, kF3, kF9},
       "a,t,n",
       "voc,cons,nas"},
  };
  ExpectEdits(cases);
}

TEST(MatrixEditor, SignsAreTypedIntoTheCellsOnly) {
  EditorSession s;
  SmallMatrix(s);
  s.keys.Push({Ch('-'), kDown, kRight, Ch('-'), kDown, Ch('+'), kRight, Ch('x'), Ch('+'), kF9});
  s.Run();
  EXPECT_EQ(s.Signs(1), "---");
  EXPECT_EQ(s.Signs(2), "--+");
  EXPECT_EQ(s.Signs(3), "-++");
  EXPECT_TRUE(s.in.state.MatrixChanged);
  auto saved = ReadBack(s, "_RVLTMP.MAX");
  EXPECT_EQ(saved->Phonemes[2].Vector[0], 0x20);  // t: only nas
}

TEST(MatrixEditor, TwentyFourFeaturesScrollTheFeatureRows) {
  EditorSession s;
  std::vector<std::string> features;
  for (int k = 1; k <= 23; ++k) features.push_back("f" + std::to_string(k));
  s.Matrix(features, {{"a", ""}, {"t", ""}});
  std::vector<Key> keys(22, kDown);  // to row 24, feature 23
  keys.push_back(kDown);             // the rows scroll; row 24 is the spare row now
  for (char c : std::string("last")) keys.push_back(Ch(c));
  keys.push_back(kEnter);
  keys.push_back(kMark);
  keys.push_back(Ch('+'));  // a's sign for feature 24
  keys.insert(keys.end(), 22, kUp);
  keys.push_back(kMark);
  keys.push_back(kUp);  // scrolls back
  keys.push_back(kMark);
  keys.push_back(kF9);
  s.keys.Push(keys);
  s.Run();

  ASSERT_EQ(s.keys.shots.size(), 3u);
  EXPECT_EQ(s.keys.shots[0].Row(2), "f2   - -") << s.keys.shots[0].Text();
  EXPECT_EQ(s.keys.shots[0].Row(24), "last - -");
  EXPECT_EQ(s.keys.shots[0].row, 24);
  EXPECT_EQ(s.keys.shots[1].row, 2);
  EXPECT_EQ(s.keys.shots[1].Row(2), "f2   - -");
  EXPECT_EQ(s.keys.shots[2].Row(2), "f1   - -");
  EXPECT_EQ(s.keys.shots[2].Row(24), "f23  - -");
  EXPECT_EQ(s.in.inventory.FeatureCount, 24);
  EXPECT_EQ(S(s.in.inventory.Features[24].Name), "last");
  EXPECT_EQ(s.in.inventory.Phonemes[1].Signs[23], '+');
  auto saved = ReadBack(s, "_RVLTMP.MAX");
  EXPECT_EQ(saved->FeatureCount, 24);
  EXPECT_EQ(saved->Phonemes[1].Vector[2], 0x01);
}

TEST(MatrixEditor, PagesScrollAndTheSpareColumnCanAlwaysBeReached) {
  {
    // Two-character names: width 3, pages of 24 phonemes.
    EditorSession s;
    std::vector<PhonemeSpec> phonemes;
    for (int i = 0; i < 40; ++i)
      phonemes.push_back(
          {std::string{static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)}, ""});
    s.Matrix({"voc"}, phonemes);
    s.keys.Push({kCtrlRight, kMark, kCtrlRight, kMark, kCtrlLeft, kMark, kF9});
    s.Run();
    ASSERT_EQ(s.keys.shots.size(), 3u);
    EXPECT_TRUE(StartsWith(s.keys.shots[0].Row(1), "     C4 C5")) << s.keys.shots[0].Row(1);
    EXPECT_TRUE(StartsWith(s.keys.shots[1].Row(1), "     C4 C5"));  // no page beyond
    EXPECT_TRUE(StartsWith(s.keys.shots[2].Row(1), "     A0 A1"));
    EXPECT_EQ(s.keys.shots[0].column, 6);
  }
  {
    // 37 one-letter phonemes fill the screen; the next page starts with the spare column.
    EditorSession s;
    std::vector<PhonemeSpec> phonemes;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk";
    for (char c : letters) phonemes.push_back({std::string(1, c), ""});
    s.Matrix({"voc"}, phonemes);
    s.keys.Push({kCtrlRight, Ch('z'), kEnter, kF9});
    s.Run();
    EXPECT_EQ(s.in.inventory.PhonemeCount, 38);
    EXPECT_EQ(S(s.in.inventory.Phonemes[38].Name), "z");
  }
}

TEST(MatrixEditor, SavedWithF1TheExitStillAsksToSave) {
  EditorSession s;
  s.keys.Type("M\r");
  s.keys.Push({Ch('+'), testing::kF1});
  s.keys.Type("phon\r");  // Enter Matrix File Name:
  s.keys.Push(kF9);
  s.keys.Type("X\r");
  s.keys.Push({kMark, Ch('y'), kMark, Ch('y')});  // both questions answered yes
  EXPECT_EQ(RunInterpreter(s.in), 0);
  ASSERT_EQ(s.keys.shots.size(), 2u);
  EXPECT_EQ(s.keys.shots[0].Row(25), "Atn: Matrix Edited But Not Saved. Save? (y/n)")
      << s.keys.shots[0].Text();
  EXPECT_EQ(s.keys.shots[1].Row(25), "     Save as PHON.MAX? (y/n)") << s.keys.shots[1].Text();
  const std::string expected = {2, 2, 3, '#', '#', '#', 1, 1, 1, '#', '\x80', 0, 0};
  EXPECT_EQ(s.dir.ReadFile("PHON.MAX"), expected);
  EXPECT_TRUE(s.dir.Has("PHON.MX1"));  // the exit wrote over the file saved with F1
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.MAX"), expected);
}

TEST(MatrixEditor, EndOfInputLeavesAsF9InLineMode) {
  testing::LineSession s({"M", "+"});
  EXPECT_EQ(s.Run(), 0);
  const std::string expected = {2, 2, 3, '#', '#', '#', 1, 1, 1, '#', '\x80', 0, 0};
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.MAX"), expected);
  EXPECT_TRUE(s.in.state.MatrixChanged);
  EXPECT_NE(s.ScreenText().find("Matrix Edited But Not Saved. Save? (y/n)"), std::string::npos)
      << s.ScreenText();
}

// A phoneme and a feature made in the editor serve a rule and a base form at once: the
// derivation reloads the temporary matrix and recompiles the rules first.
TEST(MatrixEditor, EditedMatrixReachesTheNextDerivation) {
  testing::Session s;
  s.keys.TypeLine("M");
  s.keys.Push(ExtendedKey(scan::kLeft));
  s.keys.TypeLine("voc");  // the feature "###" renamed
  s.keys.Push(ExtendedKey(scan::kUp));
  s.keys.TypeLine("a");  // the phoneme "#" renamed
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kRight));
  s.keys.TypeLine("i");  // a new phoneme on the spare column
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kDown));
  s.keys.TypeLine("hi");  // a new feature on the spare row
  s.keys.Push(ExtendedKey(scan::kRight));
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kF9));
  s.keys.TypeLine("{-hi} --> {+hi}");
  s.keys.TypeLine("<<a");
  s.keys.TypeLine("X");
  s.keys.Type("nn");  // neither the rules nor the matrix are saved
  EXPECT_EQ(s.Run(), 0);
  // No attention message before the exit questions.
  EXPECT_GT(s.FindRow("Atn:"), s.FindRow("Rvl: X")) << s.ScreenText();
  EXPECT_NE(s.FindRow("Recompiled."), 0) << s.ScreenText();
  const int row = s.FindRow("  1: {-hi} --> {+hi}");
  ASSERT_NE(row, 0) << s.ScreenText();
  EXPECT_EQ(s.Row(row).substr(34), "i") << s.ScreenText();
  EXPECT_TRUE(s.dir.Has("_RVLTMP.MAX"));
}

// The derivation keeps what it found of the phonemes from one form to the next: a phoneme
// renamed in the editor between two derivations must reach the second one.
TEST(MatrixEditor, RenameBetweenTwoDerivationsReachesTheSecond) {
  testing::Session s;
  s.Start();
  s.keys.Push(ExtendedKey(scan::kLeft));
  s.keys.TypeLine("voc");
  s.keys.Push(ExtendedKey(scan::kUp));
  s.keys.TypeLine("a");
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kRight));
  s.keys.TypeLine("i");
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kDown));
  s.keys.TypeLine("hi");
  s.keys.Push(ExtendedKey(scan::kRight));
  s.keys.Type("+");
  s.keys.Push(ExtendedKey(scan::kF9));
  s.Line("M");
  s.Line("{-hi} --> {+hi}");
  s.Line("<<a");
  ASSERT_EQ(S(s.in.derive.DerivedText), "=?i") << s.ScreenText();
  // The name of the second phoneme, "i", written over.
  s.keys.Push(ExtendedKey(scan::kRight));
  s.keys.Push(ExtendedKey(scan::kUp));
  s.keys.TypeLine("y");
  s.keys.Push(ExtendedKey(scan::kF9));
  s.Line("M");
  s.Line("<<a");
  EXPECT_EQ(S(s.in.derive.DerivedText), "=?y") << s.ScreenText();
}

// Random keys in every mode, including the function keys and the save dialogue: the
// inventory stays within its capacities with signs of "+" and "-" only, names within their
// lengths, the editor ends when the keys do, and the screen comes back as it was.
TEST(MatrixEditor, RandomKeysNeverCorruptTheInventory) {
  const std::vector<Key> special = {kUp,
                                    kDown,
                                    kLeft,
                                    kRight,
                                    kIns,
                                    kDel,
                                    kF3,
                                    kF4,
                                    ExtendedKey(scan::kF1),
                                    ExtendedKey(scan::kF2),
                                    ExtendedKey(scan::kF5),
                                    ExtendedKey(scan::kF6),
                                    ExtendedKey(scan::kF7),
                                    ExtendedKey(scan::kF8),
                                    kF9,
                                    ExtendedKey(scan::kF10),
                                    ExtendedKey(scan::kHome),
                                    ExtendedKey(scan::kEnd),
                                    ExtendedKey(scan::kPgUp),
                                    ExtendedKey(scan::kPgDn),
                                    kCtrlLeft,
                                    kCtrlRight,
                                    kEnter,
                                    PlainKey(kKeyEscape),
                                    PlainKey(kKeyBackspace),
                                    Ch('+'),
                                    Ch('-'),
                                    Ch(' '),
                                    Ch('\''),
                                    Ch('&'),
                                    Ch('"'),
                                    Ch('y'),
                                    Ch('n')};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    EditorSession s;
    // A new matrix, one at or next to the capacities, or one of random size.
    const uint32_t kind = rng() % 4;
    if (kind != 0) {
      const bool near_full = kind == 1;
      const int f = near_full ? kMaxFeatures - static_cast<int>(rng() % 3)
                              : 1 + static_cast<int>(rng() % kMaxFeatures);
      const int p = near_full ? kMaxPhonemes - static_cast<int>(rng() % 3)
                              : 1 + static_cast<int>(rng() % kMaxPhonemes);
      std::vector<std::string> features;
      for (int k = 1; k <= f; ++k) features.push_back("f" + std::to_string(k));
      std::vector<PhonemeSpec> phonemes;
      for (int i = 0; i < p; ++i) {
        std::string signs;
        for (int k = 0; k < f; ++k) signs.push_back(rng() % 2 ? '+' : '-');
        phonemes.push_back({std::string(1 + rng() % 3, static_cast<char>('a' + i % 26)), signs});
      }
      s.Matrix(features, phonemes);
    }
    const SavedScreen before = s.in.screen.Save();
    const int length = 50 + static_cast<int>(rng() % 400);
    for (int n = 0; n < length; ++n) {
      const uint32_t pick = rng() % 10;
      if (pick < 6) {
        s.keys.Push(special[rng() % special.size()]);
      } else {
        uint8_t c = static_cast<uint8_t>(1 + rng() % 255);
        // No names of other directories in the save dialogue.
        if (c == '/' || c == '\\' || c == ':') c = 'q';
        s.keys.Push(PlainKey(c));
      }
    }
    s.Run();

    const SegmentInventory& inv = s.in.inventory;
    ASSERT_GE(inv.FeatureCount, 1);
    ASSERT_LE(inv.FeatureCount, kMaxFeatures);
    ASSERT_GE(inv.PhonemeCount, 1);
    ASSERT_LE(inv.PhonemeCount, kMaxPhonemes);
    ASSERT_GE(inv.NameColumnWidth, 2);
    ASSERT_LE(inv.NameColumnWidth, 4);
    for (int i = 1; i <= inv.PhonemeCount; ++i) {
      const PhonemeEntry& e = inv.Phonemes[i];
      ASSERT_GE(e.Name.size(), 1u) << i;
      ASSERT_LE(e.Name.size(), 3u) << i;
      ASSERT_LT(e.Name.size(), inv.NameColumnWidth) << i;
      for (int k = 1; k <= kMaxFeatures; ++k) {
        const char sign = e.Signs[k - 1];
        ASSERT_TRUE(sign == '+' || sign == '-') << i << " " << k;
        if (k > inv.FeatureCount) {
          ASSERT_EQ(sign, '-') << i << " " << k;
        }
      }
    }
    for (int k = 1; k <= inv.FeatureCount; ++k) {
      ASSERT_GE(inv.Features[k].Name.size(), 1u) << k;
      ASSERT_LE(inv.Features[k].Name.size(), 4u) << k;
    }
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        ASSERT_EQ(s.in.screen.At(c, r), before.cells[(r - 1) * kScreenColumns + c - 1]);
    if (s.in.state.MatrixChanged) {
      auto saved = ReadBack(s, "_RVLTMP.MAX");
      EXPECT_EQ(saved->FeatureCount, inv.FeatureCount);
      EXPECT_EQ(saved->PhonemeCount, inv.PhonemeCount);
    }
  }
}

}  // namespace
}  // namespace ravek
