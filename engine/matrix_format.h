// The matrix file format (".MAX"): the feature matrix as a plain run of bytes, read into the
// segment inventory and written from it.
//
// Classic layout: F + 1, P + 1; F feature records (length 1..4, name); P bytes of NameOrder;
// P bytes of VectorOrder; P phoneme records (length 1..3, name, three vector bytes). Names
// are code page 437 bytes; every byte value is data; a reader past the end reads 26.
//
// Extended layout, for a matrix with a name beyond code page 437: byte 255 (never a classic
// first byte, so a classic reader refuses the file), the signature "RVMX", version 1, and
// then the classic layout with each name record as length in characters, length in bytes
// and the name in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravek {

// The byte a reader past the end of the file reads, and a file's end-of-file mark.
constexpr char kMatrixFileEnd = 26;

struct SegmentInventory;
struct Workbench;

// Why a matrix could not be read.
enum class MatrixReadResult { Ok, BadCounts, BadFeature, BadOrder, BadPhoneme, BadVersion };

// The first byte and the signature of the extended layout, and its version.
constexpr char kExtendedMatrixMark = static_cast<char>(255);
constexpr std::string_view kExtendedMatrixSignature = "RVMX";
constexpr uint8_t kExtendedMatrixVersion = 1;

// Fills the matrix half of an empty inventory from the file's bytes: names, ByteNumber and
// BitMask from the positions, vectors and Signs (bits beyond the feature count are
// dropped), both orders as stored, VectorBytes, NameColumnWidth. On failure both counts are
// 0 again. Shows nothing; used by InstallMatrix and the fuzzer. *used (if given) is set to
// the number of bytes the records took.
MatrixReadResult ReadMatrixBytes(std::string_view bytes, SegmentInventory& inv,
                                 size_t* used = nullptr);

// The file's bytes for the matrix of the first feature_count features and phoneme_count
// phonemes of the inventory. Runs RebuildOrders on those counts first, so that every Vector
// and both orders are current. An empty name is written as one blank, so that the file can
// always be read back. The classic layout when every name is one of code page 437, the
// extended one otherwise.
std::string MatrixBytes(SegmentInventory& inv, int feature_count, int phoneme_count);

// Reads bytes into the inventory (cleared by the caller), sets MatrixLoaded and the letter
// index. Bytes that are not a matrix report "** Cannot Read File Format **" (10), leave the
// inventory empty and return false. *used as for ReadMatrixBytes.
bool InstallMatrix(Workbench& wb, std::string_view bytes, size_t* used = nullptr);
// Clears the inventory and installs the matrix of bytes.
bool LoadMatrixBytes(Workbench& wb, std::string_view bytes);

}  // namespace ravek
