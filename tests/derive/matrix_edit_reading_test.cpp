// A base form read after the matrix editor renamed a phoneme in place, by the derivation kept
// from before the edit: it reads with the edited matrix, as a new derivation does.
#include <gtest/gtest.h>

#include <string>

#include "engine/derive.h"
#include "engine/statements.h"
#include "shell/matrix_editor.h"
#include "support/cp437_text.h"
#include "tests/matrix/matrix_editor_fixture.h"

namespace ravek::testing {
namespace {

std::string Surface(Workbench& wb, const std::string& form) {
  wb.State().LineOk = wb.State().RuleOk = true;
  Derive(wb, T(form), nullptr);
  return S(TextView(wb.derive.DerivedText).substr(2));
}

TEST(MatrixEditReading, KeptDerivationReadsTheRenamedPhoneme) {
  EditorSession s;
  s.Matrix({"voc", "cons", "nas"}, {{"a", "+--"}, {"t", "-+-"}, {"n", "-++"}});
  s.in.state.LineOk = s.in.state.RuleOk = true;
  Text rule = T("{+voc} --> {+cons}");
  ASSERT_TRUE(EnterStatement(s.in, rule));
  // a (+voc) becomes the phoneme of +voc +cons -nas, of which there is none.
  const std::string before = Surface(s.in, "tshtan");
  // The first phoneme, a, renamed tsh.
  s.keys.Push({kUp, Ch('t'), Ch('s'), Ch('h'), kEnter, kF9});
  s.Run();
  ASSERT_EQ(S(s.in.inventory.Phonemes[1].Name), "tsh");
  const std::string after = Surface(s.in, "tshtan");
  EXPECT_NE(after, before);
  // Read as a new derivation reads it, through the general lookup alone.
  Workbench fresh(s.in);
  fresh.derive.DirectReading = false;
  EXPECT_EQ(Surface(fresh, "tshtan"), after);
}

}  // namespace
}  // namespace ravek::testing
