// Reading and writing matrix files, and the matrix save dialogue.
#include "matrix/matrix_file.h"

#include "console/line_input.h"
#include "console/text_output.h"
#include "matrix/chart_file.h"
#include "matrix/segment_inventory.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

constexpr uint8_t kEndOfFile = 26;

// Bytes one at a time; past the physical end every read yields 26.
class ByteSource {
 public:
  explicit ByteSource(std::string_view bytes) : bytes_(bytes) {}
  uint8_t Next() {
    if (pos_ >= bytes_.size()) return kEndOfFile;
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  size_t Position() const { return pos_; }
  std::string Name(int length) {
    std::string name;
    for (int k = 0; k < length; ++k) name.push_back(static_cast<char>(Next()));
    return name;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The bits of the vector that belong to features 1..feature_count.
FeatureVector MaskToFeatures(FeatureVector v, int feature_count) {
  for (int byte = 0; byte < 3; ++byte) {
    int first = byte * 8 + 1;  // feature number of the byte's top bit
    uint8_t keep = 0;
    for (int k = first; k < first + 8 && k <= feature_count; ++k) keep |= FeatureBitMask(k);
    v[byte] &= keep;
  }
  return v;
}

void AppendName(std::string& out, const std::string& name, size_t capacity) {
  std::string n = name.substr(0, capacity);
  if (n.empty()) n = " ";
  out.push_back(static_cast<char>(n.size()));
  out += n;
}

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

MatrixReadResult ReadMatrixBytes(std::string_view bytes, SegmentInventory& inv, size_t* used) {
  ByteSource src(bytes);
  auto fail = [&](MatrixReadResult why) {
    inv.FeatureCount = 0;
    inv.PhonemeCount = 0;
    return why;
  };
  const int f = src.Next() - 1;
  const int p = src.Next() - 1;
  if (f < 1 || f > kMaxFeatures || p < 1 || p > kMaxPhonemes)
    return fail(MatrixReadResult::BadCounts);

  for (int k = 1; k <= f; ++k) {
    const int length = src.Next();
    if (length < 1 || length > kFeatureNameCapacity) return fail(MatrixReadResult::BadFeature);
    FeatureEntry& e = inv.Features[k];
    e.Name = src.Name(length);
    e.ByteNumber = FeatureByteNumber(k);
    e.BitMask = FeatureBitMask(k);
  }

  // The orders are taken as stored, but only phoneme numbers that exist: every lookup
  // indexes the phoneme table with them.
  for (int j = 1; j <= p; ++j) inv.NameOrder[j] = src.Next();
  for (int j = 1; j <= p; ++j) inv.VectorOrder[j] = src.Next();
  for (int j = 1; j <= p; ++j)
    if (inv.NameOrder[j] < 1 || inv.NameOrder[j] > p || inv.VectorOrder[j] < 1 ||
        inv.VectorOrder[j] > p)
      return fail(MatrixReadResult::BadOrder);

  inv.NameColumnWidth = 1;
  for (int i = 1; i <= p; ++i) {
    const int length = src.Next();
    if (length < 1 || length > kPhonemeNameCapacity) return fail(MatrixReadResult::BadPhoneme);
    PhonemeEntry& e = inv.Phonemes[i];
    if (length >= inv.NameColumnWidth) inv.NameColumnWidth = static_cast<uint8_t>(length + 1);
    e.Name = src.Name(length);
    e.Signs.fill('-');
    FeatureVector v{src.Next(), src.Next(), src.Next()};
    e.Vector = MaskToFeatures(v, f);
    for (int k = 1; k <= f; ++k)
      if (e.Vector[FeatureByteNumber(k) - 1] & FeatureBitMask(k)) e.Signs[k - 1] = '+';
  }
  inv.FeatureCount = static_cast<uint8_t>(f);
  inv.PhonemeCount = static_cast<uint8_t>(p);
  inv.VectorBytes = VectorBytesFor(f);
  if (used != nullptr) *used = std::min(src.Position(), bytes.size());
  return MatrixReadResult::Ok;
}

std::string MatrixBytes(SegmentInventory& inv, int feature_count, int phoneme_count) {
  // RebuildOrders works on the inventory's counts: give it the real ones for the moment.
  const uint8_t keep_f = inv.FeatureCount;
  const uint8_t keep_p = inv.PhonemeCount;
  inv.FeatureCount = static_cast<uint8_t>(feature_count);
  inv.PhonemeCount = static_cast<uint8_t>(phoneme_count);
  RebuildOrders(inv);
  inv.FeatureCount = keep_f;
  inv.PhonemeCount = keep_p;

  std::string out;
  out.push_back(static_cast<char>(feature_count + 1));
  out.push_back(static_cast<char>(phoneme_count + 1));
  for (int k = 1; k <= feature_count; ++k)
    AppendName(out, inv.Features[k].Name, kFeatureNameCapacity);
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.NameOrder[j]));
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.VectorOrder[j]));
  for (int i = 1; i <= phoneme_count; ++i) {
    const PhonemeEntry& e = inv.Phonemes[i];
    AppendName(out, e.Name, kPhonemeNameCapacity);
    for (uint8_t b : e.Vector) out.push_back(static_cast<char>(b));
  }
  return out;
}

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
  if (ReadMatrixBytes(*bytes, in.inventory, &used) != MatrixReadResult::Ok) {
    ShowMessage(in, 10);
    // Empty exactly as ClearInventory leaves it, but with message 10 kept as the newest
    // message for the help on the last messages.
    const auto history = st.MessageHistory;
    ClearInventory(in);
    st.MessageHistory = history;
    return;
  }
  if (!st.MatrixChanged) {
    ShowMessage(in, 78);
    st.MatrixUnsaved = false;
    // Bytes after the last record (but an end-of-file mark) are no part of the matrix: the
    // file may be damaged or not the one meant.
    size_t extra = bytes->size() - used;
    if (extra == 1 && (*bytes)[used] == static_cast<char>(kEndOfFile)) extra = 0;
    if (extra > 0)
      WriteScreenLine(in, "     Warning: " + std::to_string(extra) +
                              " Bytes After the Last Record of the Matrix Ignored");
  }
  st.MatrixFileName = st.CurrentFileName;
  in.inventory.MatrixLoaded = true;
  BuildLetterIndex(in.inventory);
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
