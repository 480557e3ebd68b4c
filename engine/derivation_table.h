// Derivation tables for handouts and papers: one column per underlying form, one row per rule
// that applied, each cell the form after the rule or a dash, the surface forms at the bottom.
// The table is fed through the calls a derivation observer makes (BeginForm, RuleApplied,
// EndForm) and written as a Markdown pipe table, a LaTeX tabular, CSV or a standalone HTML page.
// It depends on the standard library only; every text it takes and writes is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravek {

enum class TableFormat { Markdown, Latex, Csv, Html };

// "md", "tex", "csv" or "html", in capitals or small letters.
std::optional<TableFormat> TableFormatByName(std::string_view name);

enum class TableError { None, UnknownFormat, NoDerivations };

// What Write gives: the table, or an error and its message (text is then empty).
struct TableOutput {
  TableError error = TableError::None;
  std::string text;
  std::string message;
  bool Ok() const { return error == TableError::None; }
};

// The label of a rule's row: the remark that stands before the rule, without its "[]" marks
// and outer blanks, or the rule's own text when there is no remark or nothing is left of it.
std::string RuleLabel(std::string_view remark, std::string_view rule_text);

class DerivationTable {
 public:
  // Opens the column of one underlying form. A column still open (its derivation stopped before
  // EndForm) is dropped: a table shows finished derivations only.
  void BeginForm(std::string_view base_form);
  // A rule applied to the open form; form_after is the form it left. Applied again to the same
  // form, the rule's cell shows the last result and the number of applications.
  void RuleApplied(int rule, std::string_view label, std::string_view form_after);
  // The same, the label chosen by RuleLabel.
  void RuleApplied(int rule, std::string_view remark, std::string_view rule_text,
                   std::string_view form_after);
  // Closes the open column. With an expected form (a residue pair) that differs from the
  // surface form, the column's surface cell is marked and shows the expected form.
  void EndForm(std::string_view surface_form,
               std::optional<std::string_view> expected = std::nullopt);

  // Drops the open column (its derivation was stopped).
  void AbandonForm() {
    open_.reset();
    skipping_ = false;
  }
  // The last finished column was a residue pair after all: its expected form, marked as
  // EndForm marks it.
  void ExpectLast(std::string_view expected);

  // Finished columns.
  size_t Forms() const { return columns_.size(); }
  // Empties the table; the form limit stays.
  void Clear();

  // At most limit columns are kept (0: all); forms derived after that are counted, not kept,
  // so that a long session's table does not grow without end.
  void SetFormLimit(size_t limit) { limit_ = limit; }
  size_t FormLimit() const { return limit_; }
  // Derivations finished after the table was full.
  size_t FormsLeftOut() const { return left_out_; }
  // The open form is kept, or the next one begun would be: false while the table is full
  // and nothing it is given is kept.
  bool Keeping() const { return open_.has_value() || limit_ == 0 || columns_.size() < limit_; }

  TableOutput Write(TableFormat format) const;
  TableOutput Write(std::string_view format_name) const;

  // The cells as every format shows them (before escaping): the header row of underlying forms,
  // one row per rule in rule-set order, the surface row. Each row starts with its label.
  std::vector<std::vector<std::string>> Cells() const;

 private:
  struct Row {
    int rule = 0;
    std::string label;
  };
  struct Step {
    size_t row = 0;
    std::string form;
    int count = 0;
  };
  struct Column {
    std::string base;
    std::vector<Step> steps;  // one per rule that applied, in the order of first application
    std::string surface;
    std::optional<std::string> expected;
  };

  size_t RowFor(int rule, std::string_view label);

  std::vector<Row> rows_;  // in the order first seen
  // By rule number: the label RowFor was last given for the rule (before cleaning) and its row.
  struct LastRow {
    bool known = false;
    std::string given;
    size_t row = 0;
  };
  std::vector<LastRow> last_rows_;
  std::string clean_label_;  // RowFor's cleaned label, its storage used again
  std::vector<Column> columns_;
  std::optional<Column> open_;
  size_t limit_ = 0;
  size_t left_out_ = 0;
  bool skipping_ = false;   // the open derivation came after the table was full
  bool last_left_ = false;  // the last finished derivation was left out
};

}  // namespace ravek
