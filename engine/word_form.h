// The form under derivation: its segments (a working copy and the copy saved before the last
// rule application), the constituent table that the cyclic machinery works on, the domain
// rules may match in, and the reading of a typed base form into segments.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/segment_inventory.h"
#include "engine/text.h"

namespace ravek {

struct Workbench;

constexpr int kFormCapacity = 120;      // positions 1..120
constexpr int kBaseFormSegments = 119;  // a typed base form gives at most this many
constexpr int kConstituentTable = 12;   // entries cleared; 1..11 used
constexpr int kMaxConstituents = 11;

// What part of the rule under test a segment matched.
enum SegmentMark : uint8_t {
  MarkNone = 0,
  MarkLeft = 1,
  MarkFocus = 2,
  MarkRight = 3,
  MarkSkipped = 5,  // a plain segment passed over while matching
  MarkCovered = 6,  // a later segment of an input stretch (ellipsis or group item)
};

// Kind of a segment: the same numbers as the literal element types of compiled rules.
enum SegmentKind : uint8_t { KindPlain = 3, KindPhoneme = 4 };

struct Segment {
  uint8_t Mark = 0;
  uint8_t Kind = 0;
  FeatureVector Features{};
  uint8_t Id = 0;
  // Up to three characters, packed as a literal element holds them, so that the matchers
  // compare a segment's text with an element's in one step.
  PackedText Chars;

  ravek::Text TextOf() const { return Chars.ToText(); }
  int TextLength() const { return Chars.Size(); }
  void SetText(TextView t) { Chars = PackedText::Of(t); }
  // True when the text is exactly the one character c.
  bool Is(Char c) const { return Chars.bits == c; }
};

struct Constituent {
  uint8_t Open = 0;   // position of its "[" (1 for the implicit outermost constituent)
  uint8_t Close = 0;  // position of its "]" (0 while unmatched)
};

using SegmentArray = std::array<Segment, kFormCapacity + 2>;  // 0 and 121 stay zero
using ConstituentArray = std::array<Constituent, kConstituentTable + 1>;

struct WordForm {
  // Position 0 is a segment of Id 0 that is never written: a focus that starts at
  // position 1 refers to it.
  SegmentArray Segments{};
  uint8_t Count = 0;
  SegmentArray Saved{};
  uint8_t SavedCount = 0;
  uint8_t NextId = 1;
  ConstituentArray Constituents{};
  uint8_t ConstituentCount = 0;
  ConstituentArray SavedConstituents{};
  uint8_t CurrentConstituent = 0;
  uint8_t DomainStart = 1;
  uint8_t DomainEnd = 0;

  // The segment at p; positions outside 1..Count read as a zero segment.
  const Segment& At(int p) const {
    static constexpr Segment kNone{};
    return (p >= 1 && p <= Count) ? Segments[p] : kNone;
  }
  // Copies positions 0..Count to Saved (the rest is never read).
  void SaveSegments();
  void RestoreSegments();
};

// The Id for a new segment; the counter wraps from 255 to 0.
uint8_t NextSegmentId(WordForm& form);

// What the reading of base forms keeps of one matrix: for each code page character whose
// segment does not depend on the characters after it, that segment (without its Id). A
// character qualifies when the longest phoneme name it starts is the character alone, or
// when it is ASCII, starts no name and reads as a plain segment without any message.
// Blanks, the atom code and the illegal characters never qualify. Other characters are
// looked up with the characters after them. The entries hold while the inventory's
// MatrixVersion is the one they were made for.
class LetterSegments {
 public:
  // Makes the entries anew when inv is not the inventory, or not the version, they were
  // made for.
  void Update(const SegmentInventory& inv) {
    if (&inv != inventory_ || inv.MatrixVersion != version_) Build(inv);
  }
  // Makes Update build the entries again (after the inventory was overwritten by a copy).
  void Forget() { inventory_ = nullptr; }
  // The segment every text starting with c begins with, or null when the rest of the text
  // or the messages decide.
  const Segment* For(Char c) const {
    return c < segments_.size() && segments_[c].Kind != 0 ? &segments_[c] : nullptr;
  }
  // For a text that has no blank as far as a name reaches: the segment it begins with
  // (without its Id) and the characters that takes (length). False for an empty text, a
  // blank, the atom code, and a segment that would show a message or stop the reading.
  bool Lookup(TextView text, Segment& seg, size_t& length) const;

 private:
  void Build(const SegmentInventory& inv);

  const SegmentInventory* inventory_ = nullptr;
  uint64_t version_ = 0;
  std::array<Segment, 256> segments_{};  // Kind 0: not decided by the character alone
  // No name is longer than a name's capacity (so the lookup reads no further than that).
  bool short_names_ = false;
  // By phoneme number: its segment.
  std::array<Segment, kMaxPhonemes + 1> phonemes_{};
};

// Reads the typed base form (the text after "<<") into the working form, saves it, and in
// cyclic mode builds the constituent table. Reports through numbered messages.
void ReadBaseForm(Workbench& wb, WordForm& form, TextView typed);
// The same, the typed form copied into text, whose storage is used again. With letters
// (up to date for wb's inventory) the segments are read from the typed line through it as
// far as that is the same as the general reading; the segments are the same either way.
void ReadBaseForm(Workbench& wb, WordForm& form, TextView typed, Text& text,
                  const LetterSegments* letters = nullptr);

// Rebuilds the constituent table, ConstituentCount and CurrentConstituent from the
// brackets "[" and "]" of the working form.
void BuildConstituents(Workbench& wb, WordForm& form);

}  // namespace ravek
