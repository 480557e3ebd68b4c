// Loading a feature chart as the matrix, and writing the matrix as a chart.
#include "shell/chart_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "engine/cp437.h"
#include "engine/notation.h"
#include "engine/segment_inventory.h"
#include "engine/unicode.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// Reports longer than this are cut, with a line saying how many were left out.
constexpr size_t kMostReportLines = 20;

void ShowReport(Interpreter& in, const std::vector<std::string>& lines) {
  if (in.screen.CursorColumn() != 1) ScreenLineEnd(in);
  for (size_t k = 0; k < lines.size() && k < kMostReportLines; ++k)
    WriteScreenLine(in, U"     " + ScreenTextOf(lines[k]));
  if (lines.size() > kMostReportLines)
    WriteScreenLine(in, "     ... and " +
                            IntToText(static_cast<int32_t>(lines.size() - kMostReportLines)) +
                            " More");
}

// The answer with every <U+XXXX> (four to six hexadecimal digits, as the reports show a
// character the program lacks) replaced by that character.
std::string WithCharacterCodes(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, 3) == "<U+") {
      size_t j = i + 3;
      char32_t cp = 0;
      while (j < text.size() && j < i + 9 && std::isxdigit(static_cast<unsigned char>(text[j]))) {
        const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(text[j])));
        cp = cp * 16 + static_cast<char32_t>(h <= '9' ? h - '0' : h - 'A' + 10);
        ++j;
      }
      if (j < text.size() && text[j] == '>' && j - i >= 7 && cp <= 0x10FFFF) {
        AppendUtf8(out, cp);
        i = j + 1;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

// The selection answer as UTF-8; nullopt when it was left empty or the input ended. Without
// a terminal it is one line of input, read before its conversion so that names from the
// chart can be given as the chart spells them. With keys it is edited as an input line that
// starts as the answer refused before, if any. Either way <U+XXXX> stands for a character.
std::optional<std::string> AskSelection(Interpreter& in, const std::string& refused) {
  WriteScreenLine(in, "     Segments to Keep, name=new Renames (RETURN Quits):");
  WritePrompt(in, "Seg: ");
  std::string answer;
  if (in.keyboard.LineMode()) {
    std::optional<std::string> line = in.keyboard.ReadLineUtf8();
    if (!line) return std::nullopt;
    answer = *line;
    WriteScreen(in, ScreenTextOf(answer).substr(0, 74));
    ScreenLineEnd(in);
  } else {
    const Text command = in.state.InputLine;
    in.state.InputLine = ScreenTextOf(refused);
    EditLine(in);
    answer = Utf8FromText(in.state.InputLine);
    in.state.InputLine = command;
    if (in.editor.LineAbandoned) return std::nullopt;
  }
  if (answer.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return WithCharacterCodes(answer);
}

// The matrix name of a chart: its base name with ".MAX".
std::string MatrixNameFor(const std::string& chart_name) {
  return chart_name.substr(0, chart_name.rfind('.')) + ".MAX";
}

}  // namespace

Text ScreenTextOf(std::string_view utf8) {
  Text out;
  while (!utf8.empty()) {
    Utf8Char c = DecodeUtf8(utf8);
    if (c.status != Utf8Char::kOk) {
      out += '?';
      utf8.remove_prefix(std::max<size_t>(c.length, 1));
      continue;
    }
    const Char ch = CharFromCodePoint(c.code_point);
    if (ch >= 32) {
      out.push_back(ch);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c.code_point));
      out += TextFromCp437(code);
    }
    utf8.remove_prefix(c.length);
  }
  return out;
}

void LoadChart(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk) return;
  std::optional<std::string> text = in.files.ReadAll(st.CurrentFileName);
  if (!text) {
    ShowMessageWith(in, 10, st.CurrentFileName);
    return;
  }
  ShowMessage(in, 77);
  const ChartFormat format = ChartFormatOf(st.CurrentFileName).value_or(ChartFormat::Csv);
  ChartParse parse = ParseFeatureChart(*text, format);
  if (!parse.chart) {
    ShowReport(in, parse.errors);
    ShowMessage(in, 10);
    return;
  }
  const FeatureChart& chart = *parse.chart;
  const ChartCharacters characters = ProgramChartCharacters();

  // The whole chart when it fits; otherwise, or when it holds names the matrix cannot take,
  // the segments the user names.
  std::optional<std::vector<ChartPick>> selection;
  bool ask = chart.rows.size() > static_cast<size_t>(kMaxPhonemes);
  if (ask) {
    ScreenLineEnd(in);
    WriteScreenLine(in, "     The Chart Holds " +
                            IntToText(static_cast<int32_t>(chart.rows.size())) +
                            " Segments; the Matrix Holds " + IntToText(kMaxPhonemes) + ".");
  }
  // A refused selection is asked for again with keys; without a terminal the next line of
  // input is a command again, so the load ends there.
  auto not_loaded = [&] {
    WriteScreenLine(in, "     Chart Not Loaded.");
    st.LineOk = false;
  };
  ChartImport import;
  std::string answer;
  bool asked = false;
  for (;;) {
    if (ask) {
      if (asked && in.keyboard.LineMode()) return not_loaded();
      std::optional<std::string> got = AskSelection(in, answer);
      asked = true;
      if (!got) return not_loaded();
      answer = *got;
      std::string error;
      selection = ParseChartSelection(answer, &error);
      if (!selection) {
        ShowReport(in, {error});
        continue;
      }
    }
    import = ImportFeatureChart(chart, selection ? &*selection : nullptr, characters);
    if (import.ok) break;
    ShowReport(in, import.errors);
    ask = true;
  }

  InstallChartMatrix(in, import);
  ShowReport(in, import.notes);
  if (in.screen.CursorColumn() != 1) ScreenLineEnd(in);
  ShowMessage(in, 78);
  // The matrix exists only in memory: the chart may hold more than was kept.
  st.MatrixFileName = MatrixNameFor(st.CurrentFileName).substr(0, kFileNameCapacity);
  st.MatrixUnsaved = true;
  // Rules already stored were compiled without this matrix: the next derivation compiles
  // them again, as after loading a matrix file.
  if (in.rules.NextRuleNumber > 1) st.DefinitionsChanged = true;
}

bool WriteChartFile(Interpreter& in, int feature_count, int phoneme_count) {
  const SegmentInventory& inv = in.inventory;
  if (feature_count < 1 || phoneme_count < 1) {
    ShowMessage(in, 28);  // no matrix a reader could take back
    return false;
  }
  const ChartFormat format = ChartFormatOf(in.state.CurrentFileName).value_or(ChartFormat::Csv);
  return WriteWholeFile(
      in, in.state.CurrentFileName,
      MatrixChartText(inv, feature_count, phoneme_count, format, ProgramChartCharacters()));
}

void SaveChartCommand(Interpreter& in) {
  ShellState& st = in.state;
  const std::optional<std::string> typed =
      FileNameBytes(in, TextView(st.InputLine).substr(std::min<size_t>(2, st.InputLine.size())));
  if (!typed) return;
  std::string name = *typed;
  RemoveBlanks(name);
  if (in.inventory.FeatureCount == 0 || in.inventory.PhonemeCount == 0) {
    ShowMessage(in, 28);  // no matrix to write
    return;
  }
  st.CurrentFileName = name.substr(0, kFileNameCapacity);
  st.OverwriteConfirmed = false;
  PrepareFileName(in, FileNameRequest{true, FileKind::ChartFile});
  if (!st.LineOk) return;
  if (!WriteChartFile(in, in.inventory.FeatureCount, in.inventory.PhonemeCount)) return;
  WriteScreenLine(in, "     Matrix Written as " + st.CurrentFileName + ".");
}

}  // namespace ravek
