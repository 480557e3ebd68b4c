// Painting the screen model onto a terminal, with readable stand-ins for the control
// strings: only differences are painted, scrolls become line feeds at the bottom row, and
// full-screen views use the alternate screen.
#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include <set>

namespace ravek {
namespace {

TerminalCaps FakeCaps() {
  TerminalCaps caps;
  caps.cursor_address = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  caps.clear_screen = "<clear>";
  caps.clear_to_end_of_line = "<el>";
  caps.scroll_forward = "<ind>";
  caps.bell = "<bel>";
  caps.cursor_invisible = "<civis>";
  caps.cursor_visible = "<cnorm>";
  caps.enter_alternate = "<smcup>";
  caps.exit_alternate = "<rmcup>";
  caps.keypad_on = "<smkx>";
  caps.keypad_off = "<rmkx>";
  caps.reset_attributes = "<0>";
  for (int a = 0; a < 256; ++a) caps.attribute[a] = "<a" + std::to_string(a) + ">";
  return caps;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

class RendererTest : public ::testing::Test {
 protected:
  explicit RendererTest(int lines = 25) : renderer(FakeCaps(), lines, 80) {}
  // Paints and returns what was written.
  std::string Paint() {
    renderer.Paint(screen);
    return Take();
  }
  std::string Take() {
    std::string s = renderer.Output();
    renderer.Output().clear();
    return s;
  }
  TextScreen screen;
  TerminalRenderer renderer;
};

TEST_F(RendererTest, OnlyCellsThatChangedArePaintedAgain) {
  std::string first = Paint();
  EXPECT_EQ(Count(first, " "), 80u * 25u);  // everything once
  EXPECT_EQ(Paint(), "");                   // nothing changed, the cursor stays
  screen.MoveCursor(3, 10);
  screen.SetAttribute(0x1E);
  screen.Write("hi");
  // Hidden cursor, position, colour, the two glyphs, the cursor after them, visible again.
  EXPECT_EQ(Paint(), "<civis><9,2><a30>hi<cnorm>");
  screen.MoveCursor(1, 1);
  EXPECT_EQ(Paint(), "<0,0>");
}

// A window shrunk below 80x25 says so instead of painting; grown again, the whole window is
// cleared (no stale text beyond column 80) and the screen painted anew.
TEST_F(RendererTest, AWindowTooSmallSaysSoAndIsClearedWhenItGrows) {
  screen.Write("kept text");
  Paint();
  renderer.SetSize(20, 60);
  std::string small = Take() + Paint();
  EXPECT_EQ(small.rfind("<0><clear>", 0), 0u) << small;
  EXPECT_NE(small.find("Window too small"), std::string::npos) << small;
  EXPECT_NE(small.find("60x20"), std::string::npos) << small;
  EXPECT_EQ(small.find("kept text"), std::string::npos) << small;
  screen.Write(" more");
  EXPECT_EQ(Paint(), "");  // nothing is painted while it is too small
  renderer.SetSize(30, 100);
  std::string grown = Take() + Paint();
  EXPECT_EQ(grown.rfind("<0><clear>", 0), 0u) << grown;
  EXPECT_NE(grown.find("kept text more"), std::string::npos) << grown;
  EXPECT_EQ(Count(grown, " "), 80u * 25u - 14u + 2u) << grown;  // every cell again
}

TEST_F(RendererTest, GlyphsOfTheCodePageGoOutAsUtf8) {
  Paint();
  screen.Write("\xC9\xCD\xBB\xE0\x01");
  screen.PutCellAt(10, 1, 0, 0x07);
  std::string out = Paint();
  EXPECT_NE(out.find("╔═╗α☺"), std::string::npos) << out;
  EXPECT_NE(out.find("<0,9><a7> "), std::string::npos) << "byte 0 shows as a blank";
}

TEST_F(RendererTest, CharactersBeyondTheCodePageAndTheirMarksTakeOneColumn) {
  Paint();
  screen.MoveCursor(1, 2);
  screen.WriteUtf8("t\xCA\x83\xCA\xB0\xC9\x9B\xCC\x83x");  // tʃʰɛ̃x
  EXPECT_EQ(screen.CursorColumn(), 6);                     // five columns, the tilde none
  std::string out = Paint();
  EXPECT_NE(out.find("t\xCA\x83\xCA\xB0\xC9\x9B\xCC\x83x"), std::string::npos) << out;
  // After a wide character the terminal's cursor is two columns on: the next cell is placed.
  screen.MoveCursor(1, 3);
  screen.WriteUtf8("\xE4\xB8\x80y");
  out = Paint();
  EXPECT_NE(out.find("\xE4\xB8\x80<2,1>y"), std::string::npos) << out;
}

TEST_F(RendererTest, AScrollIsALineFeedAtTheBottomRowAndOnlyTheNewRowIsPainted) {
  for (int r = 1; r <= 25; ++r) {
    screen.MoveCursor(1, r);
    screen.Write("row " + std::to_string(r));
  }
  Paint();
  screen.LineEnd();  // at row 25: the model scrolls by one
  renderer.Scroll(screen.TakePendingScrolls());
  screen.Write("new");
  std::string out = Paint();
  EXPECT_EQ(out.rfind("<24,0><0><ind>", 0), 0u) << out;
  EXPECT_EQ(Count(out, "<ind>"), 1u);
  EXPECT_EQ(out.find("row"), std::string::npos) << "rows that moved up are not painted again";
  EXPECT_NE(out.find("new"), std::string::npos);
  EXPECT_EQ(Count(out, " "), 77u);  // the rest of the new bottom row
}

class TallRendererTest : public RendererTest {
 protected:
  TallRendererTest() : RendererTest(40) {}
};

TEST_F(TallRendererTest, TheScreenIsTheBottomOfATallerTerminal) {
  renderer.Start();
  std::string start = Take();
  EXPECT_EQ(start.rfind("<39,0><0>", 0), 0u);
  EXPECT_EQ(Count(start, "<ind>"), 25u);
  screen.Write("top");
  std::string out = Paint();
  EXPECT_NE(out.find("<15,0><a15>top"), std::string::npos) << out;
  screen.MoveCursor(1, 25);
  screen.LineEnd();
  renderer.Scroll(screen.TakePendingScrolls());
  EXPECT_EQ(Take(), "<39,0><0><ind>");
}

TEST_F(RendererTest, ClearingPushesTheRowsShownIntoTheScrollback) {
  screen.SetAttribute(0x07);  // the colours of the blank screen
  screen.Write("one");
  screen.LineEnd();
  screen.Write("two");
  screen.LineEnd();
  screen.Write("three");
  Paint();
  screen.ClearScreen();
  renderer.Cleared();
  std::string out = Take();
  EXPECT_EQ(Count(out, "<ind>"), 3u) << out;
  // The model is blank and so are the rows the terminal shows: nothing else to paint, but
  // the three rows that came up from below were never painted and are.
  EXPECT_EQ(Count(Paint(), " "), 3u * 80u);
}

TEST_F(RendererTest, AFullScreenViewUsesTheAlternateScreenAndGivesTheMainOneBack) {
  screen.Write("main screen text");
  Paint();
  SavedScreen saved = screen.Save();
  renderer.EnterFullScreen();
  EXPECT_EQ(Take(), "<0><smcup><clear>");
  EXPECT_TRUE(renderer.OnAlternateScreen());
  screen.ClearScreen();
  screen.Write("editor");
  std::string view = Paint();
  EXPECT_NE(view.find("editor"), std::string::npos);
  EXPECT_EQ(Count(view, " "), 80u * 25u - 6u);  // the alternate screen is painted whole
  screen.LineEnd();
  renderer.Scroll(1);  // scrolls inside the view are only painted over
  EXPECT_EQ(Take(), "");

  screen.Restore(saved);
  renderer.LeaveFullScreen();
  EXPECT_EQ(Take(), "<0><rmcup>");
  EXPECT_FALSE(renderer.OnAlternateScreen());
  std::string back = Paint();
  EXPECT_EQ(back.find("main"), std::string::npos) << "the main screen still shows it";
  EXPECT_EQ(back, "<0,16>");
}

TEST_F(RendererTest, FinishLeavesTheCursorOnAFreshRowBelowTheOutput) {
  screen.MoveCursor(1, 24);
  screen.Write("last words");
  screen.LineEnd();
  Paint();
  renderer.Finish(screen);
  // The cursor row (25) is blank: the shell's prompt comes there.
  EXPECT_EQ(Take(), "<0><el><cnorm><rmkx>");  // the cursor is there already

  screen.Write("Rvl: ");
  Paint();
  renderer.Finish(screen);
  EXPECT_EQ(Take(), "<0><24,0>\r\n<el><cnorm><rmkx>");
}

TEST_F(RendererTest, FinishInsideAFullScreenViewLeavesTheAlternateScreen) {
  Paint();
  screen.Save();
  renderer.EnterFullScreen();
  Paint();
  Take();
  renderer.Finish(screen);
  std::string out = Take();
  EXPECT_NE(out.find("<rmcup>"), std::string::npos);
  EXPECT_EQ(renderer.EmergencyRestore(true), "<0><rmcup><0><cnorm><rmkx>\r\n<el>");
  EXPECT_EQ(renderer.EmergencyRestore(false), "<0><cnorm><rmkx>\r\n<el>");
}

TEST_F(RendererTest, APendingBellRingsOnce) {
  screen.Write("\x07");
  EXPECT_EQ(Count(Paint(), "<bel>"), 1u);
  EXPECT_EQ(Count(Paint(), "<bel>"), 0u);
}

AttributeParts FakeParts(int colours) {
  AttributeParts p;
  p.reset = "0";
  p.bold = "B";
  p.blink = "K";
  p.reverse = "R";
  p.underline = "U";
  p.colours = colours;
  p.foreground = [](int n) { return "f" + std::to_string(n); };
  p.background = [](int n) { return "b" + std::to_string(n); };
  return p;
}

TEST(AttributeStrings, ColoursMapThePcPaletteOntoAnsi) {
  auto sixteen = MakeAttributeStrings(FakeParts(256), false);
  EXPECT_EQ(sixteen[0x1E], "0f11b4");   // yellow on blue
  EXPECT_EQ(sixteen[0x70], "0f0b7");    // black on light grey
  EXPECT_EQ(sixteen[0x09], "0f12b0");   // light blue on black
  EXPECT_EQ(sixteen[0x64], "0f1b3");    // red on brown
  EXPECT_EQ(sixteen[0x8F], "0Kf15b0");  // blinking white
  auto eight = MakeAttributeStrings(FakeParts(8), false);
  EXPECT_EQ(eight[0x1E], "0Bf3b4");  // bright colours as bold
  EXPECT_EQ(eight[0x07], "0f7b0");
}

TEST(AttributeStrings, MonochromeKeepsTheSixCategoriesApart) {
  auto mono = MakeAttributeStrings(FakeParts(0), true);
  // Prompt, Normal, Italic, Deemphasized and Hidden in their default colours (AppliedRule
  // has the Deemphasized colours by default).
  EXPECT_EQ(mono[0x70], "0R");
  EXPECT_EQ(mono[0x0F], "0B");
  EXPECT_EQ(mono[0x09], "0BU");
  EXPECT_EQ(mono[0x07], "0");
  EXPECT_EQ(mono[0x6E], "0RB");
  std::set<std::string> distinct = {mono[0x70], mono[0x0F], mono[0x09], mono[0x07], mono[0x6E]};
  EXPECT_EQ(distinct.size(), 5u);
}

}  // namespace
}  // namespace ravek
