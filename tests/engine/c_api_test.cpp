// The C interface: handles, UTF-8 at the edge, the message handler, the callback per
// applied rule, residue checking, and copies that are independent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/matrix_format.h"
#include "engine/ravek.h"
#include "engine/segment_inventory.h"

namespace ravek::testing {
namespace {

struct Seen {
  std::vector<std::pair<int, std::string>> messages;
  std::vector<std::string> rules;
  std::vector<std::string> mismatches;
};

void OnMessage(void* user, int number, const char* argument) {
  static_cast<Seen*>(user)->messages.push_back({number, argument});
}
void OnRule(void* user, int number, const char* text, const char* form) {
  static_cast<Seen*>(user)->rules.push_back(std::to_string(number) + " " + text + " " + form);
}
void OnMismatch(void* user, size_t index, const char* base, const char* expected,
                const char* derived) {
  static_cast<Seen*>(user)->mismatches.push_back(std::to_string(index) + " " + base + " " +
                                                 expected + " " + derived);
}

// The derivation matrix with one more vowel that code page 437 holds outside ASCII.
std::string MatrixFileBytes() {
  SegmentInventory inv;
  SetUpMatrix(inv, {"voc", "hi", "bk"},
              {{"a", "+-+"}, {"\x84", "+--"}, {"i", "++-"}, {"p", "---"}});
  return MatrixBytes(inv, inv.FeatureCount, inv.PhonemeCount);
}

class CApiTest : public ::testing::Test {
 protected:
  CApiTest() : wb(ravek_create()) {
    ravek_set_message_handler(wb, OnMessage, &seen);
    const std::string matrix = MatrixFileBytes();
    EXPECT_EQ(ravek_load_matrix(wb, matrix.data(), matrix.size()), 1);
  }
  ~CApiTest() override { ravek_free(wb); }

  ravek_workbench* wb;
  Seen seen;
};

TEST_F(CApiTest, RulesFromBytesAndDerivationsInUtf8) {
  // The rule-set bytes are code page 437, as the file stores them; forms and texts are UTF-8.
  const std::string rules = "a --> \x84 / __ p\r\n[] remark\r\n\x84 --> i / p __\r\n";
  EXPECT_EQ(ravek_load_rules(wb, rules.data(), rules.size()), 3);
  EXPECT_EQ(ravek_statement_count(wb), 3);
  EXPECT_STREQ(ravek_derive(wb, "pap", OnRule, &seen), "pip");
  EXPECT_EQ(seen.rules, (std::vector<std::string>{"1 a --> \xc3\xa4 / __ p p\xc3\xa4p",
                                                  "3 \xc3\xa4 --> i / p __ pip"}));
  seen.rules.clear();
  EXPECT_STREQ(ravek_derive(wb, "\xc3\xa4p", OnRule, &seen), "\xc3\xa4p");
  EXPECT_TRUE(seen.rules.empty());
  EXPECT_STREQ(ravek_derive(wb, "ap", nullptr, nullptr), "\xc3\xa4p");
  EXPECT_TRUE(seen.messages.empty());
}

TEST_F(CApiTest, StatementsAndTheirMessages) {
  EXPECT_EQ(ravek_enter_statement(wb, "a b"), 0);
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].first, 29);
  EXPECT_STREQ(ravek_message_text(29), "Not Identifiable as Rule!");
  EXPECT_STREQ(ravek_message_text(-1), "");
  // The status of a refused statement does not stop the next call.
  EXPECT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  const std::string bad = "\x01";
  EXPECT_EQ(ravek_load_matrix(wb, bad.data(), bad.size()), 0);
  EXPECT_EQ(seen.messages.back().first, 10);
}

TEST_F(CApiTest, CheckReportsTheMismatchesInOrder) {
  ASSERT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  const char* bases[] = {"pa", "pa", "\xc3\xa4", "ap"};
  const char* expected[] = {"pi", "pa", "\xc3\xa4", "ip"};
  for (int threads : {1, 2}) {
    seen.mismatches.clear();
    EXPECT_EQ(ravek_check(wb, bases, expected, 4, threads, OnMismatch, &seen), 1u);
    EXPECT_EQ(seen.mismatches, (std::vector<std::string>{"1 pa pa pi"}));
  }
  EXPECT_EQ(ravek_check(wb, nullptr, nullptr, 0, 2, OnMismatch, &seen), 0u);
}

TEST_F(CApiTest, CopiesAreIndependent) {
  ASSERT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  ravek_workbench* copy = ravek_copy(wb);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(ravek_enter_statement(copy, "i --> p"), 1);
  EXPECT_STREQ(ravek_derive(copy, "a", nullptr, nullptr), "p");
  EXPECT_STREQ(ravek_derive(wb, "a", nullptr, nullptr), "i");
  EXPECT_EQ(ravek_statement_count(wb), 1);
  // The copy reports to the same handler.
  seen.messages.clear();
  EXPECT_EQ(ravek_enter_statement(copy, "a b"), 0);
  EXPECT_EQ(seen.messages.size(), 1u);
  ravek_free(copy);
}

}  // namespace
}  // namespace ravek::testing
