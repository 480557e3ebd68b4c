// What a batch file may do to files: lines read from one write, append to and delete only
// files in the current folder, deleting asks at the keyboard, and hidden files are reached
// only by their exact names. Typed lines keep their full reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/cp437.h"
#include "shell/file_names.h"
#include "shell/matrix_file.h"
#include "support/harness.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

enum class Command { Remove, Save, Transcript, MatrixSave, Residue };
// Climb is a ".." name that begins with a letter, as S, T and the loads demand.
enum class Kind { Plain, Dots, Climb, Absolute, Rooted, Hidden };
enum class Origin { Typed, Batch };

const char* CommandName(Command c) {
  static const char* const names[] = {"R file", "S", "T", "matrix save", "residue report"};
  return names[static_cast<int>(c)];
}
const char* KindName(Kind k) {
  static const char* const names[] = {"plain",         "..",    "D\\..\\..", "absolute",
                                      "root-prefixed", "hidden"};
  return names[static_cast<int>(k)];
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).generic_string();
    if (e.is_symlink()) {
      out[rel] = "link to " + fs::read_symlink(e.path()).string();
      continue;
    }
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[rel] = ss.str();
  }
  return out;
}

// Paths whose presence or bytes differ between the two snapshots.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> out;
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    if (it == after.end() || it->second != bytes) out.push_back(path);
  }
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) out.push_back(path);
  std::sort(out.begin(), out.end());
  return out;
}

// The scratch tree: files above the current folder W, W itself with a matrix, a victim, and
// a subfolder d holding hidden files whose upper-cased names a careless lookup would reach.
struct Tree {
  TempDir top;
  fs::path work = top.path() / "W";

  Tree() {
    fs::create_directories(work / "d");
    SegmentInventory inv;
    testing::LoadDeriveMatrix(inv);
    Put("W/PHON.MAX", MatrixBytes(inv, 6, 10));
    for (const char* dir : {"", "W/"}) {
      Put(std::string(dir) + "VICTIM.RVK", std::string(dir) + "victim rules\r\n");
      Put(std::string(dir) + "CHK.RVK", "");
    }
    Put("ABOVE.TXT", "a user's file\r\n");
    Put("W/d/.CHK.RVK", "");
    for (const char* hidden : {".victim.rvk", ".new.rvk", ".new.txt", ".new.max", ".res"})
      Put(std::string("W/d/") + hidden, std::string("hidden ") + hidden + "\r\n");
  }
  void Put(const std::string& rel, const std::string& bytes) const {
    std::ofstream(top.path() / rel, std::ios::binary) << bytes;
  }
  // The DOS spelling of the folder above W, ending in "\".
  std::string HostFolder() const {
    std::string p = top.path().string() + "/";
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  std::string Prefix(Kind k) const {
    switch (k) {
      case Kind::Plain:
        return "";
      case Kind::Dots:
        return "..\\";
      case Kind::Climb:
        return "D\\..\\..\\";
      case Kind::Absolute:
        return HostFolder();
      case Kind::Rooted:
        return "C:" + HostFolder();
      case Kind::Hidden:
        return "D\\.";
    }
    return "";
  }
};

// Runs a whole session in W: the keys as typed, and RUN.RVB (in W) if not empty.
struct Scratch {
  ScriptedKeyboard keys;
  DosFiles files;
  Interpreter in;
  explicit Scratch(const Tree& t) : files(t.work.string()), in(keys, files, {}) {}
  std::string Screen() const {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) out += Utf8FromCp437(in.screen.RowTrimmed(r)) + "\n";
    return out;
  }
};

// The keys of one case and, for a batch case, the lines of W/RUN.RVB.
struct Script {
  std::vector<Key> keys;
  std::string batch;
};

void TypeText(std::vector<Key>& keys, const std::string& text) {
  for (unsigned char c : text) keys.push_back(PlainKey(c));
}

Script MakeScript(const Tree& t, Command c, Kind k, Origin o) {
  const std::string p = t.Prefix(k);
  Script s;
  std::vector<std::string> lines;  // command lines, typed or batched
  std::vector<Key> answers;        // keys the command reads at the keyboard
  switch (c) {
    case Command::Remove:
      lines = {"R/" + p + "VICTIM.RVK"};
      TypeText(answers, "y");  // the question a batch file's delete asks
      break;
    case Command::Save:
      lines = {"S/" + p + "NEW.RVK"};
      break;
    case Command::Transcript:
      lines = {"T/" + p + "NEW.TXT"};
      break;
    case Command::MatrixSave:
      lines = {"L/PHON.MAX", "M"};
      answers.push_back(ExtendedKey(scan::kF1));
      TypeText(answers, "n" + p + "new.max\r");
      answers.push_back(ExtendedKey(scan::kF9));
      break;
    case Command::Residue:
      // Typed: the user names a batch file lying at p. From a batch file: the report is
      // named after a file that the batch file loaded from p.
      if (o == Origin::Typed) {
        t.Put(k == Kind::Plain    ? "W/RUN.RVB"
              : k == Kind::Hidden ? "W/d/.RUN.RVB"
                                  : "RUN.RVB",
              "//residue check\r\n");
        TypeText(s.keys, "L/" + p + "RUN.RVB\r");
        return s;
      }
      lines = {"L/" + p + "CHK.RVK", "//residue check"};
      break;
  }
  if (o == Origin::Typed) {
    for (const std::string& l : lines) TypeText(s.keys, l + "\r");
  } else {
    for (const std::string& l : lines) s.batch += l + "\r\n";
    TypeText(s.keys, "L/RUN.RVB\r");
  }
  s.keys.insert(s.keys.end(), answers.begin(), answers.end());
  return s;
}

TEST(BatchFileSafety, EachCommandAndKindOfNameTypedOrFromABatchFile) {
  // changed: the one file (relative to the folder above W) that the case creates, writes
  // or deletes; empty when the file system must stay as it was.
  struct Case {
    Command command;
    Kind kind;
    Origin origin;
    const char* changed;
  };
  using C = Command;
  using K = Kind;
  constexpr Origin T = Origin::Typed, B = Origin::Batch;
  // S, the matrix save and the loads take only names that begin with a letter, and T names
  // that begin with a letter or "\" and a letter: other names change nothing, typed or not.
  const Case cases[] = {
      {C::Remove, K::Plain, T, "W/VICTIM.RVK"},
      {C::Remove, K::Plain, B, "W/VICTIM.RVK"},  // after the user's "y"
      {C::Remove, K::Dots, T, "VICTIM.RVK"},
      {C::Remove, K::Dots, B, ""},
      {C::Remove, K::Climb, T, "VICTIM.RVK"},
      {C::Remove, K::Climb, B, ""},
      {C::Remove, K::Absolute, T, "VICTIM.RVK"},
      {C::Remove, K::Absolute, B, ""},
      {C::Remove, K::Rooted, T, "VICTIM.RVK"},
      {C::Remove, K::Rooted, B, ""},
      {C::Remove, K::Hidden, T, ""},  // D\.VICTIM.RVK does not reach d/.victim.rvk
      {C::Remove, K::Hidden, B, ""},

      {C::Save, K::Plain, T, "W/NEW.RVK"},
      {C::Save, K::Plain, B, "W/NEW.RVK"},
      {C::Save, K::Dots, T, ""},
      {C::Save, K::Dots, B, ""},
      {C::Save, K::Climb, T, "NEW.RVK"},
      {C::Save, K::Climb, B, ""},
      {C::Save, K::Absolute, T, ""},
      {C::Save, K::Absolute, B, ""},
      {C::Save, K::Rooted, T, "NEW.RVK"},
      {C::Save, K::Rooted, B, ""},
      {C::Save, K::Hidden, T, "W/d/.NEW.RVK"},  // a new file beside d/.new.rvk
      {C::Save, K::Hidden, B, "W/d/.NEW.RVK"},

      {C::Transcript, K::Plain, T, "W/NEW.TXT"},
      {C::Transcript, K::Plain, B, "W/NEW.TXT"},
      {C::Transcript, K::Dots, T, ""},
      {C::Transcript, K::Dots, B, ""},
      {C::Transcript, K::Climb, T, "NEW.TXT"},
      {C::Transcript, K::Climb, B, ""},
      {C::Transcript, K::Absolute, T, "NEW.TXT"},
      {C::Transcript, K::Absolute, B, ""},
      {C::Transcript, K::Rooted, T, "NEW.TXT"},
      {C::Transcript, K::Rooted, B, ""},
      {C::Transcript, K::Hidden, T, "W/d/.NEW.TXT"},
      {C::Transcript, K::Hidden, B, "W/d/.NEW.TXT"},

      {C::MatrixSave, K::Plain, T, "W/NEW.MAX"},
      {C::MatrixSave, K::Plain, B, "W/NEW.MAX"},
      {C::MatrixSave, K::Dots, T, ""},
      {C::MatrixSave, K::Dots, B, ""},
      {C::MatrixSave, K::Climb, T, "NEW.MAX"},
      {C::MatrixSave, K::Climb, B, ""},
      {C::MatrixSave, K::Absolute, T, ""},
      {C::MatrixSave, K::Absolute, B, ""},
      {C::MatrixSave, K::Rooted, T, "NEW.MAX"},
      {C::MatrixSave, K::Rooted, B, ""},
      {C::MatrixSave, K::Hidden, T, "W/d/.NEW.MAX"},
      {C::MatrixSave, K::Hidden, B, "W/d/.NEW.MAX"},

      // The report's name is the loaded name up to its first "." and "RES".
      {C::Residue, K::Plain, T, "W/RUN.RES"},
      {C::Residue, K::Plain, B, "W/CHK.RES"},
      {C::Residue, K::Dots, T, ""},
      {C::Residue, K::Dots, B, "W/.RES"},  // the refused load leaves the name "..\CHK.RVK"
      {C::Residue, K::Climb, T, "W/d/.RES"},
      {C::Residue, K::Climb, B, "W/d/.RES"},
      {C::Residue, K::Absolute, T, ""},
      {C::Residue, K::Absolute, B, ""},
      {C::Residue, K::Rooted, T, "RUN.RES"},  // beside the batch file the user named
      {C::Residue, K::Rooted, B, ""},
      {C::Residue, K::Hidden, T, "W/d/.RES"},  // not appended to d/.res
      {C::Residue, K::Hidden, B, "W/d/.RES"},
  };

  for (const Case& c : cases) {
    const std::string label = std::string(CommandName(c.command)) + ", " + KindName(c.kind) +
                              (c.origin == T ? ", typed" : ", from a batch file");
    Tree tree;
    Script script = MakeScript(tree, c.command, c.kind, c.origin);
    if (!script.batch.empty()) tree.Put("W/RUN.RVB", script.batch);
    const auto before = Snapshot(tree.top.path());
    Scratch run(tree);
    for (const Key& k : script.keys) run.keys.Push(k);
    RunInterpreter(run.in);
    const auto after = Snapshot(tree.top.path());

    std::vector<std::string> expected;
    if (*c.changed) expected.push_back(c.changed);
    EXPECT_EQ(Changed(before, after), expected) << label << "\n" << run.Screen();
    // Where the typed line reaches outside W, the line from a batch file is refused by the
    // rule of the current folder (not by some other check) and says so.
    if (c.origin == B) {
      const Case& typed = (&c)[-1];
      if (*typed.changed && std::string_view(typed.changed).substr(0, 2) != "W/") {
        const auto& history = run.in.state.MessageHistory;
        EXPECT_NE(std::find(history.begin(), history.end(), 16), history.end()) << label;
      }
    }
  }
}

// A folder someone sent may hold symbolic links: a batch file may not write or delete
// through one that leads out of the current folder, nor through one that leads nowhere
// (appending would create its target). The snapshot holds a link as where it points.
TEST(BatchFileSafety, SymbolicLinksThatLeadOut) {
  struct Case {
    const char* line;
    Origin origin;
    std::vector<std::string> changed;
  };
  constexpr Origin T = Origin::Typed, B = Origin::Batch;
  const Case cases[] = {
      {"T/LINK.TXT", T, {"ABOVE.TXT"}},
      {"T/LINK.TXT", B, {}},
      {"S/UP\\NEW.RVK", T, {"NEW.RVK"}},
      {"S/UP\\NEW.RVK", B, {}},
      {"T/DANGLE.TXT", T, {"MADE.TXT"}},
      {"T/DANGLE.TXT", B, {}},
      {"R/LINK.TXT", T, {"W/LINK.TXT"}},  // the link goes, not its file
      {"R/LINK.TXT", B, {}},
      {"T/IN.TXT", B, {"W/VICTIM.RVK"}},  // a link within the folder is fine
      {"//residue check", B, {}},         // RUN.RES, beside the typed RUN.RVB, leads out
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.line) + (c.origin == T ? ", typed" : ", batch");
    Tree tree;
    fs::create_symlink("../ABOVE.TXT", tree.work / "LINK.TXT");
    fs::create_directory_symlink("..", tree.work / "up");
    fs::create_symlink("../MADE.TXT", tree.work / "DANGLE.TXT");
    fs::create_symlink("VICTIM.RVK", tree.work / "IN.TXT");
    fs::create_symlink("../ABOVE.TXT", tree.work / "RUN.RES");
    if (c.origin == B) tree.Put("W/RUN.RVB", std::string(c.line) + "\r\n");
    const auto before = Snapshot(tree.top.path());
    Scratch run(tree);
    run.keys.Type(c.origin == B ? "L/RUN.RVB\ry" : std::string(c.line) + "\r");
    RunInterpreter(run.in);
    EXPECT_EQ(Changed(before, Snapshot(tree.top.path())), c.changed) << label << "\n"
                                                                     << run.Screen();
  }
}

TEST(BatchFileSafety, NamesThatLeaveTheCurrentFolder) {
  struct Case {
    const char* name;
    bool leaves;
  } cases[] = {
      {"NAME.RVK", false},   {"SUB\\X.RVK", false}, {"SUB/X.RVK", false},  {"X..Y.RVK", false},
      {".RES", false},       {"SUB\\.\\X", false},  {"..\\X.RVK", true},   {"..", true},
      {"SUB/../../X", true}, {"SUB\\..\\X", true},  {"SUB\\...\\X", true}, {"\\X.RVK", true},
      {"/X.RVK", true},      {"C:X.RVK", true},     {"c:\\X.RVK", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LeavesCurrentFolder(c.name), c.leaves) << c.name;
}

// A delete from a batch file goes ahead only on the user's "y" at the keyboard; in line
// mode the answer is the next line of standard input, and the batch file cannot answer.
TEST(BatchFileSafety, DeletingFromABatchFileAsksTheUser) {
  struct Case {
    const char* label;
    bool line_mode;
    std::vector<std::string> input;  // after the line that starts RUN.RVB
    bool deleted;
  } cases[] = {
      {"keys, y", false, {"y"}, true},  {"keys, Y after other keys", false, {"xY"}, true},
      {"keys, n", false, {"n"}, false}, {"keys, none", false, {}, false},
      {"lines, y", true, {"y"}, true},  {"lines, n", true, {"n"}, false},
      {"lines, none", true, {}, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.WriteFile("victim.rvk", "rules\r\n");
    dir.WriteFile("RUN.RVB", "R/VICTIM.RVK\r\ny\r\n");  // a "y" in the file answers nothing
    std::vector<std::string> lines = {"L/RUN.RVB"};
    lines.insert(lines.end(), c.input.begin(), c.input.end());
    DosFiles files(dir.path().string());
    ScriptedKeyboard keys;
    ScriptedLines line_input(lines);
    for (const std::string& l : lines) keys.Type(l == "L/RUN.RVB" ? l + "\r" : l);
    Keyboard& keyboard = c.line_mode ? static_cast<Keyboard&>(line_input) : keys;
    Interpreter in(keyboard, files, {});
    RunInterpreter(in);
    std::string screen;
    for (int r = 1; r <= kScreenRows; ++r) screen += in.screen.RowTrimmed(r) + "\n";
    EXPECT_EQ(!dir.Has("victim.rvk"), c.deleted) << c.label << "\n" << screen;
    EXPECT_NE(screen.find("     Delete VICTIM.RVK? (y/n)"), std::string::npos) << c.label;
    EXPECT_EQ(screen.find("VICTIM.RVK deleted.") != std::string::npos, c.deleted) << c.label;
  }
}

TEST(BatchFileSafety, ATypedNameKeepsItsReachAndAHiddenFileNeedsItsExactName) {
  testing::Session s;
  s.dir.WriteFile(".victim", "hidden\r\n");
  s.Start();
  s.Line("R/.VICTIM");
  EXPECT_TRUE(s.dir.Has(".victim"));
  EXPECT_NE(s.FindRow("Not Necessary"), 0) << s.ScreenText();
  s.Line("R/.victim");  // typed: no question
  EXPECT_FALSE(s.dir.Has(".victim"));
  EXPECT_NE(s.FindRow(".victim deleted."), 0) << s.ScreenText();
  EXPECT_EQ(s.FindRow("Delete .victim?"), 0) << s.ScreenText();
}

// Names the program holds are checked too when a line of a batch file uses them: the rule
// set's name that S alone writes over without a question, and the transcript name.
TEST(BatchFileSafety, HeldNamesFromABatchFile) {
  struct Case {
    const char* label;
    const char* keys;
    const char* batch;
    std::vector<std::string> changed;
    bool refused;
  } cases[] = {
      {"S alone after a typed S outside",
       "S/D\\..\\..\\HELD.RVK\rL/RUN.RVB\r",
       "S\r\n",
       {"HELD.RVK"},
       true},  // without the check, HELD.RV1 would appear
      {"//TFN from a batch file, then a typed T",
       "L/RUN.RVB\rT\r",
       "//TFND\\..\\..\\OUT.TXT\r\n",
       {"W/TRANS.TXT"},
       true},
      {"typed //TFN, T from a batch file",
       "//TFND\\..\\..\\OUT.TXT\rL/RUN.RVB\r",
       "T\r\n",
       {},
       true},
      {"typed //TFN and T", "//TFND\\..\\..\\OUT.TXT\rT\r", "", {"OUT.TXT"}, false},
  };
  for (const Case& c : cases) {
    Tree tree;
    if (*c.batch) tree.Put("W/RUN.RVB", c.batch);
    const auto before = Snapshot(tree.top.path());
    Scratch run(tree);
    run.keys.Type(c.keys);
    RunInterpreter(run.in);
    EXPECT_EQ(Changed(before, Snapshot(tree.top.path())), c.changed) << c.label << "\n"
                                                                     << run.Screen();
    EXPECT_EQ(run.Screen().find("Batch File May Not Change Files Outside This Folder: ") !=
                  std::string::npos,
              c.refused)
        << c.label << "\n"
        << run.Screen();
  }
}

}  // namespace
}  // namespace ravek
