// Matrix files (".MAX"): loading one into the inventory, and the save dialogue of the matrix
// editor and the exit. The bytes themselves are engine/matrix_format's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/matrix_format.h"

namespace ravek {

struct Interpreter;

// Reads the file named by CurrentFileName (checked for reading by the caller) into the
// inventory. "Loading.." and "Loaded." are shown unless MatrixChanged (the quiet reload
// after editing). A file that cannot be read as a matrix shows "** Cannot Read File
// Format **" and leaves the inventory empty. Bytes after the last record are reported by a
// warning line after "Loaded." (an end-of-file mark alone is not).
void LoadMatrix(Interpreter& in);
// The largest matrix file read: a valid one has at most about 700 bytes, so a larger file is
// refused ("Cannot Read File Format") before it is read.
constexpr uint64_t kMatrixFileLimit = 64 * 1024;

// The save dialogue and the writing of the matrix: "_RVLTMP.MAX" is written without a
// dialogue; otherwise the present name is offered ("Save File as ", or "Save as " during the
// exit) and a new name asked for ("Enter Matrix File Name: ", or "Matrix File Name: ").
// Sets MatrixLoaded. editing: the counts include the matrix editor's spare column and row,
// which are not written. The editor redraws its screen after this returns. True when the
// file was written; a failed write sets MatrixSaveFailed, a written file clears it.
bool SaveMatrix(Interpreter& in, bool editing = false);

}  // namespace ravek
