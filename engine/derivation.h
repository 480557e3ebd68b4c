// One derivation: the state of the statement pass over one base form (switches, loops,
// blocks, the served variable condition), the matcher's choice stack and match state, the
// state saved by the last rule application, and the operations over them. The matcher
// (matcher.cpp), rule application (application.cpp) and the driver (driver.cpp) are the
// member functions of this one object; it lives for one call of Derive, or is kept for the
// next one (DerivationSlot). What it shows goes to the observer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/derivation_events.h"
#include "engine/fast_matcher.h"
#include "engine/observer.h"
#include "engine/rule_store.h"
#include "engine/segment_encoding.h"
#include "engine/text.h"
#include "engine/word_form.h"

namespace ravek {

struct Workbench;

constexpr int kChoiceRecords = 15;
constexpr int kItemEntries = 12;
constexpr int kVariableSpans = 9;
constexpr int kMaxLoopDepth = 5;
constexpr int kLoopPassLimit = 25;
constexpr int kWorkBlockPairs = 25;
// The neutral value of VariableConditionKind.
constexpr uint8_t kNoVariableCondition = 42;

enum RecordKind : uint8_t {
  RecordEllipsis = 7,
  RecordOptional = 8,
  RecordAlternatives = 10,
  RecordRoot = 12,
};

// A choice point of the matcher: a construct of the rule that can be tried another way.
struct ChoiceRecord {
  uint16_t Resume = 0;  // element index at which matching goes on after a retry
  uint8_t Start = 0;    // position where the construct began matching
  bool IsOpen = false;
  uint8_t Parent = 0;  // innermost open record when this one was pushed
  uint8_t Part = 0;
  uint8_t Item = 0;
  uint8_t SpanFirst = 0;  // the construct covered SpanFirst .. SpanEnd - 1
  uint8_t SpanEnd = 0;
  uint8_t Kind = 0;   // RecordKind
  uint8_t Label = 0;  // ellipsis variable index or alternative group identifier
  int16_t HomeStatement = 0;
  int16_t AltStatement = 0;
};
using ChoiceRecords = std::array<ChoiceRecord, kChoiceRecords + 1>;  // 1..15

// Where each numbered input item of an index rule began.
struct ItemEntry {
  uint8_t ItemStart = 0;
  uint8_t ItemOpen = 0;  // 1 from its opening until its covered span has been marked
  uint8_t ItemFlag = 0;  // 1 once opened
};

// The stretch one numbered ellipsis "..."N covered in the last application.
struct VariableSpan {
  uint8_t First = 0;
  uint8_t Last = 0;
  uint8_t Record = 0;
};

enum LoopKindCode : uint8_t { LoopIterative = 26, LoopCyclic = 27 };

struct LoopFrame {
  uint8_t LoopKind = 0;
  uint8_t Passes = 0;
  int16_t Changes = 0;
  int16_t LoopStart = 0;
};

// What the rules of loops have already been applied to in one derivation: for each
// statement the first kWorkBlockPairs targets, each named by the ids of its first and last
// segments, in the order they were met. A match on a target held is passed over. Forget
// empties the memory for the next derivation without touching the entries: each carries
// the generation it was filled in.
class AppliedMemory {
 public:
  // True when the statement was applied to the target (id_a, id_b) before; otherwise the
  // target is remembered while the statement has room. statement: 1..kStatementCapacity.
  bool Seen(int statement, uint8_t id_a, uint8_t id_b) {
    Entry& w = EntryOf(statement);
    const uint16_t pair = static_cast<uint16_t>(id_a << 8 | id_b);
    const uint64_t bit = uint64_t{1} << (id_a & 63);
    const int count = w.count;
    if ((w.summary & bit) != 0)
      for (int k = 0; k < count; ++k)
        if (w.pairs[k] == pair) return true;
    if (count < kWorkBlockPairs) {
      w.pairs[count] = pair;
      w.count = static_cast<uint8_t>(count + 1);
      w.summary |= bit;
    }
    return false;
  }
  // The statement's last target is forgotten (its application was taken back; when the
  // memory was full, the last target held).
  void TakeBackLast(int statement) {
    const size_t k = static_cast<size_t>(statement);
    if (k >= entries_.size()) return;
    Entry& w = entries_[k];
    if (w.generation == generation_ && w.count > 0) --w.count;
  }
  void Forget() {
    if (++generation_ == 0) {
      for (Entry& w : entries_) w.generation = 0;
      generation_ = 1;
    }
  }

 private:
  struct Entry {
    uint32_t generation = 0;  // the targets below count only in this generation
    uint8_t count = 0;
    // Bit (id_a & 63) set for the first id of every target held (and perhaps of one taken
    // back): a target whose bit is clear is not held.
    uint64_t summary = 0;
    std::array<uint16_t, kWorkBlockPairs> pairs{};  // id_a << 8 | id_b
  };
  Entry& EntryOf(int statement) {
    const size_t k = static_cast<size_t>(statement);
    if (k >= entries_.size()) return Grow(k);
    Entry& w = entries_[k];
    if (w.generation != generation_) {
      w.generation = generation_;
      w.count = 0;
      w.summary = 0;
    }
    return w;
  }
  // Room up to the statement (out of line: the matcher's loops stay as small as they were).
  Entry& Grow(size_t statement);

  std::vector<Entry> entries_;
  uint32_t generation_ = 1;
};

class Derivation {
 public:
  // Without an observer the derivation is quiet: no display, no stepping, no "show" texts.
  Derivation(Workbench& wb, DerivationObserver* observer);

  // The state of a new object again, for the next base form, without clearing the form's
  // segment arrays (reading overwrites them as far as they are read).
  void Reset(DerivationObserver* observer);

  // Reads the base form and runs the statement pass over it.
  void Run(TextView base_form);

  // Makes what is kept of the rule store and the matrix between derivations be worked out
  // again at the next one (the workbench was overwritten by another's copy, whose versions
  // say nothing about what was kept here).
  void ForgetKept();

  const WordForm& Form() const { return form_; }

 private:
  // ---- driver (driver.cpp)
  void ProcessStatement();
  void LoopStartStatement(int kind);
  void LoopEndStatement();
  void PassOverLoopBody();
  void SelectConstituent();
  bool ConstituentHasInner(int c) const;
  bool CategoryAdmits(int c) const;
  // An iterative loop whose body is one rule of the direct scan, run as one loop of searches
  // and applications: false, with nothing done, when the loop or the state do not allow it.
  bool RunDirectLoop();
  bool PassRemarks(int stop);
  void HaltLoop(const LoopFrame& f);
  void RunRule();
  // What follows an application: the observer's and the listener's calls, the display count.
  [[gnu::always_inline]] inline void ReportApplication(int kind, int last_line);
  void UndoLastApplication();
  void InputConditionMet();
  void LeaveBlock();
  void SkipDependents();
  void EndPassForWorkLimit(bool in_matcher);
  int KindAt(int statement) const;
  bool InLoop() const { return loop_depth_ > 0; }
  bool InCyclicLoop() const {
    return loop_depth_ > 0 && loops_[loop_depth_].LoopKind == LoopCyclic;
  }
  void SetDomainToConstituent(int c);

  // ---- matcher (matcher.cpp)
  void MatchRule(int statement);
  // Kept out of line: inlined into RunRule, its loops are laid out worse.
  [[gnu::noinline]] void SearchGeneral(int statement);
  void ClearMarks();
  // The direct scan for a pattern of bundles, literals and phonemes alone (fast_matcher.cpp):
  // false when the pattern needs the general search.
  bool MatchFixedLength(const StatementEntry& se);
  // The statement's compiled pattern when the direct scan may take it, else nullptr.
  const FixedElement* FixedPatternOf(const StatementEntry& se, int statement);
  void SearchFixed(const FixedElement* elements, int n, bool index_rule);
  int ResumeStart(int j, int n) const;
  bool MatchElement(int& i, int& j);
  bool CheckVariables(int v, int j);
  bool StrictCycleCheck(int i, int j) const;
  void OpenConstruct(int& i, int j);
  void CloseOptional(int& i, int j);
  void CloseAlternatives(int& i, int& j);
  void CloseEllipsis(int k, int j);
  void Backtrack(int& i, int& j);
  void RetryShift(int r, int& i, int& j);
  void RetrySkip(int r, int& i, int& j);
  void RetryAlternative(int r, int& i, int& j);
  bool FindNextAlternative(ChoiceRecord& r, int& first);
  // The element cannot match the segment and matching would not pass over it either.
  bool FailsAtOnce(const CompiledElement& e, const Segment& s) const;
  void PassHopelessStarts(int& j);
  void ReopenChain();
  void ForgetBindings(int p);
  void MarkFocusSpan(int item, int first, int end);
  bool AlreadyApplied(int j);
  void ResumeVariableMatch(int& i, int& j);
  int InnermostOpen() const;
  int InnermostOpenBelow(int r) const;
  bool OpenAlternativeEnclosesTop() const;
  void SetMark(int p, uint8_t mark);
  void ClearItemEntry(const ChoiceRecord& r);
  const CompiledElement& El(int i) const;

  // ---- application (application.cpp)
  void NoteConditions();
  void RememberMatch();
  // reads_saved_form: the application builds its output from the saved form.
  void BeginApplication(bool reads_saved_form);
  void ApplyArrowRule();
  void RewriteByBundle(Segment& seg, const CompiledElement& bundle, const CompiledElement* vars,
                       int vector_bytes);
  void ApplyIndexRule();
  // Text := the phoneme for the segment's features.
  void LookUp(Segment& seg);
  void InsertChange(int first, int n);
  void DeleteFocus();
  void AdjustConstituents(int delta);

  // ---- observer calls (driver.cpp)
  FormView View() const { return FormView{form_, InCyclicLoop(), skip_plain_, false}; }
  // False after Q: the statement pass ends.
  bool StepPrompt();

  Workbench& wb_;
  // The listener of this derivation's events (none when quiet) and whether it wants the
  // text and form of every rule that applies, asked once after the base form.
  DerivationEvents* events_ = nullptr;
  bool rule_detail_ = false;
  // The texts handed to the derivation events, their storage used again.
  Text event_text_;
  Text event_form_;
  // The typed base form while it is read, its storage used again.
  Text base_text_;
  const RuleStore& rules_;
  bool quiet_;
  WordForm form_;

  // Statement pass.
  int statement_index_ = 1;
  bool display_on_ = true;
  bool stepping_ = false;
  bool hop_pending_ = false;
  bool block_open_ = false;
  bool skip_plain_ = false;
  bool strict_cycle_ = false;
  bool cycle_periphery_ = false;
  bool cycle_outer_only_ = false;
  bool cycle_innermost_only_ = false;
  bool cycle_rebuild_ = false;
  bool category_set_ = false;
  int category_first_ = 0;
  int category_last_ = 0;
  int last_applied_ = 1;
  bool resuming_ = false;
  uint8_t condition_variable_ = 0;
  uint8_t variable_condition_kind_ = kNoVariableCondition;
  std::array<LoopFrame, kMaxLoopDepth + 1> loops_{};  // 1..5
  int loop_depth_ = 0;
  int changes_outside_loops_ = 0;
  int rule_statement_ = 0;  // the rule or condition RunRule is processing
  // From the rule store, once per derivation: an application saves the form only when a
  // condition can take it back, and the match only when a variable condition can resume it.
  bool save_form_ = true;
  bool save_match_ = true;
  // The rule store version save_form_ and save_match_ were worked out for.
  bool conditions_noted_ = false;
  uint64_t conditions_version_ = 0;
  int64_t steps_left_ = 0;
  int64_t output_left_ = 0;  // display bytes this derivation may still write
  bool work_limit_reached_ = false;
  bool conflation_reported_ = false;

  // Matcher.
  ChoiceRecords records_{};
  int depth_ = 0;
  std::array<ItemEntry, kItemEntries + 1> items_{};
  VariableTable variables_{};
  VariableTable saved_variables_{};
  int focus_start_ = 0;
  int focus_end_ = 0;
  int focus_depth_ = 1;
  bool matched_ = false;
  int match_statement_ = 0;    // the statement MatchRule was called for
  int current_statement_ = 0;  // the line whose alternative is being tried
  int first_ = 0;
  int last_ = 0;
  int domain_start_ = 1;  // the domain clamped to the form, for one MatchRule
  int domain_end_ = 0;
  int mark_high_ = 0;  // highest position the present attempt has marked
  // Fixed for one MatchRule: the statement's SegmentCount, whether it is a rule, the
  // significant vector bytes, and whether matched input is checked against earlier cycles.
  int segment_count_ = 0;
  bool match_is_rule_ = false;
  int vector_bytes_ = 1;
  bool strict_in_cycle_ = false;
  // Bit x set while variable x is bound in the table, and in the saved bindings.
  uint8_t bound_mask_ = 0;
  uint8_t saved_bound_mask_ = 0;

  // Saved match of the last application.
  ChoiceRecords saved_records_{};
  int saved_focus_start_ = 0;
  int saved_focus_end_ = 0;
  std::array<VariableSpan, kVariableSpans + 1> variable_spans_{};  // 1..9
  int saved_domain_end_ = 0;

  // Kept behind the matcher's state, which the hot loops read.
  DerivationObserver* observer_;
  // The phonemes found by feature vector in this derivation.
  PhonemeMemo phonemes_;
  // The segments single characters of a base form read as, kept while the matrix stays.
  LetterSegments letters_;
  // The last direct search inside a loop that found a match (fast_matcher.cpp).
  FixedSearchMemo fixed_memo_;
  // The already-applied memory of this derivation: the rule store stays untouched, so that
  // copies can derive side by side.
  AppliedMemory applied_;
  // The numbers of the statements that took effect in this derivation, handed to a listener
  // that wants no rule detail together before the surface form (storage used again).
  std::vector<int16_t> applied_numbers_;
};

}  // namespace ravek
