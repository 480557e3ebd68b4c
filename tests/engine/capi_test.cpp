// The C interface as a browser page or another host uses it: a rule set entered as typed
// text with the line of each refused statement, and file bytes read back as UTF-8 lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/matrix_format.h"
#include "engine/ravek.h"
#include "engine/workbench.h"

namespace ravek::testing {
namespace {

struct LineMessage {
  int line = 0;
  int number = 0;
  std::string argument;
  bool operator==(const LineMessage&) const = default;
  friend void PrintTo(const LineMessage& m, std::ostream* os) {
    *os << "line " << m.line << ": " << m.number << " \"" << m.argument << "\"";
  }
};

void Collect(void* user, int line, int number, const char* argument) {
  static_cast<std::vector<LineMessage>*>(user)->push_back({line, number, argument});
}

void CountMessage(void* user, int, const char*) {
  ++*static_cast<int*>(user);
}

// A handle holding the small derivation matrix, passed in as file bytes.
class CapiTest : public ::testing::Test {
 protected:
  CapiTest() : wb(ravek_create()) {
    Workbench source;
    LoadDeriveMatrix(source.inventory);
    const std::string bytes =
        MatrixBytes(source.inventory, source.inventory.FeatureCount, source.inventory.PhonemeCount);
    EXPECT_EQ(ravek_load_matrix(wb, bytes.data(), bytes.size()), 1);
  }
  ~CapiTest() override { ravek_free(wb); }
  ravek_workbench* wb;
};

TEST_F(CapiTest, TypedRuleSetGoesOnPastRefusedLinesAndNamesThem) {
  int handler_messages = 0;
  ravek_set_message_handler(wb, CountMessage, &handler_messages);
  std::vector<LineMessage> messages;
  // Line ends of either kind; lines 2 and 4 are refused.
  const char* text = "a --> e\na b\r\n[] a remark\r\na b\ne --> i / __ p";
  EXPECT_EQ(ravek_enter_rules(wb, text, Collect, &messages), 3);
  EXPECT_EQ(messages, (std::vector<LineMessage>{{2, 29, ""}, {4, 29, ""}}));
  EXPECT_EQ(handler_messages, 0);
  EXPECT_STREQ(ravek_derive(wb, "ap", nullptr, nullptr), "ip");

  // Entering again replaces the store; the handler gets the messages of later calls again.
  EXPECT_EQ(ravek_enter_rules(wb, "u --> a\n", nullptr, nullptr), 1);
  EXPECT_STREQ(ravek_derive(wb, "ap", nullptr, nullptr), "ap");
  EXPECT_EQ(ravek_enter_statement(wb, "a b"), 0);
  EXPECT_EQ(handler_messages, 1);
}

TEST_F(CapiTest, EmptyOrMissingRuleTextEmptiesTheStore) {
  ASSERT_EQ(ravek_enter_statement(wb, "a --> e"), 1);
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(ravek_enter_rules(wb, text, nullptr, nullptr), 0);
    EXPECT_EQ(ravek_statement_count(wb), 0);
  }
}

TEST(CapiFileText, LinesOfFileBytesAsUtf8) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"<<#kyl\x84+lla#\r\n=?#kyl\x84+ll\x84#\r\n",
       "<<#kyl\xC3\xA4+lla#\n=?#kyl\xC3\xA4+ll\xC3\xA4#\n"},
      {"a\rb\nc", "a\nb\nc\n"},  // CR alone, LF alone, no line end at the end
      {"a\r\n\x1a"
       "b\r\n",
       "a\n"},  // the end-of-file byte ends the text
      {"", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ravek_file_text(r.bytes.data(), r.bytes.size(), nullptr, 0), r.text.size());
    std::vector<char> out(r.text.size() + 1, 'x');
    EXPECT_EQ(ravek_file_text(r.bytes.data(), r.bytes.size(), out.data(), out.size()),
              r.text.size());
    EXPECT_EQ(std::string(out.data()), r.text);
  }
}

TEST(CapiFileText, ABufferTooSmallIsLeftAlone) {
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(ravek_file_text("abcd", 4, out, sizeof out), 5u);
  EXPECT_EQ(std::string(out, 4), "xxxx");
}

}  // namespace
}  // namespace ravek::testing
