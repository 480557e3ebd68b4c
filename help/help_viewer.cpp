// The help viewer on the screen: the "?" request and "?!", the topics ("toc", "sm", "cor" and
// the index keys), help files with their control codes and paging, and the browsing bar.
// Every read of a key that meets the end of input acts as Quit, so a scripted run never
// waits in here.
#include "help/help_viewer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/text_output.h"
#include "engine/diagnostics.h"
#include "engine/text_encoding.h"
#include "engine/unicode.h"
#include "engine/workbench.h"
#include "platform/keyboard.h"

namespace ravek {
namespace {

// Control codes of the help files.
constexpr char kMarkStart = 2;    // Normal colours: a marked term or a heading
constexpr char kHiddenStart = 4;  // start of a hidden index phrase; not shown
constexpr char kTab = 9;          // five blanks
constexpr char kMarkEnd = 14;     // back to the Deemphasized colours
constexpr char kItalic = 21;      // Italic colours
constexpr char kDosEndOfFile = 26;
constexpr char kBarSeparator = static_cast<char>(179);  // "│"

// The lines of a screenful: the first holds 23, each later one 16 more.
constexpr int kPauseAtLine = 24;
constexpr int kLinesAfterPause = 8;

constexpr uint8_t kWhiteOnBlack = 0x0F;

// A bar item: the text before the key letter, the letter in the Italic colours, the rest.
std::string Item(std::string_view before, char letter, std::string_view after) {
  std::string s(before);
  s += kItalic;
  s += letter;
  s += kMarkEnd;
  s += after;
  return s;
}

void ResetRequest(HelpState& h) {
  h.MessageMode = false;
  h.Quit = false;
  h.ShownLines = 1;
}

// One key; the end of input ends the whole request. The row under the cursor (a bar) is
// finished first, so that output written line by line shows it before the key is read.
std::optional<Key> ReadHelpKey(HelpDesk& in) {
  in.con.screen.FinishCurrentRow();
  std::optional<Key> key = in.con.keyboard.ReadKey();
  if (!key) in.help.Quit = true;
  return key;
}

// The upper-case letter of a plain key, 0 for anything else.
char KeyLetter(const std::optional<Key>& key) {
  if (!key || key->Extended()) return 0;
  const Char c = key->code;
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

// The Quit item after a listing, waiting for Q; in the "?!" sequence it returns at once.
void FinalBar(HelpDesk& in) {
  HelpState& h = in.help;
  if (h.MessageMode || h.Quit) return;
  ShowHelpLine(in, Item(" ", 'Q', "uit "), false);
  FillToLineEnd(in.con, '.', false);
  while (!h.Quit && KeyLetter(ReadHelpKey(in)) != 'Q') {
  }
}

void ShowTableOfContents(HelpDesk& in) {
  HelpState& h = in.help;
  for (int n = 1; n <= h.TocCount && !h.Quit; ++n) {
    const int indent = std::min<int>(h.Toc[n].Indent(), kHelpMaxIndent);
    WriteScreen(in.con, std::string(static_cast<size_t>(indent), ' '));
    ShowHelpLine(in, h.Toc[n].Title(), true);
  }
}

// Every combination of foreground and background under the two letters that the colour
// options take, then the five settable categories in their present colours.
void ShowColourScreen(HelpDesk& in) {
  TextScreen& s = in.con.screen;
  WriteScreenLine(in.con, "Foreground in 16 columns, Background in 8 rows");
  for (int b = 0; b <= 7; ++b) {
    for (int f = 0; f <= 15; ++f) {
      s.SetAttribute(static_cast<uint8_t>(f | (b << 4)));
      s.Put(static_cast<uint8_t>('a' + f));
      s.Put(static_cast<uint8_t>('a' + b));
      s.SetAttribute(kWhiteOnBlack);
      s.Put(' ');
    }
    s.LineEnd();
  }
  s.LineEnd();
  s.SetAttribute(kWhiteOnBlack);
  WriteScreenLine(in.con, "These colors should be ordered in terms of perceptual saliency");
  WriteScreenLine(in.con, "from highest saliency for prompt to lowest for hidden.");
  struct Sample {
    char letter;
    const char* rest;
    TextCategory category;
  };
  static constexpr Sample kSamples[] = {
      {'p', "rompt text", TextCategory::Prompt},
      {'n', "ormal text", TextCategory::Normal},
      {'i', "talic text", TextCategory::Italic},
      {'d', "eemphasized text", TextCategory::Deemphasized},
      {'h', "idden text", TextCategory::Hidden},
  };
  for (const Sample& sample : kSamples) {
    s.SetAttribute(kWhiteOnBlack);
    s.Put(static_cast<uint8_t>(sample.letter));
    SetCategory(in.con, sample.category);
    WriteScreenLine(in.con, sample.rest);
  }
  SetCategory(in.con, TextCategory::Normal);
}

// Halving between the sentinels. True when the key is a real record's key; `mid` is where
// the search ended either way.
bool SearchIndex(const HelpState& h, std::string_view key, int& mid) {
  int lo = 1;
  int hi = h.IndexCount;
  bool found = false;
  do {
    mid = lo + (hi - lo) / 2;
    const std::string_view k = h.Index[mid].Key();
    if (key > k) {
      lo = mid;
    } else if (key < k) {
      hi = mid;
    } else {
      found = true;
    }
  } while (!found && hi - lo > 1);
  return found && mid > 1 && mid < h.IndexCount;
}

void ShowSearchFailed(HelpDesk& in, int mid) {
  const HelpState& h = in.help;
  WriteScreenLine(in.con, "     Search Failed In:");
  std::string neighbours(10, ' ');
  for (int k = mid - 2; k <= mid + 2; ++k) {
    if (k > 1 && k < h.IndexCount) {
      neighbours += h.Index[k].Key();
      neighbours += ' ';
    }
  }
  WriteScreenLine(in.con, neighbours);
}

// "?!": the sections that explain the last three messages, newest first.
void ShowMessageSequence(HelpDesk& in) {
  HelpState& h = in.help;
  h.MessageMode = true;
  for (int p = 1; p <= 3 && !h.Quit; ++p) {
    if (p == 3) h.MessageMode = false;
    for (std::string_view section : MessageSections(in.wb.State().MessageHistory[p - 1])) {
      ShowTopic(in, section);
      if (h.Quit) break;
    }
  }
  h.MessageMode = false;
}

}  // namespace

std::vector<std::string_view> MessageSections(int n) {
  switch (n) {
    case 1:
      return {"2.3.1"};
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 13:
    case 15:
    case 29:
    case 30:
    case 58:
      return {"2.2.2"};
    case 14:
    case 53:
    case 54:
    case 56:
    case 60:
      return {"2.3"};
    case 51:
    case 52:
      return {"2.3", "3.4.4"};
    case 44:
    case 45:
    case 46:
    case 57:
      return {"3.1.1"};
    case 42:
    case 43:
      return {"3.1.3"};
    case 50:
      return {"3.4"};
    case 37:
    case 38:
    case 39:
    case 40:
      return {"3.4.1.3"};
    case 31:
    case 32:
      return {"3.4.2"};
    case 62:
    case 63:
    case 64:
      return {"3.4.2.1"};
    case 33:
    case 65:
      return {"3.4.2.3"};
    case 41:
    case 61:
      return {"3.4.2.4"};
    case 35:
    case 36:
      return {"3.4.3.4"};
    case 34:
    case 47:
    case 48:
      return {"3.4.4"};
    case 11:
    case 12:
    case 49:
      return {"3.5"};
    default:
      return {};
  }
}

std::string NormaliseHelpKey(std::string_view key) {
  std::string k(key);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (k.size() > 3 && k.back() == 's') {
    const char before = k[k.size() - 2];
    if (before >= 'a' && before <= 'z' &&
        std::string_view("aious").find(before) == std::string_view::npos)
      k.pop_back();
  }
  return k;
}

void ShowHelpLine(HelpDesk& in, std::string_view text, bool line_end, TextEncoding encoding) {
  HelpState& h = in.help;
  SetCategory(in.con, TextCategory::Deemphasized);
  size_t shown = 0;  // characters of a UTF-8 line, which is cut after kHelpLineLength
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (encoding == TextEncoding::kUtf8) {
      if (++shown > static_cast<size_t>(kHelpLineLength)) break;
      if (static_cast<uint8_t>(c) >= 0x80) {
        const Utf8Char u = DecodeUtf8(text.substr(i));
        if (u.status == Utf8Char::kOk)
          in.con.screen.PutCodePoint(u.code_point);
        else
          in.con.screen.Put('?');
        i += std::max<size_t>(u.length, 1) - 1;
        continue;
      }
    }
    switch (c) {
      case kMarkStart:
        SetCategory(in.con, TextCategory::Normal);
        break;
      case kHiddenStart:
        break;
      case kTab:
        WriteScreen(in.con, "     ");
        break;
      case kMarkEnd:
        SetCategory(in.con, TextCategory::Deemphasized);
        break;
      case kItalic:
        SetCategory(in.con, TextCategory::Italic);
        break;
      default:
        in.con.screen.Put(static_cast<uint8_t>(c));
        break;
    }
  }
  if (line_end) {
    ScreenLineEnd(in.con);
    ++h.ShownLines;
  }
  if (h.ShownLines >= kPauseAtLine) {
    h.ShownLines = kLinesAfterPause;
    if (h.Quit) return;
    Report(in.wb, 70);
    if (in.con.keyboard.EndOfInput()) h.Quit = true;
  }
}

void ShowHelpFile(HelpDesk& in, int n) {
  HelpState& h = in.help;
  if (h.Quit) return;
  if (n < 1 || n > h.TocCount) {
    // A file number with no table-of-contents record (0 stands for the preamble).
    Report(in.wb, 19);
    return;
  }
  const std::string name(h.Toc[n].Name());
  std::optional<std::string> bytes = ReadHelpFile(in, name);
  if (!bytes) {
    ReportWith(in.wb, 19, " " + name);
    return;
  }
  // A help file is UTF-8 when it is well-formed UTF-8 (a manual that holds characters beyond
  // code page 437 is written so), code page 437 otherwise.
  const TextEncoding encoding = DetectTextEncoding(*bytes);
  std::string_view text = SkipByteOrderMark(*bytes);
  if (size_t eof = text.find(kDosEndOfFile); eof != std::string_view::npos)
    text = text.substr(0, eof);
  size_t pos = 0;
  while (pos < text.size() && !h.Quit) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    WriteScreen(in.con, "     ");
    if (encoding == TextEncoding::kUtf8)
      ShowHelpLine(in, line, true, encoding);
    else
      ShowHelpLine(in, line.substr(0, kHelpLineLength), true);
  }
}

bool BrowseBar(HelpDesk& in, const HelpIndexRecord& record, int& j, int shown) {
  HelpState& h = in.help;
  int c = shown;
  bool result = false;
  for (;;) {
    if (h.Quit) return false;
    std::string sep(1, kBarSeparator);
    if (h.MessageMode) ShowHelpLine(in, Item(" Next ", 'M', "essage " + sep), false);
    ShowHelpLine(in, Item(" ", 'Q', "uit "), false);
    if (record.File(j + 1) != 0) {
      std::string key = std::string(1, kMarkStart) + std::string(record.Key()) + kMarkEnd + " ";
      ShowHelpLine(in, Item(sep + " next ", 'R', "eference to " + key), false);
    }
    if (c + 1 <= h.TocCount) ShowHelpLine(in, Item(sep + " next ", 'S', "ubsection:"), false);
    FillToLineEnd(in.con, '.', false);

    const std::optional<Key> key = ReadHelpKey(in);
    const char letter = KeyLetter(key);
    if (letter == 'S' && c + 1 <= h.TocCount) {
      in.con.screen.MoveCursor(1, in.con.screen.CursorRow());
      FillToLineEnd(in.con, '.', true);
      h.ShownLines = 1;
      ++c;
      ShowHelpFile(in, c);
      continue;
    }
    if (letter == 'R') {
      if (record.File(j + 1) != 0) {
        ++j;
        result = true;
      }
    } else if (letter == 'Q' || !key) {
      h.MessageMode = false;
      h.Quit = true;
    } else if (letter == 'M' && h.MessageMode) {
      h.ShownLines = 1;
    }
    break;
  }
  in.con.screen.MoveCursor(1, in.con.screen.CursorRow());
  FillToLineEnd(in.con, '.', true);
  h.ShownLines = 1;
  return result;
}

void ShowTopic(HelpDesk& in, std::string_view request) {
  HelpState& h = in.help;
  if (h.Quit) return;
  const std::string key = NormaliseHelpKey(request);
  if (key == "toc") {
    ShowTableOfContents(in);
    FinalBar(in);
    return;
  }
  if (key == "sm" && in.wb.State().SuppressedCount > 0) {
    ShowSuppressedLog(in);
    FinalBar(in);
    return;
  }
  if (key == "cor") {
    ShowColourScreen(in);
    FinalBar(in);
    return;
  }
  int mid = 1;
  if (!SearchIndex(h, key, mid)) {
    ShowSearchFailed(in, mid);
    FinalBar(in);
    return;
  }
  const HelpIndexRecord& record = h.Index[mid];
  int j = 1;
  h.ShownLines = 1;
  do {
    ShowHelpFile(in, record.File(j));
  } while (BrowseBar(in, record, j, record.File(j)));
}

void HelpCommand(HelpDesk& in) {
  HelpState& h = in.help;
  if (!h.IndexLoaded) LoadHelpIndex(in);
  if (!h.IndexLoaded) return;
  ResetRequest(h);

  std::string request = Cp437FromText(in.con.Record().InputLine);
  if (!request.empty()) request.erase(0, 1);
  if (!request.empty() && request[0] == '/') request.erase(0, 1);
  request.erase(0, std::min(request.find_first_not_of(' '), request.size()));

  const SavedScreen saved = in.con.screen.Save();
  in.con.screen.ClearScreen();
  FillToLineEnd(in.con, '.', true);
  h.ShownLines = 1;

  if (request.empty()) {
    ShowTopic(in, "?");
  } else if (request == "!") {
    ShowMessageSequence(in);
  } else {
    ShowTopic(in, request);
  }

  in.con.screen.Restore(saved);
  in.con.screen.MoveCursor(1, kScreenRows);
  ResetRequest(h);
}

// "?/sm": the suppressed messages of the last load, with a pause every ten.
void ShowSuppressedLog(HelpDesk& in) {
  EngineState& st = in.wb.State();
  in.con.screen.MoveCursor(1, 25);
  for (int k = 1; k <= st.SuppressedCount && k <= kSuppressedLogRecords; ++k) {
    const SuppressedRecord& r = st.SuppressedLog[k];
    std::string number = IntToText(r.rule_number);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    WriteScreenLine(in.con, "Rule " + number + " ---");
    st.MessageArgument = r.argument;
    Report(in.wb, r.message);
    if ((k + 1) % 10 == 0) Report(in.wb, 70);
  }
}

}  // namespace ravek
