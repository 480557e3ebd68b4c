// Matrix files (".MAX"): the feature matrix as a plain run of bytes, read into the segment
// inventory and written from it, and the save dialogue of the matrix editor and the exit.
//
// Layout: F + 1, P + 1; F feature records (length 1..4, name); P bytes of NameOrder; P bytes
// of VectorOrder; P phoneme records (length 1..3, name, three vector bytes). Every byte
// value is data; a reader past the end of the file reads 26.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravek {

struct Interpreter;
struct SegmentInventory;

// Why a matrix could not be read.
enum class MatrixReadResult { Ok, BadCounts, BadFeature, BadOrder, BadPhoneme };

// Fills the matrix half of an empty inventory from the file's bytes: names, ByteNumber and
// BitMask from the positions, vectors and Signs (bits beyond the feature count are
// dropped), both orders as stored, VectorBytes, NameColumnWidth. On failure both counts are
// 0 again. Shows nothing; used by LoadMatrix and the fuzzer. *used (if given) is set to the
// number of bytes the records took.
MatrixReadResult ReadMatrixBytes(std::string_view bytes, SegmentInventory& inv,
                                 size_t* used = nullptr);

// The file's bytes for the matrix of the first feature_count features and phoneme_count
// phonemes of the inventory. Runs RebuildOrders on those counts first, so that every Vector
// and both orders are current. An empty name is written as one blank, so that the file can
// always be read back.
std::string MatrixBytes(SegmentInventory& inv, int feature_count, int phoneme_count);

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
