// The check of the fuzz targets: a broken expectation ends the run, so libFuzzer keeps the
// input that broke it.
#pragma once

#include <cstdlib>

namespace ravek::fuzzing {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace ravek::fuzzing
