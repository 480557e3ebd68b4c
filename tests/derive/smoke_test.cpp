/*
 * Derives one form through two ordered rules: pabpa becomes pebpa by the first and bebba by the
 * second.
 */
#include "derive_fixture.h"

namespace ravek::testing {
namespace {

TEST_F(DeriveTest, Smoke) {
  Rules({"a --> e / __ b", "{-voc} --> {+voi} / __ {+voc}"});
  Derived d = Derive("pabpa");
  EXPECT_EQ(d.surface, "bebba");
  EXPECT_EQ(d.applied, (std::vector<int>{1, 2}));
  std::cerr << s.ScreenText();
}

}  // namespace
}  // namespace ravek::testing
