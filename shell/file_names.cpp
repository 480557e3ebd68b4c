// File names, their types and dialogues, and the backups of rule sets and matrices.
#include "shell/file_names.h"

#include "console/line_input.h"
#include "console/text_output.h"
#include "shell/batch.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// Settles which file a command may read or write, with CurrentFileName as the shared name and
// LineOk as the verdict. PrepareFileName upper-cases the name and lets CheckFileType find its
// kind. A read then goes to RequireExisting, while a write passes the refusal checks,
// ConfirmOverwrite and RotateBackups in that order. Each dialogue may replace CurrentFileName, so
// the kind returned by the latest step counts, not one worked out before. Capitals come first
// because FileKindOf looks for capital extensions only.
void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string Cut(std::string_view text, size_t capacity) {
  return std::string(text.substr(0, capacity));
}

// The dialogue answer becomes the name being prepared.
void ReadNewName(Interpreter& in) {
  in.state.CurrentFileName = ReadFileNameAnswer(in);
  UpperCase(in.state.CurrentFileName);
}

// A name DOS could not create: the wildcard characters name no single file.
bool HasWildcard(std::string_view name) {
  return Contains(name, "*") || Contains(name, "?");
}

}  // namespace

std::optional<std::string> FileNameBytes(Interpreter& in, TextView text) {
  std::optional<std::string> bytes = CodePageBytes(in, text);
  if (!bytes) in.state.LineOk = false;
  return bytes;
}

// The order matters: ".RVB" contains ".RV", so testing the shorter one first would turn batch
// files into rule sets. "NAME.RV2" counts as a rule set and "NAME.MX1" as a matrix, so backups
// have the kind of the file they came from.
FileKind FileKindOf(std::string_view name) {
  if (Contains(name, ".RVB")) return FileKind::BatchFile;
  if (Contains(name, ".RV")) return FileKind::RuleSetFile;
  if (Contains(name, ".MAX") || Contains(name, ".MX")) return FileKind::MatrixFile;
  if (Contains(name, ".CSV") || Contains(name, ".TSV")) return FileKind::ChartFile;
  return FileKind::None;
}

bool FileExists(Interpreter& in, std::string_view name) {
  std::string n = Cut(name, kFileNameCapacity);
  if (n.empty() || HasWildcard(n)) return false;
  return in.files.Exists(n);
}

// Works on the text alone, without looking at the disk. "A\..\B" splits into "A", ".." and "B",
// and the second part gives true; "A..B" stays one part with letters in it and passes, as does a
// single ".".
bool LeavesCurrentFolder(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return true;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.size() >= 2 && part.find_first_not_of('.') == std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// Only lines that came from a batch file are restricted. The disk is asked about links only when
// the text of the name has already passed.
bool RefusedFromBatch(Interpreter& in, std::string_view name) {
  if (!in.state.LineFromBatch) return false;
  // A folder someone sent may hold a symbolic link that leads out of it.
  if (!LeavesCurrentFolder(name) && !in.files.ReachesOutsideRoot(name)) return false;
  ShowMessageWith(in, 16, name);
  return true;
}

std::string ReadFileNameAnswer(Interpreter& in) {
  std::string answer;
  ReadLineWithEcho(in, answer, kFileNameCapacity);
  ScreenLineEnd(in);
  return answer;
}

// Does nothing once BatchActive is off, so nested dialogues may both call it when the user quits:
// CheckFileType first, then RequireExisting.
void EndBatchReading(Interpreter& in) {
  if (!in.state.BatchActive) return;
  CloseBatch(in);
  in.state.BatchActive = false;
}

FileKind CheckFileType(Interpreter& in) {
  ShellState& st = in.state;
  st.LineOk = true;
  if (!Contains(st.CurrentFileName, ".")) {
    st.CurrentFileName = Cut(st.CurrentFileName + ".RVK", kFileNameCapacity);
  } else {
    // The default extension is given only to the name that came in. An answer typed in this loop
    // must bring its own: "NEW" has no known kind and is asked for again.
    while (FileKindOf(st.CurrentFileName) == FileKind::None) {
      ShowMessage(in, 24);
      ReadNewName(in);
      // An empty answer leaves before LineOk is set again, so the test below sees the state that
      // message 24 left behind.
      if (st.CurrentFileName.empty()) break;
      st.LineOk = true;
    }
  }
  if (st.LineOk) return FileKindOf(st.CurrentFileName);
  EndBatchReading(in);
  return FileKind::None;
}

FileKind RequireExisting(Interpreter& in, FileKind kind) {
  ShellState& st = in.state;
  if (FileExists(in, st.CurrentFileName)) return kind;
  do {
    ShowMessage(in, 22);
    ReadNewName(in);
    // The new name may be of another kind than the old one. CheckFileType can also end with an
    // empty name when its own dialogue is quit, which is why the loop condition tests for that
    // again.
    if (!st.CurrentFileName.empty()) kind = CheckFileType(in);
  } while (!st.CurrentFileName.empty() && !FileExists(in, st.CurrentFileName));
  if (st.CurrentFileName.empty()) {
    st.LineOk = false;
    EndBatchReading(in);
    return FileKind::None;
  }
  st.LineOk = true;
  return kind;
}

// An empty answer here means yes: the old name comes back and is written over. Any other answer is
// a new name, which goes through the type check and then the loop test, so it is asked about too
// if it exists. Quitting the type dialogue inside gives up the write, with LineOk false.
FileKind ConfirmOverwrite(Interpreter& in, FileKind kind) {
  ShellState& st = in.state;
  while (FileExists(in, st.CurrentFileName) && !st.OverwriteConfirmed) {
    ShowMessage(in, 23);
    std::string old_name = st.CurrentFileName;
    ReadNewName(in);
    if (st.CurrentFileName.empty()) {
      st.OverwriteConfirmed = true;
      // Message 23 is only a question, so LineOk must be true again or PrepareFileName would give
      // up after a yes.
      st.LineOk = true;
      st.CurrentFileName = old_name;
    } else {
      kind = CheckFileType(in);
      if (!st.LineOk) {
        st.OverwriteConfirmed = true;
        return FileKind::None;
      }
      st.OverwriteConfirmed = false;
    }
  }
  return kind;
}

bool RotateBackups(Interpreter& in, FileKind kind) {
  ShellState& st = in.state;
  if (kind != FileKind::RuleSetFile && kind != FileKind::MatrixFile) return true;
  const std::string& file = st.CurrentFileName;
  const std::string base = file.substr(0, file.find('.'));
  const bool rule_set = kind == FileKind::RuleSetFile;
  char digit = rule_set ? st.BackupGenerations : '1';
  // A setting outside '1' to '9' counts as one generation; a matrix has one whatever the setting.
  if (digit < '1' || digit > '9') digit = '1';
  auto backup = [&](char d) { return base + (rule_set ? ".RV" : ".MX") + d; };
  auto fail = [&](const std::string& name) {
    st.WriteFailed = true;
    ShowMessageWith(in, 1, name);
    return false;
  };

  // Works from the oldest generation down, so that each rename finds its target free. With three
  // generations RV3 is removed, RV2 becomes RV3, RV1 becomes RV2, and the file is copied to RV1. A
  // missing generation is passed over, leaving a gap. With one generation the loop does not run
  // and RV1 is simply replaced.
  std::string target = backup(digit);
  if (FileExists(in, target) && !in.files.Remove(target)) return fail(target);
  while (digit > '1') {
    --digit;
    std::string older = backup(digit);
    if (FileExists(in, older)) {
      if (!in.files.Rename(older, target)) return fail(older);
    }
    target = older;
  }
  if (FileExists(in, file)) {
    // A copy rather than a rename: until the new version is complete, the file keeps its
    // name, so a failed write loses nothing.
    std::optional<std::string> bytes = in.files.ReadAll(file);
    if (!bytes) return fail(file);
    if (!in.files.WriteAll(target, *bytes)) return fail(target);
  }
  return true;
}

FileKind PrepareFileName(Interpreter& in, const FileNameRequest& request) {
  ShellState& st = in.state;
  UpperCase(st.CurrentFileName);
  const std::string& name = st.CurrentFileName;
  const bool letter_first = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
  // These names are refused without a message: a batch file while another is being read, an empty
  // name, and one that does not begin with a letter unless the program chose it.
  if ((st.BatchActive && Contains(name, ".RVB")) || name.empty() ||
      (!letter_first && !request.own_name)) {
    st.LineOk = false;
    return FileKind::None;
  }
  st.LineOk = true;
  FileKind kind = CheckFileType(in);
  if (!st.LineOk) return FileKind::None;
  // The required kind plays no part in reading; the caller has to look at the kind returned.
  if (!request.for_writing) return RequireExisting(in, kind);

  // Writing: a name is refused before anything on disk is touched.
  auto refused = [&](FileKind k) {
    if (k == FileKind::BatchFile) return true;  // never written; no message
    if (HasWildcard(st.CurrentFileName) ||
        (request.required != FileKind::None && k != request.required)) {
      ShowMessage(in, 28);
      return true;
    }
    return false;
  };
  // Comes before the overwrite question, so that nobody is asked about a file that could not be
  // written anyway.
  if (refused(kind) || RefusedFromBatch(in, st.CurrentFileName)) {
    st.LineOk = false;
    return FileKind::None;
  }
  kind = ConfirmOverwrite(in, kind);
  if (!st.LineOk) return FileKind::None;
  // The overwrite dialogue may have brought in a different name, and RotateBackups is the first
  // step that changes the disk, so both checks run again on the final name.
  if (refused(kind) || RefusedFromBatch(in, st.CurrentFileName)) {
    st.LineOk = false;
    return FileKind::None;
  }
  if (!RotateBackups(in, kind)) return FileKind::None;
  return kind;
}

bool WriteWholeFile(Interpreter& in, std::string_view name, std::string_view bytes) {
  if (in.files.WriteAll(name, bytes)) return true;
  in.state.WriteFailed = true;
  ShowMessageWith(in, 1, name);
  return false;
}

}  // namespace ravek
