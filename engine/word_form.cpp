// Reading a typed base form into segments (longest phoneme name first, atoms as one plain
// segment) and building the table of bracketed constituents.
#include "engine/word_form.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/symbols.h"
#include "engine/workbench.h"

namespace ravek {

void WordForm::SaveSegments() {
  std::memcpy(&Saved[0], &Segments[0], sizeof(Segment) * (Count + 1u));
  SavedCount = Count;
}

void WordForm::RestoreSegments() {
  std::memcpy(&Segments[0], &Saved[0], sizeof(Segment) * (SavedCount + 1u));
  Count = SavedCount;
}

uint8_t NextSegmentId(WordForm& form) {
  return form.NextId++;
}

void ReadBaseForm(Workbench& wb, WordForm& form, TextView typed) {
  Text text;
  ReadBaseForm(wb, form, typed, text);
}

namespace {

// A blank, the atom code or an illegal character: the general reading deals with them.
bool NeverSettled(Char c) {
  return c == ' ' || c == kAtomCode || c == '(' || c == ')' || c == '{' || c == '}';
}

}  // namespace

void LetterSegments::Build(const SegmentInventory& inv) {
  inventory_ = &inv;
  version_ = inv.MatrixVersion;
  segments_.fill(Segment{});
  short_names_ = false;
  // Without a matrix every segment shows a message or needs the general reading.
  if (inv.FeatureCount == 0) return;
  bool short_names = true;
  for (int p = 1; p <= kMaxPhonemes; ++p) {
    const PhonemeEntry& ph = inv.Phonemes[p];
    Segment& seg = phonemes_[p];
    seg = Segment{};
    seg.Kind = KindPhoneme;
    seg.SetText(ph.Name);
    seg.Features = ph.Vector;
    short_names = short_names && ph.Name.size() <= static_cast<size_t>(kPhonemeNameCapacity);
  }
  short_names_ = short_names;
  for (Char c = 0; c < segments_.size(); ++c) {
    if (NeverSettled(c)) continue;
    // The lookup at the front of a text goes down the names with this first letter, longest
    // first: it is decided by c alone when the first of them is c itself, or when there is
    // none.
    int phoneme = 0;
    bool decided = true;
    if (const int k = inv.CodePageLetter[c]; k != 0) {
      for (int t = inv.LetterTop[k]; t >= 1; --t) {
        const int p = inv.NameOrder[t];
        const Text& name = inv.Phonemes[p].Name;
        if (name.empty()) continue;
        if (name[0] != c) break;
        if (name.size() == 1)
          phoneme = p;
        else
          decided = false;
        break;
      }
    }
    if (!decided) continue;
    if (phoneme > 0) {
      segments_[c] = phonemes_[phoneme];
    } else if (c < 0x80 && !MayLookAlike(c)) {
      // Only ASCII is settled as plain here: a look-alike costs a search, for every
      // character each time the matrix changes; other plain characters are looked up.
      segments_[c].Kind = KindPlain;
      segments_[c].Chars = PackedText::Of(c);
    }
  }
}

bool LetterSegments::Lookup(TextView text, Segment& seg, size_t& length) const {
  if (!short_names_ || text.empty()) return false;
  const Char c = text[0];
  if (NeverSettled(c)) return false;
  // Up to here the typed line and its normalised form are the same; they go on alike for
  // as long as a name reaches when no blank comes before.
  if (text.substr(1, kPhonemeNameCapacity - 1).find(' ') != TextView::npos) return false;
  if (const int p = PhonemeAtStart(*inventory_, text); p > 0) {
    seg = phonemes_[p];
    length = std::max<size_t>(1, seg.TextLength());
    return true;
  }
  // A plain segment, unless a look-alike may be reported for it.
  if (MayLookAlike(c)) return false;
  seg = Segment{};
  seg.Kind = KindPlain;
  seg.Chars = PackedText::Of(c);
  length = 1;
  return true;
}

namespace {

// Reads segments from text (blanks normalised, symbols encoded) after the made ones, until
// the text ends, the form is full or an illegal character stops the reading. Returns the
// number made in all; rest is what is left unread.
int ReadSegments(Workbench& wb, WordForm& form, TextView& rest, int made, bool& illegal) {
  const SegmentInventory& inv = wb.inventory;
  while (!rest.empty() && made < kBaseFormSegments) {
    // The phoneme lookup drops one leading blank: blanks only separate symbols.
    if (rest[0] == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    int phoneme = 0;
    if (inv.FeatureCount == 0) {
      if (!inv.CompiledAsString) Report(wb, 58);
    } else {
      phoneme = PhonemeAtStart(inv, rest);
    }
    Segment& seg = form.Segments[made + 1];
    seg = Segment{};
    seg.Id = NextSegmentId(form);
    if (phoneme > 0) {
      const PhonemeEntry& ph = inv.Phonemes[phoneme];
      seg.Kind = KindPhoneme;
      seg.SetText(ph.Name);
      seg.Features = ph.Vector;
    } else {
      Char c = rest[0];
      seg.Kind = KindPlain;
      if (c == '(' || c == ')' || c == '{' || c == '}') {
        seg = Segment{};
        ReportWith(wb, 54, Text(1, c) + U" *");
        illegal = true;
        return made;
      }
      if (inv.FeatureCount != 0 && ReportLookAlike(wb, rest)) {
        seg = Segment{};
        illegal = true;
        return made;
      }
      seg.SetText(rest.substr(0, c == kAtomCode ? 2 : 1));
    }
    rest.remove_prefix(std::max<size_t>(1, seg.TextLength()));
    ++made;
  }
  return made;
}

}  // namespace

void ReadBaseForm(Workbench& wb, WordForm& form, TextView typed, Text& text,
                  const LetterSegments* letters) {
  const TextView line = typed.substr(0, kInputLineCapacity);
  int made = 0;
  size_t taken = 0;
  // Segments are read straight from the typed line up to the first blank, atom code,
  // illegal character or character that may show a message: until then normalising the
  // blanks would have changed nothing, and no symbol name is encoded (there are none).
  if (letters != nullptr && !wb.rules.SymbolsDefined) {
    // The Ids count on in a local (the segment bytes written could otherwise be the form's
    // counter to the compiler).
    uint8_t id = form.NextId;
    while (taken < line.size() && made < kBaseFormSegments) {
      // A run of characters that decide their segment alone, one segment each.
      const size_t run =
          std::min(line.size() - taken, static_cast<size_t>(kBaseFormSegments - made));
      const Char* in = line.data() + taken;
      const Char* const stop = in + run;
      Segment* out = &form.Segments[made + 1];
      for (; in < stop; ++in, ++out) {
        const Segment* known = letters->For(*in);
        if (known == nullptr) break;
        Segment seg = *known;
        seg.Id = id++;
        *out = seg;
      }
      const size_t read = static_cast<size_t>(in - (line.data() + taken));
      taken += read;
      made += static_cast<int>(read);
      if (in != stop) {
        // A character looked up with what follows it.
        Segment seg;
        size_t length = 1;
        if (!letters->Lookup(line.substr(taken), seg, length)) break;
        seg.Id = id++;
        form.Segments[++made] = seg;
        taken += length;
      }
    }
    form.NextId = id;
  }
  bool illegal = false;
  bool left = false;
  if (taken < line.size()) {
    // The rest as it would be read after the taken characters: blanks before it are
    // dropped by the lookup anyway.
    text.assign(line.substr(taken));
    NormaliseBlanks(text);
    if (wb.rules.SymbolsDefined) EncodeSymbols(wb.inventory, text);
    TextView rest(text);
    made = ReadSegments(wb, form, rest, made, illegal);
    left = !rest.empty();
  }
  if (!illegal && left && made >= kBaseFormSegments) Report(wb, 60);
  form.Count = static_cast<uint8_t>(made);
  form.SaveSegments();
  if (wb.rules.CyclicMode) BuildConstituents(wb, form);
}

void BuildConstituents(Workbench& wb, WordForm& form) {
  ConstituentArray& c = form.Constituents;
  c.fill(Constituent{});
  const int count = form.Count;
  // An empty form is its own implicit constituent; it has no brackets to report.
  if (count == 0) {
    c[1] = {1, 0};
    form.ConstituentCount = form.CurrentConstituent = 1;
    return;
  }
  const bool bracketed = form.Segments[1].Is('[') && form.Segments[count].Is(']');
  int next = 1;
  int opens = bracketed ? 1 : 0;
  if (!bracketed) {
    c[1] = {1, static_cast<uint8_t>(count)};
    next = 2;
  }
  bool too_many_close = false;
  for (int q = 1; q <= count && next < kConstituentTable; ++q) {
    const Segment& s = form.Segments[q];
    if (s.Is('[')) {
      c[next].Open = static_cast<uint8_t>(q);
      ++next;
      ++opens;
    } else if (s.Is(']')) {
      int k = next - 1;
      while (k >= 1 && c[k].Close != 0) --k;
      if (k >= 1) {
        c[k].Close = static_cast<uint8_t>(q);
      } else {
        ReportWith(wb, 52, U"[]]");
        next = 1;
        too_many_close = true;
        break;
      }
    }
  }
  if (next >= kConstituentTable) {
    Report(wb, 14);
    next = kConstituentTable;
  } else if (!too_many_close) {
    bool closed = bracketed ? c[1].Close != 0 : (next > 2 && c[2].Close != 0);
    if (!closed) {
      if (opens > 0)
        ReportWith(wb, 51, U"[[]");
      else
        Report(wb, 53);
      next = 1;
    }
  }
  if (next == 1) c.fill(Constituent{});
  form.ConstituentCount = form.CurrentConstituent = static_cast<uint8_t>(next - 1);
}

}  // namespace ravek
