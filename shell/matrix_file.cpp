// Loading and writing matrix files (the bytes are engine/matrix_format's), and the
// matrix save dialogue.
#include "shell/matrix_file.h"

#include "console/line_input.h"
#include "console/text_output.h"
#include "engine/matrix_format.h"
#include "engine/segment_inventory.h"
#include "shell/chart_file.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

bool WriteMatrixFile(Interpreter& in, bool editing) {
  SegmentInventory& inv = in.inventory;
  const int spare = editing ? 1 : 0;
  const int f = inv.FeatureCount - spare;
  const int p = inv.PhonemeCount - spare;
  if (f < 1 || f > kMaxFeatures || p < 1 || p > kMaxPhonemes) {
    ShowMessage(in, 28);  // no matrix a reader could take back
    return false;
  }
  return WriteWholeFile(in, in.state.CurrentFileName, MatrixBytes(inv, f, p));
}

}  // namespace

void LoadMatrix(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk) return;
  // Read first: a file that cannot be opened leaves the present matrix alone.
  std::optional<std::string> bytes = in.files.ReadAll(st.CurrentFileName, kMatrixFileLimit);
  if (!bytes) {
    ShowMessageWith(in, 10, st.CurrentFileName);
    return;
  }
  ClearInventory(in);
  if (!st.MatrixChanged) ShowMessage(in, 77);
  size_t used = 0;
  if (!InstallMatrix(in, *bytes, &used)) return;
  if (!st.MatrixChanged) {
    ShowMessage(in, 78);
    st.MatrixUnsaved = false;
    // Bytes after the last record (but an end-of-file mark) are no part of the matrix: the
    // file may be damaged or not the one meant.
    size_t extra = bytes->size() - used;
    if (extra == 1 && (*bytes)[used] == kMatrixFileEnd) extra = 0;
    if (extra > 0)
      WriteScreenLine(in, "     Warning: " + std::to_string(extra) +
                              " Bytes After the Last Record of the Matrix Ignored");
  }
  st.MatrixFileName = st.CurrentFileName;
  // Rules already stored were compiled without this matrix (their letters as plain
  // symbols): the next derivation compiles them again, as after an edit of the matrix.
  if (in.rules.NextRuleNumber > 1) st.DefinitionsChanged = true;
}

bool SaveMatrix(Interpreter& in, bool editing) {
  ShellState& st = in.state;
  SegmentInventory& inv = in.inventory;
  const bool at_exit = inv.ExitSave;
  st.LineOk = true;

  if (st.MatrixFileName == kTemporaryMatrix) {
    st.CurrentFileName = st.MatrixFileName;
    const bool written = WriteMatrixFile(in, editing);
    inv.MatrixLoaded = true;
    return written;
  }

  st.WriteFailed = false;
  bool written = false;
  bool ask_name = true;
  in.screen.MoveCursor(1, 25);
  in.screen.ClearToEndOfRow();
  if (inv.MatrixLoaded) {
    if (at_exit)
      WriteScreen(in, "     Save as " + st.MatrixFileName + "?");
    else
      WritePrompt(in, "Save File as " + st.MatrixFileName + "?");
    if (AskYesNo(in)) {
      ask_name = false;
      st.OverwriteConfirmed = true;
      st.CurrentFileName = st.MatrixFileName;
      PrepareFileName(in, FileNameRequest{true, FileKind::MatrixFile});
      if (st.LineOk) {
        st.MatrixFileName = st.CurrentFileName;
        written = WriteMatrixFile(in, editing);
      }
    }
  }

  if (ask_name) {
    in.screen.MoveCursor(1, 25);
    in.screen.ClearToEndOfRow();
    if (at_exit)
      WriteScreen(in, "     Matrix File Name: ");
    else
      WritePrompt(in, "Enter Matrix File Name: ");
    std::string name = ReadFileNameAnswer(in);
    if (ChartFormatOf(name)) {
      // A chart name writes the matrix as a feature chart; the matrix keeps its own name.
      st.CurrentFileName = name.substr(0, kFileNameCapacity);
      st.OverwriteConfirmed = false;
      PrepareFileName(in, FileNameRequest{true, FileKind::ChartFile});
      const int spare = editing ? 1 : 0;
      if (st.LineOk) WriteChartFile(in, inv.FeatureCount - spare, inv.PhonemeCount - spare);
    } else if (!name.empty()) {
      if (name.find('.') == std::string::npos) name += ".MAX";
      name = name.substr(0, kFileNameCapacity);
      st.MatrixFileName = name;
      st.CurrentFileName = name;
      st.OverwriteConfirmed = false;
      PrepareFileName(in, FileNameRequest{true, FileKind::MatrixFile});
      if (st.LineOk) {
        st.MatrixFileName = st.CurrentFileName;
        written = WriteMatrixFile(in, editing);
      }
    }
  }
  inv.MatrixLoaded = true;
  if (written)
    st.MatrixSaveFailed = false;
  else if (st.WriteFailed)
    st.MatrixSaveFailed = true;
  return written;
}

}  // namespace ravek
