// The grouped and all-files listings and the free-space line.
#include "shell/listing.h"

#include "console/text_output.h"
#include "engine/notation.h"
#include "shell/interpreter.h"

namespace ravek {
namespace {
// Lists the files of the current directory on the screen. ListFiles writes a heading for each
// group, FillRule draws the rest of its line, and ListMatching gathers the entries for the
// patterns and lays them out by mode. Mode 2 sets names in columns in the order found; modes 0 and
// 1 run them on as a sentence, sorted by InsertSortedName, without and with the extension. A
// sorted list holds at most kListCapacity names.
constexpr size_t kListCapacity = 50;
const std::string kRule = "\xc4";  // the horizontal box-drawing line

void FillRule(Interpreter& in) {
  while (in.screen.CursorColumn() < kScreenColumns) in.screen.Write(kRule);
  in.screen.LineEnd();
}
}  // namespace

// Twelve characters hold a full DOS name: eight, the dot and three. The first stays as it is, so
// "RULES.RVK" becomes "Rules.rvk".
std::string NameCase(const std::string& name) {
  std::string out = name.substr(0, 12);
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out;
}

// The list must already be sorted and in NameCase form, as the comparison is by character code.
// Equal names are kept side by side. When the list is full the last name in order drops out, so
// the first 50 in the alphabet remain whatever order the files were found in.
void InsertSortedName(std::vector<std::string>& list, const std::string& name) {
  std::string n = NameCase(name);
  auto pos = list.begin();
  while (pos != list.end() && *pos <= n) ++pos;
  list.insert(pos, n);
  if (list.size() > kListCapacity) list.pop_back();
}

void ListMatching(Interpreter& in, const std::string& pattern, int mode) {
  ListMatching(in, std::vector<std::string>{pattern}, mode);
}

void ListMatching(Interpreter& in, const std::vector<std::string>& patterns, int mode) {
  std::vector<DirEntry> found;
  for (const std::string& pattern : patterns) {
    std::vector<DirEntry> more = in.files.Find(pattern, true);
    found.insert(found.end(), more.begin(), more.end());
  }
  if (found.empty()) {
    in.screen.Write("- None -");
    return;
  }
  if (mode == 2) {
    int column = 1;
    for (const DirEntry& e : found) {
      in.screen.MoveCursor(column, in.screen.CursorRow());
      in.screen.Write(e.name);
      // Twelve characters and a blank make a column. Names start at 1, 14, 27, 40, 53 and 66;
      // after the sixth, 79 + 13 passes 80 and a new row begins.
      column += 13;
      if (column + 13 > 80) {
        column = 1;
        in.screen.LineEnd();
      }
    }
    return;
  }
  std::vector<std::string> list;
  for (const DirEntry& e : found) {
    // Names are compared as DOS reports them, in capitals, so that a lower-case file on disk
    // sorts and shows like the others.
    std::string n = e.name;
    UpperCaseText(n);
    // Cut before sorting, so that the order follows what is shown. A name without a dot stays
    // whole.
    if (mode == 0) n = n.substr(0, n.find('.'));
    InsertSortedName(list, n);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    in.screen.Write(list[i]);
    if (i + 1 == list.size()) {
      in.screen.Write(".");
      break;
    }
    in.screen.Write(",  ");
    // Looks ahead to the next name and the three characters of its separator. At column 70 a name
    // of six letters gives 79 and stays on the line; one of seven gives 80 and starts a new one.
    if (in.screen.CursorColumn() + static_cast<int>(list[i + 1].size()) + 3 >= 80)
      in.screen.LineEnd();
  }
}

std::string FreeSpaceText(Interpreter& in) {
  std::string bytes = std::to_string(in.files.FreeSpace());
  // Pads to eight places so that figures line up; a longer number is shown in full.
  if (bytes.size() < 8) bytes.insert(0, 8 - bytes.size(), ' ');
  return bytes;
}

void ShowFreeSpace(Interpreter& in) {
  WriteScreenLine(in, std::string("     (Drive ") + in.files.CurrentDrive() + ": " +
                          FreeSpaceText(in) + " bytes)");
}

void ListFiles(Interpreter& in, char kind) {
  std::string dir = in.files.CurrentDirectory();
  if (dir.empty()) WriteScreenLine(in, "Oh Dear!");
  const std::string bar = kRule + kRule + kRule + kRule + kRule + kRule;
  if (kind == 'l') {
    struct Group {
      std::string heading;
      std::vector<std::string> patterns;
      // Mode 0 suits groups whose heading already tells the type. Backups use mode 1, because the
      // digit in the extension tells the generation.
      int mode;
    };
    // Feature charts come last, with their extension: it tells CSV from TSV.
    const Group groups[] = {
        {bar + " Matrices of " + dir + " ", {"????????.MAX"}, 0},
        {"       BackUp Matrices ", {"????????.MX?"}, 1},
        {bar + " Rule Sets of " + dir + " ", {"????????.RVK"}, 0},
        {"       BackUp Rule Sets ", {"????????.RV?"}, 1},
        {bar + " Ravek Batch Files ", {"????????.RVB"}, 0},
        {bar + " Feature Charts ", {"????????.CSV", "????????.TSV"}, 1},
    };
    for (const Group& g : groups) {
      SetCategory(in, TextCategory::Normal);
      in.screen.Write(g.heading);
      FillRule(in);
      SetCategory(in, TextCategory::Deemphasized);
      ListMatching(in, g.patterns, g.mode);
      in.screen.LineEnd();
    }
    SetCategory(in, TextCategory::Normal);
  } else if (kind == 'a') {
    in.screen.Write(bar + " Files on " + dir + " ");
    FillRule(in);
    ListMatching(in, "????????.???", 2);
    in.screen.LineEnd();
  }
  // Written for every kind, so a kind other than 'l' or 'a' shows the space line alone.
  in.screen.Write(bar + " Remaining Space:" + FreeSpaceText(in));
  FillRule(in);
}

}  // namespace ravek
