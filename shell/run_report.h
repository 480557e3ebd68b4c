// What a run reports beyond the screen: the result of every residue pair (as text, TSV,
// JSON or TAP records), rule statistics, the forms that changed since the last run of the
// same residue file, and the exit status a check ends with. One object serves every
// interpreter of a run (each checked file has its own), so TAP numbering and the worst
// status span them all. Derivations reach it through DerivationEvents; the batch reader,
// the residue option and the messages call it at the points of the residue protocol.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/derivation_events.h"
#include "engine/residue.h"
#include "engine/text.h"
#include "platform/dos_files.h"
#include "shell/command_line.h"
#include "shell/previous_forms.h"

namespace ravek {

struct Interpreter;

// The exit status of a check: every pair right, some residue, or the run not completed.
enum CheckStatus : int { kCheckPassed = 0, kCheckResidue = 1, kCheckIncomplete = 2 };

// Texts and forms of the report are kept in UTF-8, as they are written.
struct AppliedStatement {
  int number = 0;
  std::string text;
  std::string form;  // after the statement took effect
};

// A residue pair's base form and derived form in UTF-8, and both as the previous forms'
// file records them (see AppendPairLines).
struct PairUtf8 {
  std::string_view base, derived, lines;
};
// Those a derivation done ahead brings.
inline PairUtf8 PairUtf8Of(const DerivationTrace& trace) {
  return {trace.BaseUtf8(), trace.SurfaceUtf8(), trace.pair_lines};
}

struct PairResult {
  int line = 0;  // of the "<<" line in the batch file
  std::string base, expected, derived;
  bool pass = false;
};

struct FormChange {
  PairResult pair;
  std::string old_derived;
};

struct RuleCount {
  int applications = 0;
  int forms = 0;
  int32_t last_form = 0;  // the number of the last form counted in forms
};

class RunReport : public DerivationEvents {
 public:
  // records: where machine-readable records go (nullptr or ReportFormat::Text: none).
  // check: the exit status follows the check rules (messages that end a run count).
  RunReport(ReportFormat format, std::ostream* records, bool stats_on_screen, bool check);

  void BaseFormRead(TextView base_form) override;
  void RuleApplied(int number, TextView text, TextView form_after) override;
  void RulesApplied(std::span<const int16_t> numbers) override;
  bool WantsRuleDetail() const override;
  void SurfaceForm(TextView form, bool completed) override;
  // Without rule detail the numbers are counted where they lie (see WholeDerivation in
  // DerivationEvents), not copied.
  void WholeDerivation(TextView base_form, std::span<const int16_t> numbers, TextView form,
                       bool completed) override;

  // The residue option took effect while batch_name was read; TranscriptFileName is the
  // report's name, beside which the statistics and the kept forms live.
  void ResidueRunStarted(Interpreter& in);
  // One pair compared (derived_text and expected_line both begin with "=?"); utf8: the base
  // form and the derived form (without "=?") in UTF-8 when they were made already. True when
  // the derived form is the expected one.
  bool PairChecked(Interpreter& in, TextView base, TextView expected_line, TextView derived_text,
                   const PairUtf8* utf8 = nullptr);
  // The end of the residue file was reached: changed forms on the screen (before the totals).
  void ResidueRunFinishing(Interpreter& in);
  // After the totals: statistics on the screen if asked, records, and the files kept beside
  // the report.
  void ResidueRunFinished(Interpreter& in);
  // Residue checking was switched off (at the end or early).
  void ResidueRunEnded(Interpreter& in);
  // The files a residue run writes while it goes (the temporary forms and changes) are
  // removed if it did not finish; NAME.PRV stays as it was. For a run cut off in any way:
  // stopped, restarted, or the program ending inside it.
  void DiscardUnfinished(DosFiles& files);
  // A residue run began and neither reached its totals nor was switched off.
  bool ResidueRunOpen() const { return residue_active_; }

  // Message n is about to be shown (or held back).
  void MessageShown(Interpreter& in, int n);
  // Batch reading stopped before the end of the file: after an attention message, or by an
  // interrupt.
  void ReadingStopped(Interpreter& in, bool interrupted);

  // A check of one file begins; its status and reasons are kept apart from the others.
  void BeginFile();
  // The run could not be completed for the reason given (status 2).
  void Fail(std::string reason);
  // Status of the current file, and the worst of all files.
  int FileStatus() const { return file_status_; }
  int WorstStatus() const { return worst_status_; }
  // Reasons for the current file's status, in the order they arose.
  const std::vector<std::string>& Reasons() const { return reasons_; }
  // Ends the record stream (the TAP plan).
  void Finish();

 private:
  // The lines of the rule statistics of the residue run that is ending.
  std::vector<std::string> StatisticsLines(const Interpreter& in) const;
  void Raise(int status);
  void Emit(const std::string& record);
  void EmitPair(const PairResult& p);
  void EmitEnd(const Interpreter& in);
  std::string SiblingName(std::string_view extension) const;
  // Writes what kept_ holds to the temporary file.
  void FlushKept();
  // A change found: held, or on its way to the temporary file of changes.
  void AddChange(Interpreter& in, FormChange change);
  // Writes the changes on their way to the temporary file; those it cannot take are held.
  void FlushChanges(Interpreter& in);
  // Gives each change of the run to show, in the order found; false if the ones written to
  // the temporary file could not all be read back.
  template <typename Show>
  bool ForEachChange(const DosFiles& files, Show show) const;

  // The extension of the temporary file of derived forms, and how much of them is held
  // before it is written.
  static constexpr std::string_view kKeptTemporary = "PR$";
  static constexpr size_t kKeptBuffer = 64 * 1024;
  // The extension of the temporary file of changes, and how many changes are held before
  // the rest go there.
  static constexpr std::string_view kChangesTemporary = "CH$";
  static constexpr size_t kChangesHeld = 256;

  const ReportFormat format_;
  std::ostream* const records_;
  const bool stats_on_screen_;
  const bool check_;

  // The pair being checked, its storage used again.
  PairResult pair_;
  // The derivation under way.
  std::string base_;
  std::vector<int> numbers_;               // of the statements that took effect
  std::span<const int16_t> told_numbers_;  // or those of a whole derivation told at once
  std::vector<AppliedStatement> applied_;  // with texts and forms, when they are wanted

  // The residue run under way.
  bool residue_active_ = false;
  std::string residue_file_;  // the batch file
  std::string report_stem_;   // the report's name up to and including its dot
  // The derived forms as "<<" and "=?" lines, for the next run: written as the run goes to a
  // temporary file beside the report (kept_ holds what is not written yet), put in the place
  // of NAME.PRV when the run is finished.
  std::string kept_;
  AppendFile kept_file_;
  bool kept_ok_ = false;
  // By statement number; a statement that never took effect has no applications.
  std::vector<RuleCount> counts_;
  RuleCount CountOf(int statement) const {
    return statement >= 0 && static_cast<size_t>(statement) < counts_.size() ? counts_[statement]
                                                                             : RuleCount{};
  }
  // The forms the last run derived, read as the pairs are checked.
  PreviousForms previous_;
  // The changes since the last run: the first kChangesHeld, the following ones written to a
  // temporary file as they are found, and any that file could not take.
  std::vector<FormChange> changes_;
  std::vector<FormChange> changes_pending_;  // not yet written
  AppendFile changes_file_;
  bool changes_written_ = false;  // some are in the file
  bool changes_refused_ = false;  // the file failed: the rest are held
  std::vector<FormChange> changes_unwritten_;
  // The temporary files of the run under way were made (and are not yet put away).
  bool temporaries_ = false;
  int32_t forms_ = 0, residue_ = 0;

  int file_status_ = kCheckPassed;
  int worst_status_ = kCheckPassed;
  std::vector<std::string> reasons_;
  int tap_count_ = 0;
  bool tap_started_ = false;
};

// Text for a record field: JSON string (with quotes), or TSV field (tab, line end and
// backslash escaped), in UTF-8.
std::string JsonString(std::string_view utf8);
std::string TsvField(std::string_view utf8);
std::string JsonString(TextView text);
std::string TsvField(TextView text);

}  // namespace ravek
