// File names of rule sets, matrices and batch files: upper-casing, the default extension,
// the type read from the extension, the dialogues that ask for another name (read from the
// keyboard even while a batch file supplies the input lines), and the numbered backups made
// before a rule set or matrix is written over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Interpreter;

enum class FileKind : uint8_t { None, RuleSetFile, MatrixFile, BatchFile, ChartFile };

// The program's own temporary files in the current directory.
inline constexpr std::string_view kTemporaryRuleSet = "_RVLTMP.RVK";
inline constexpr std::string_view kTemporaryMatrix = "_RVLTMP.MAX";

// The bytes of a file name typed in a command line. File names hold only code page 437
// characters: for a name with another one, shows "Character Not Available" for each such
// character (the work on the line stops) and returns nothing, rather than a name with the
// character changed.
std::optional<std::string> FileNameBytes(Interpreter& in, TextView text);

// The type of an (upper-case) name by the extension found anywhere in it: ".RVB" a batch
// file, any other ".RV" a rule set, ".MAX" or ".MX" a matrix, ".CSV" or ".TSV" a feature
// chart; None otherwise.
FileKind FileKindOf(std::string_view name);

// True when a file of exactly that name (cut to 50 characters) exists: "*" and "?" are not
// expanded, and a directory of that name does not count. Letter case does not matter.
bool FileExists(Interpreter& in, std::string_view name);

// True when the name reaches outside the current folder: a drive ("C:"), a leading "\" or
// "/" (the root), or a part of two dots or more ("..", "...").
bool LeavesCurrentFolder(std::string_view name);

// A line read from a batch file may write, append to or delete only files in the current
// folder or below it, and not through a symbolic link that leads out of it. For such a
// line and a name that leaves it, shows message 16 with the name (an attention message:
// the work on the line stops) and returns true.
bool RefusedFromBatch(Interpreter& in, std::string_view name);

// What a caller asks of PrepareFileName.
struct FileNameRequest {
  bool for_writing = false;
  // For writing: the only kind the caller can write. Another kind is refused with "Bad
  // Parameters" before any file is renamed, deleted or written. None accepts every kind
  // but a batch file.
  FileKind required = FileKind::None;
  // The name is one the program chose itself (the temporary rule set), not one typed by
  // the user, and so need not begin with a letter.
  bool own_name = false;
};

// Prepares CurrentFileName for reading or writing: upper case, the type check, then the
// existence dialogue (reading) or the overwrite dialogue and the backups (writing). On
// return LineOk tells whether the caller may go on; the result is the kind of the name
// settled on (None when refused). A name to be written is checked with RefusedFromBatch
// before and after the overwrite dialogue.
FileKind PrepareFileName(Interpreter& in, const FileNameRequest& request);
inline FileKind PrepareFileName(Interpreter& in, bool for_writing) {
  return PrepareFileName(in, FileNameRequest{for_writing});
}

// The steps of PrepareFileName, each working on CurrentFileName.
// Adds ".RVK" to a name without a dot; asks for another name while the type is unknown
// (message 24). Quitting the dialogue clears LineOk and ends batch reading.
FileKind CheckFileType(Interpreter& in);
// Asks for another name (message 22) until one exists or the dialogue is quit.
FileKind RequireExisting(Interpreter& in, FileKind kind);
// Asks before writing over an existing file (message 23) unless OverwriteConfirmed.
FileKind ConfirmOverwrite(Interpreter& in, FileKind kind);
// NAME.RV1..NAME.RVn (n = BackupGenerations) for a rule set, NAME.MX1 for a matrix: the
// oldest is deleted, the others move one generation up, and the file itself is copied to
// the first generation, so that it stays in place until the new version replaces it. A
// file error shows message 1 with the name, clears LineOk and returns false.
bool RotateBackups(Interpreter& in, FileKind kind);

// Reads a dialogue answer of at most 50 characters from the keyboard (also while a batch
// file is read) and ends its echoed line. End of input gives an empty answer.
std::string ReadFileNameAnswer(Interpreter& in);

// Writes the bytes as the file, replacing it only once everything was written. A failure
// (full disk, a directory of that name, a read-only file system) shows message 1 with the
// name, clears LineOk, keeps the old file and returns false.
bool WriteWholeFile(Interpreter& in, std::string_view name, std::string_view bytes);

// Ends batch reading (a file-name dialogue was quit).
void EndBatchReading(Interpreter& in);

}  // namespace ravek
