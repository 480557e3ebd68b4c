// Residue checking as data: pairs of a base form and its expected surface form in, the
// pairs whose derived form differs out. The pairs can be shared out over several copies of
// the workbench on threads of their own; the result is merged back in the order of the
// pairs, so it does not depend on the number of threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ravek {

struct Workbench;

struct ResiduePair {
  std::string base;      // as after "<<"
  std::string expected;  // as after "=?"
};

struct ResidueMismatch {
  size_t index = 0;  // of the pair in the list
  std::string base;
  std::string expected;
  std::string derived;  // the derived form as "=?" would show it, without the "=?"
};

// Derives every base form quietly (display off, messages held back as in residue checking)
// on copies of wb, and returns the mismatches in the order of pairs. wb itself is not
// changed. threads < 1 counts as 1.
std::vector<ResidueMismatch> CheckResidue(const Workbench& wb,
                                          const std::vector<ResiduePair>& pairs, int threads = 1);

}  // namespace ravek
