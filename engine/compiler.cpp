// The rule compiler: brace marking, the split of a rule into its four parts, items and
// feature bundles into elements, the links of groups, the counts the matcher needs, and the
// checks whose messages refuse a statement (or only warn).
#include "engine/compiler.h"

#include <array>
#include <string_view>
#include <vector>

#include "engine/conditions.h"
#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/symbols.h"
#include "engine/unicode.h"
#include "engine/workbench.h"

namespace ravek {

// Returns the first place at or after from where the token stands, or npos if it is absent or
// empty. Identifiers have to be passed over because they can equal notation: a brace token at
// index 46 gets identifier 47, which is the code of "/".
size_t FindNotation(TextView text, TextView token, size_t from) {
  if (token.empty()) return TextView::npos;
  // The byte after a brace marker is its identifier: no token may start there. (Tokens hold
  // no marker bytes, so they cannot cover an identifier anywhere else.)
  bool identifier = false;
  // The scan starts at 0 even for a later from, since only the characters before a place tell
  // whether it is an identifier. An identifier that happens to equal a marker code does not count
  // as a marker.
  for (size_t i = 0; i < text.size(); ++i) {
    bool here_identifier = identifier;
    identifier = !here_identifier && (text[i] == kOpenBraceMarker || text[i] == kCloseBraceMarker);
    if (i < from || here_identifier || i + token.size() > text.size()) continue;
    if (text.compare(i, token.size(), token) == 0) return i;
  }
  return TextView::npos;
}

// Each two-character token becomes a marker and an identifier, so the line keeps its length and
// all other characters their places. The identifier is the token's place counted from 1, which
// lets IsLinkedBraceEdge recognise braces typed one under the other.
void MarkBraces(Text& line) {
  // The tokens are found in the line as typed and each is replaced once, so identifier
  // bytes never combine with their neighbours into new tokens. An opening token takes
  // precedence over a closing one that overlaps it.
  const Text typed = line;
  const size_t n = typed.size();
  std::vector<bool> used(n, false);
  auto mark = [&](size_t i, Char marker) {
    size_t p = i + 1;
    used[i] = used[i + 1] = true;
    line[i] = marker;
    // An identifier of 32 would be a blank, which TypedPlace does not count and blank handling
    // could remove. Taking 33 instead causes no clash: the token at index 31 also covers index 32,
    // where the owner of 33 would have to start.
    line[i + 1] = static_cast<Char>(p == 32 ? 33 : p);
  };
  for (size_t i = 0; i + 1 < n; ++i)
    if (typed[i] == '{' && typed[i + 1] == '|') mark(i++, kOpenBraceMarker);
  for (size_t i = 0; i + 1 < n; ++i)
    if (!used[i] && !used[i + 1] && typed[i] == '|' && typed[i + 1] == '}')
      mark(i++, kCloseBraceMarker);
}

namespace {

constexpr int kMaxElementsPerStatement = kElementBufferSize;  // the 120th element refuses

bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

Text NormalisedPart(TextView text) {
  Text s(text);
  NormaliseBlanks(s);
  return s;
}

// Greek variable letters of code page 437 stand for A to E (beta typed as itself too).
int VariableLetter(Char c) {
  // The result is 0 to 7, which fits the three bits a variable list keeps for the letter, or -1
  // for a character that is no variable.
  if (c >= 'A' && c <= 'H') return c - 'A';
  switch (c) {
    case 224:  // alpha
      return 0;
    case 225:     // beta (sharp s)
    case 0x03B2:  // Greek beta, as a Unicode keyboard types it
      return 1;
    case 226:  // Gamma
      return 2;
    case 235:  // delta
      return 3;
    case 238:  // epsilon
      return 4;
    default:
      return -1;
  }
}

// The state of compiling one statement. Run splits the line into part_text, the parts are then
// used up from the front, and the elements go to st.Elements. Messages do not end a method by
// themselves, so the steps test Ok() before they build on earlier results.
struct Compiler {
  Workbench& wb;
  CompileState& st;
  std::array<Text, 5> part_text;
  // The element being filled, counted from 1. Between items n - 1 elements are finished.
  int n = 1;
  // Element numbers of the parentheses still open, innermost last. An excess closing one only sets
  // the underflow flag, which BalanceCheck reports before the next part is compiled.
  std::array<int, kElementBufferSize + 2> paren_stack{};
  int paren_top = 0;
  bool paren_underflow = false;
  std::array<int, kElementBufferSize + 2> brace_stack{};
  int brace_top = 0;
  bool brace_underflow = false;
  uint8_t item_number = 0;
  bool first_brace_seen = false;
  int input_items = 0;
  int output_items = 0;
  int segment_count = 0;

  CompiledElement& E(int i) { return st.Elements[static_cast<size_t>(i)]; }
  bool Ok() const { return wb.State().RuleOk; }

  // An empty argument is sent as no argument at all. A message that must carry an empty one, as
  // for a bundle without its end, calls ReportWith directly.
  void Message(int number, TextView argument = {}) {
    if (argument.empty())
      Report(wb, number);
    else
      ReportWith(wb, number, argument);
  }

  // Index rules and environments allow conflation.
  bool ConflationAllowed(int part) const {
    return part == PartLeft || part == PartRight || (part == PartInput && st.DoubleArrow);
  }

  // Compiles the item at the front of the text into element n; false when only blanks
  // were left and nothing was compiled.
  bool CompileItem(int part, Text& text) {
    CompiledElement& e = E(n);
    e.b[0] = static_cast<uint8_t>(part);

    if (st.DoubleArrow && part == PartOutput) {
      // A plus sign leaves no element. A comma leaves one and is counted, because Run compares the
      // number of commas with the number of input items.
      if (!text.empty() && text[0] == '+') text.erase(0, 1);
      if (!text.empty() && text[0] == ',') {
        e.b[1] = ElemComma;
        ++st.CommaCount;
        text.erase(0, 1);
        return true;
      }
      size_t digits = 0;
      while (digits < text.size() && IsDigit(text[digits])) ++digits;
      if (digits > 0) {
        int value = 0;
        // Reading at most three digits keeps the value below 1000 however long the number is.
        // Indexes up to 12 pass; 13 is refused before any of its digits is removed from the text.
        for (size_t k = 0; k < digits && k < 3; ++k) value = value * 10 + (text[k] - '0');
        e.b[1] = ElemIndex;
        e.b[5] = static_cast<uint8_t>(value > 255 ? 255 : value);
        if (value > 12) {
          Message(41);
          return true;
        }
        size_t skip = digits;
        if (skip < text.size() && text[skip] == ' ') ++skip;
        // For "2->{" the index element is completed here and the brace stays in the text, so the
        // next round compiles the bundle directly behind it, where ApplyIndexRule expects it. An
        // arrow without a bundle leaves index 0, for which ApplyIndexRule copies nothing.
        if (text.compare(skip, 2, U"->") == 0) {
          skip += 2;
          if (skip < text.size() && text[skip] == ' ') ++skip;
          if (skip < text.size() && text[skip] == '{')
            e.b[1] = ElemIndexBundle;
          else
            e.b[5] = 0;
        }
        text.erase(0, skip);
        return true;
      }
    }

    if (!text.empty() && static_cast<Char>(text[0]) <= 46) {
      Char c = text[0];
      // An atom is its code and the character after it. Both are taken together, or the second
      // would be compiled as an item of its own.
      if (c == kAtomCode) {
        e.b[1] = ElemLiteral;
        e.SetText(TextView(text).substr(0, 2));
        text.erase(0, 2);
        return true;
      }
      bool brace = c == kOpenBraceMarker || c == kCloseBraceMarker;
      bool ellipsis = text.compare(0, 3, U"...") == 0;
      bool paren = c == '(' || c == ')';
      if (ConflationAllowed(part)) {
        if (brace) {
          e.b[1] = c == kOpenBraceMarker ? ElemOpenBrace : ElemCloseBrace;
          e.b[3] = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
          text.erase(0, 2);
          return true;
        }
        if (ellipsis) {
          e.b[1] = ElemEllipsis;
          text.erase(0, 3);
          // One digit from 1 to 9 may label an ellipsis: "...3" stores 3, while "...0" and "...12"
          // are refused. Without a digit there is no label.
          Char d0 = text.empty() ? '\0' : text[0];
          Char d1 = text.size() > 1 ? text[1] : '\0';
          if (d0 == '0' || (IsDigit(d0) && IsDigit(d1))) {
            Message(36);
            return true;
          }
          if (IsDigit(d0)) {
            e.b[5] = static_cast<uint8_t>(d0 - '0');
            text.erase(0, 1);
          }
          return true;
        }
        if (paren) {
          e.b[1] = c == '(' ? ElemOpenParen : ElemCloseParen;
          text.erase(0, 1);
          return true;
        }
      } else if (brace || ellipsis || paren) {
        Message(34);
        return true;
      }
      // Any other character of these codes is an ordinary item.
    }

    int p = FindPhonemeAtStart(wb, text);
    if (text.empty()) return false;
    if (p > 0) {
      const PhonemeEntry& ph = wb.inventory.Phonemes[p];
      e.b[1] = ElemPhoneme;
      e.SetText(ph.Name);
      e.b[6] = ph.Vector[0];
      e.b[7] = ph.Vector[1];
      e.b[8] = ph.Vector[2];
      text.erase(0, ph.Name.size());
    } else {
      // A reported character stays in the text, so CompilePart can work out where the trouble
      // lies.
      if (ReportLookAlike(wb, text)) return true;
      e.b[1] = ElemLiteral;
      e.SetText(TextView(text).substr(0, 1));
      text.erase(0, 1);
    }
    return true;
  }

  // Makes one element with the fixed signs and, if variables occur, a second one directly behind
  // it. n is left on the last of them, because CompilePartText links that element and then steps
  // on.
  void CompileFeatureBundle(int part, Text& text) {
    const SegmentInventory& inv = wb.inventory;
    if (inv.FeatureCount == 0) {
      Message(30);
      return;
    }
    CompiledElement a;
    a.b[0] = static_cast<uint8_t>(part);
    a.b[1] = ElemBundle;
    CompiledElement v;
    v.b[0] = static_cast<uint8_t>(part);
    v.b[1] = ElemVariables;
    int vars = 0;
    text.erase(0, 1);
    while (Ok()) {
      if (text.empty()) {
        // The bundle ends without its "}".
        ReportWith(wb, 40, U"");
        break;
      }
      if (text[0] == '}') break;
      if (text[0] == ' ') {
        text.erase(0, 1);
        continue;
      }
      auto c = static_cast<Char>(text[0]);
      int letter = VariableLetter(c);
      if (c != '+' && c != '-' && letter < 0) {
        // A sign typed as its look-alike (a minus sign for "-") is named as such.
        const char32_t typed = CodePointOfChar(c);
        const std::optional<char32_t> meant = LookAlike(typed);
        if (meant &&
            (*meant == '+' || *meant == '-' || VariableLetter(CharFromCodePoint(*meant)) >= 0))
          ReportWith(wb, kMessageLookAlikeSign, LookAlikeArgument(typed, *meant));
        else
          Message(40, TextView(text).substr(0, kMessageArgumentCapacity));
        break;
      }
      text.erase(0, 1);
      bool negative = false;
      // A minus directly before a variable letter is read as a negated variable before any feature
      // name is tried.
      if (c == '-' && !text.empty()) {
        int l2 = VariableLetter(static_cast<Char>(text[0]));
        if (l2 >= 0) {
          letter = l2;
          negative = true;
          text.erase(0, 1);
        }
      }
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      int j = 0;
      for (int k = 1; k <= inv.FeatureCount && k <= kMaxFeatures; ++k) {
        const Text& name = inv.Features[k].Name;
        if (name.empty() || text.compare(0, name.size(), name) != 0) continue;
        // A name that goes on with "_", a backtick or a small letter is a longer one. With
        // features "hi" and "high", the text "high" does not stop at "hi", because "g" follows.
        if (text.size() > name.size()) {
          auto next = static_cast<Char>(text[name.size()]);
          if (next >= 95 && next <= 122) continue;
        }
        j = k;
        break;
      }
      if (j == 0) {
        Message(39, TextView(text).substr(0, kMessageArgumentCapacity));
        break;
      }
      text.erase(0, inv.Features[j].Name.size());
      int b = FeatureByteNumber(j);
      uint8_t m = FeatureBitMask(j);
      // A plus sets the feature's bit in both value and mask, a minus in the mask alone. A feature
      // in neither state is left open by the bundle.
      if (letter < 0) {
        if (c == '+') a.b[1 + b] |= m;
        a.b[4 + b] |= m;
      } else {
        ++vars;
        if (vars > 9) {
          Message(37);
          break;
        }
        // The feature number takes the lower five bits and the letter the upper three: feature 5
        // with letter C, which is 2, gives 5 + 64 = 69. Feature numbers therefore have to stay
        // below 32.
        v.b[2 + vars] = static_cast<uint8_t>(j + 32 * letter);
        if (negative) {
          // The negation flags share one byte, from 0x80 for the first variable to 0x01 for the
          // eighth. A ninth variable is allowed but has no flag left.
          if (vars > 8) {
            Message(38);
            break;
          }
          v.b[2] |= static_cast<uint8_t>(0x80u >> (vars - 1));
        }
      }
    }
    if (!Ok()) return;
    text.erase(0, 1);
    // An output bundle stores its mask inverted, with ones at the features that have no fixed sign
    // in it: 0x05 becomes 0xFA. Only the bytes the inventory uses are turned.
    if (part == PartOutput)
      for (int k = 1; k <= inv.VectorBytes && k <= 3; ++k)
        a.b[4 + k] = static_cast<uint8_t>(~a.b[4 + k]);
    E(n) = a;
    if (vars > 0) {
      ++n;
      E(n) = v;
    }
  }

  // Run calls this before each part, so a group has to close in the part where it opened. The
  // output needs no check after it, since CompileItem refuses group signs there.
  void BalanceCheck() {
    if (paren_underflow)
      Message(52, U"( ))");
    else if (paren_top > 0)
      Message(51, U"(( )");
    if (brace_underflow)
      Message(52, U"{| |} |}");
    else if (brace_top > 0)
      Message(51, U"{| {| |}");
  }

  // Runs once per item, while n is still its last element. An opening sign receives the distance
  // to its partner: opened at element 3 and closed at 7, it stores 4. A closing brace takes over
  // the identifier of its partner.
  void Link(int part) {
    uint8_t type = E(n).Type();
    int matched = 0;
    switch (type) {
      case ElemOpenParen:
        paren_stack[static_cast<size_t>(paren_top++)] = n;
        break;
      case ElemCloseParen:
        if (paren_top > 0) {
          matched = paren_stack[static_cast<size_t>(--paren_top)];
          E(matched).b[4] = static_cast<uint8_t>(n - matched);
        } else {
          paren_underflow = true;
        }
        break;
      case ElemOpenBrace:
        brace_stack[static_cast<size_t>(brace_top++)] = n;
        E(n).b[2] = 0;
        if (!first_brace_seen) {
          ++segment_count;
          first_brace_seen = true;
        }
        break;
      case ElemCloseBrace:
        if (brace_top > 0) {
          matched = brace_stack[static_cast<size_t>(--brace_top)];
          E(matched).b[4] = static_cast<uint8_t>(n - matched);
          E(n).b[3] = E(matched).b[3];
        } else {
          brace_underflow = true;
        }
        break;
      default:
        break;
    }
    // Input items of an index rule are numbered outside all groups, so a group counts once, when
    // it closes. In "a ( b c ) d" the a is item 1, both parentheses carry 2 and d is item 3.
    if (st.DoubleArrow && part == PartInput && paren_top == 0 && brace_top == 0) {
      ++item_number;
      if (type == ElemCloseParen || type == ElemCloseBrace) {
        E(n).b[6] = item_number;
        if (matched > 0) E(matched).b[6] = item_number;
      } else if (type == ElemEllipsis) {
        E(n).b[6] = item_number;
      }
    }
  }

  // The place in the typed line of the first of the last `unread` characters of a part
  // (blanks not counted, as the working line has them normalised).
  int TypedPlace(int part, int unread) const {
    // Works backwards from the end of the part in the typed line. With the part ending at index 10
    // and three characters unread, no blanks between, it reaches index 7 and returns 8. The braces
    // are marked first so that the notation is found at the same places as in Run.
    Text typed = st.TypedText;
    MarkBraces(typed);
    size_t end = typed.size();
    if (st.Entry.Kind == KindRule) {
      size_t arrow = FindNotation(typed, st.DoubleArrow ? U"==>" : U"-->");
      size_t slash = arrow == Text::npos ? arrow : FindNotation(typed, U"/", arrow + 3);
      size_t bar = slash == Text::npos ? slash : FindNotation(typed, U"__", slash + 1);
      if (part == PartInput) end = arrow;
      if (part == PartOutput) end = slash;
      if (part == PartLeft) end = bar;
      end = std::min(end, typed.size());
    }
    size_t i = end;
    for (int count = 0; i > 0 && count < unread;)
      if (typed[--i] != ' ') ++count;
    return static_cast<int>(i) + 1;
  }

  // Items leave the text once they are compiled, so after a refusal the number of characters left
  // tells how far compilation came.
  void CompilePart(int part) {
    Text& text = part_text[static_cast<size_t>(part)];
    CompilePartText(part, text);
    if (!Ok()) {
      int unread = 0;
      for (Char c : text) unread += c != ' ';
      // The comma appended to an index rule's output was never typed.
      if (st.DoubleArrow && part == PartOutput && unread > 0) --unread;
      st.StopPlace = TypedPlace(part, unread);
    }
  }

  void CompilePartText(int part, Text& text) {
    while (Ok() && !text.empty()) {
      E(n) = CompiledElement{};
      if (text[0] == ' ') text.erase(0, 1);
      if (text.empty()) break;
      bool compiled = true;
      if (text[0] == '{' && st.DoubleArrow && part == PartOutput &&
          !(n > 1 && E(n - 1).Type() == ElemIndexBundle)) {
        // A bundle in an index rule's output changes an item only as "n->{...}".
        Message(93);
        break;
      }
      if (text[0] == '{')
        CompileFeatureBundle(part, text);
      else
        compiled = CompileItem(part, text);
      if (!Ok() || !compiled) break;
      // Counted once per round, so a bundle and its variable list are one item.
      if (part == PartInput) ++input_items;
      if (part == PartOutput) ++output_items;
      Link(part);
      if (n >= kMaxElementsPerStatement) {
        Message(13);
      } else {
        uint8_t type = E(n).Type();
        if (part < PartOutput && paren_top == 0 && brace_top == 0 &&
            (type == ElemLiteral || type == ElemPhoneme || type == ElemBundle))
          ++segment_count;
        // Marks the innermost open brace as holding something other than braces. Link has already
        // run, so a brace just opened or closed is accounted for on the stack.
        if (brace_top > 0 && type != ElemOpenBrace && type != ElemCloseBrace)
          E(brace_stack[static_cast<size_t>(brace_top - 1)]).b[2] = 1;
        ++n;
      }
      // The statement's elements must also fit behind those already in the rule store, so the room
      // is checked as they are made.
      if (n + wb.rules.NextElement >= kCompiledRuleCapacity) Message(5);
    }
  }

  const CompiledElement* Existing(int i) const {
    int count = n - 1;
    if (i < 1 || i > count) return nullptr;
    return &st.Elements[static_cast<size_t>(i)];
  }

  static bool Is(const CompiledElement* e, uint8_t t1, uint8_t t2) {
    return e != nullptr && (e->Type() == t1 || e->Type() == t2);
  }

  // Refuses an ellipsis or optional group at the outer edge of the description. If a linked brace
  // forms the edge, its inner neighbour is tested too. A first element from the right part is not
  // tested here; Run handles that case for insertions.
  void EdgeChecks() {
    int sd = st.Entry.SdLength;
    if (sd < 1) return;
    const CompiledElement* first = Existing(1);
    const CompiledElement* last = Existing(sd);
    bool bad = false;
    if (Is(first, ElemEllipsis, ElemOpenParen) &&
        (first->Part() == PartLeft || first->Part() == PartInput))
      bad = true;
    if (!bad && IsLinkedBraceEdge(wb, st, 1) && Is(Existing(2), ElemEllipsis, ElemOpenParen))
      bad = true;
    if (!bad && Is(last, ElemEllipsis, ElemCloseParen) &&
        (last->Part() == PartInput || last->Part() == PartRight))
      bad = true;
    if (!bad && IsLinkedBraceEdge(wb, st, sd) && Is(Existing(sd - 1), ElemEllipsis, ElemCloseParen))
      bad = true;
    if (bad) Message(47);
  }

  void Run(Text& line) {
    StatementEntry& entry = st.Entry;
    int kind = entry.Kind;
    if (st.DoubleArrow) {
      size_t p = FindNotation(line, U"==>");
      if (p != Text::npos) {
        // Both arrows are split by the same code below. The replacement has the same length, and
        // st.DoubleArrow still tells the rules apart.
        line[p] = '-';
        line[p + 1] = '-';
      }
    }
    if (kind == KindRule) {
      Text rest = line;
      bool slash = false;
      bool bar = false;
      size_t p = FindNotation(rest, U"-->");
      if (p != Text::npos) {
        part_text[PartInput] = NormalisedPart(TextView(rest).substr(0, p));
        rest.erase(0, p + 3);
        p = FindNotation(rest, U"/");
        if (p != Text::npos) {
          slash = true;
          part_text[PartOutput] = NormalisedPart(TextView(rest).substr(0, p));
          rest.erase(0, p + 1);
          p = FindNotation(rest, U"__");
          if (p != Text::npos) {
            bar = true;
            part_text[PartLeft] = NormalisedPart(TextView(rest).substr(0, p));
            rest.erase(0, p + 2);
          }
        }
      }
      NormaliseBlanks(rest);
      if (!slash)
        part_text[PartOutput] = rest;
      else if (!bar)
        part_text[PartLeft] = rest;
      else
        part_text[PartRight] = rest;
      // The added comma closes the last item, so an output typed as "2,1" counts two commas for
      // two input items.
      if (st.DoubleArrow) part_text[PartOutput] += U",";
      if (!slash) {
        if (FindNotation(rest, U"__") != Text::npos)
          Message(31);
        else if (part_text[PartInput].empty())
          Message(33);
      } else if (!bar) {
        if (!rest.empty())
          Message(32);
        else if (part_text[PartInput].empty())
          Message(33);
      }
    } else {
      if (kind == KindPositiveVariable || kind == KindNegativeVariable)
        ReadVariableIndex(wb, st, line);
      part_text[PartRight] = line;
    }
    if (!Ok()) return;

    entry.SegmentCount = 0;
    entry.SdLength = 0;
    entry.OutputLength = 0;
    // Elements are stored as description first and output after it. SdLength is taken on reaching
    // the output, and the application code finds the output at ElementStart + SdLength.
    for (int part = PartLeft; part <= PartOutput; ++part) {
      BalanceCheck();
      if (!Ok()) break;
      if (wb.rules.SymbolsDefined) EncodeSymbols(wb.inventory, part_text[part]);
      if (part == PartOutput) entry.SdLength = static_cast<uint8_t>(n - 1);
      CompilePart(part);
      if (!Ok()) break;
    }
    if (!Ok()) return;

    int count = n - 1;
    // The stored number is one less than the count, and stays 0 when nothing was counted.
    if (segment_count > 0) --segment_count;
    entry.SegmentCount = static_cast<uint8_t>(segment_count);
    entry.OutputLength = static_cast<uint8_t>(count - entry.SdLength);

    EdgeChecks();
    if (!Ok()) return;

    // A label consists of one to four literals or phonemes; bundles and group signs are refused.
    if (kind == KindCyclicLabel) {
      if (count > 4) {
        Message(43);
      } else if (count == 0) {
        Message(42);
      } else {
        for (int i = 1; i <= count; ++i) {
          uint8_t t = E(i).Type();
          if (t != ElemLiteral && t != ElemPhoneme) {
            Message(42);
            break;
          }
        }
      }
      return;
    }
    if (kind != KindRule) return;
    if (st.DoubleArrow) {
      if (item_number != st.CommaCount) {
        Text arg = U"SD: " + NumberText(item_number) + U" SC: " + NumberText(st.CommaCount);
        Message(61, TextView(arg).substr(0, kMessageArgumentCapacity));
      }
      return;
    }
    int sd = entry.SdLength;
    if (input_items == 0) {
      if (entry.OutputLength == 0) {
        Message(29);
        return;
      }
      const CompiledElement* last = Existing(sd);
      const CompiledElement* first = Existing(1);
      // The last description element lies in the left part only when the right part is empty, and
      // the first lies in the right part only when the left is empty. An ellipsis there would
      // leave the insertion without a fixed neighbour.
      if ((last && last->Type() == ElemEllipsis && last->Part() == PartLeft) ||
          (first && first->Type() == ElemEllipsis && first->Part() == PartRight)) {
        Message(33);
        return;
      }
      for (int i = sd + 1; i <= count; ++i) {
        if (E(i).Type() == ElemBundle) {
          Message(65, TextView(st.TypedText).substr(0, kMessageArgumentCapacity));
          break;
        }
      }
      return;
    }
    // The message carries the difference: one input item and three output items give 2.
    // ApplyArrowRule inserts such a surplus and deletes input left over. An empty output is a
    // plain deletion and gets no message.
    if (output_items > input_items)
      Message(62, NumberText(output_items - input_items));
    else if (output_items < input_items && output_items != 0)
      Message(63, NumberText(input_items - output_items));
  }
};

}  // namespace

// The line must have been through MarkBraces, or "{|" would be read as a feature bundle. The
// caller also sets the kind, DoubleArrow and TypedText, and CommaCount has to start at 0 because
// it is only counted up here. The line itself may be changed.
void CompileStatement(Workbench& wb, CompileState& state, Text& line) {
  Compiler c{wb, state, {}};
  c.Run(line);
}

// Finds the statement a new line would follow: the one before the insertion point in insert mode,
// otherwise the last stored. Continuations are passed over, and 0 means that there is none or that
// it is of a kind without elements.
int PreviousCompiledStatement(const Workbench& wb) {
  const RuleStore& rs = wb.rules;
  int s = wb.State().InsertMode ? wb.State().RangeFrom - 1 : rs.NextRuleNumber - 1;
  if (s >= rs.NextRuleNumber) s = rs.NextRuleNumber - 1;
  while (s > 0 && rs.Entry(s).Kind == KindContinuation) --s;
  if (s > 0 && IsCompiledKind(rs.Entry(s).Kind)) return s;
  return 0;
}

// Outside a continuation an edge brace qualifies by itself. In a continuation it must match the
// brace at the same edge of the preceding compiled statement in type and identifier, which means
// it was typed in the same column.
bool IsLinkedBraceEdge(const Workbench& wb, const CompileState& state, int i) {
  if (i < 1 || i > kElementBufferSize) return false;
  const CompiledElement& e = state.Elements[static_cast<size_t>(i)];
  bool edge = (i == 1 && e.Type() == ElemOpenBrace) || (i > 1 && e.Type() == ElemCloseBrace);
  if (!edge) return false;
  if (state.Entry.Kind != KindContinuation) return true;
  int s = PreviousCompiledStatement(wb);
  if (s == 0) return false;
  const StatementEntry& prev = wb.rules.Entry(s);
  if (prev.SdLength == 0) return false;
  // The two edges of the earlier description: with ElementStart 40 and SdLength 6 they are
  // elements 40 and 45.
  int index = i == 1 ? prev.ElementStart : prev.ElementStart + prev.SdLength - 1;
  if (index < 1 || index > kCompiledRuleCapacity) return false;
  const CompiledElement& other = wb.rules.CompiledRuleSpace[static_cast<size_t>(index)];
  return other.Type() == e.Type() && other.Identifier() == e.Identifier();
}

}  // namespace ravek
