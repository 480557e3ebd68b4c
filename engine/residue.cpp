// Residue checking as data: each worker derives a contiguous run of the pairs on its own
// copy of the workbench; the runs are joined in order.
#include "engine/residue.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/derive.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

constexpr std::string_view kResiduePrefix = "=?";

void CheckRun(Workbench& wb, const std::vector<ResiduePair>& pairs, size_t first, size_t end,
              std::vector<std::optional<ResidueMismatch>>& out) {
  EngineState& st = wb.State();
  st.ResidueMode = true;
  for (size_t k = first; k < end; ++k) {
    const ResiduePair& pair = pairs[k];
    st.LineOk = st.RuleOk = true;
    const std::string derived = DeriveQuietly(wb, pair.base);
    if (derived.size() >= kResiduePrefix.size() &&
        std::string_view(derived).substr(kResiduePrefix.size()) == pair.expected)
      continue;
    out[k] = ResidueMismatch{k, pair.base, pair.expected,
                             derived.substr(std::min(derived.size(), kResiduePrefix.size()))};
  }
}

}  // namespace

std::vector<ResidueMismatch> CheckResidue(const Workbench& wb,
                                          const std::vector<ResiduePair>& pairs, int threads) {
  const size_t n = pairs.size();
  const size_t workers =
      std::max<size_t>(1, std::min(static_cast<size_t>(std::max(threads, 1)), n));
  std::vector<std::optional<ResidueMismatch>> found(n);
  std::vector<Workbench> copies(workers, wb);
  const size_t run = (n + workers - 1) / workers;
  if (workers == 1) {
    CheckRun(copies[0], pairs, 0, n, found);
  } else {
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w) {
      const size_t first = std::min(n, w * run);
      const size_t end = std::min(n, first + run);
      pool.emplace_back([&copies, &pairs, &found, w, first, end] {
        CheckRun(copies[w], pairs, first, end, found);
      });
    }
    for (std::thread& t : pool) t.join();
  }
  std::vector<ResidueMismatch> mismatches;
  for (std::optional<ResidueMismatch>& m : found)
    if (m) mismatches.push_back(std::move(*m));
  return mismatches;
}

}  // namespace ravek
