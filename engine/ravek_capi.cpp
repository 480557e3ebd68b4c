// The C interface over one Workbench: handles, UTF-8 <-> code page 437 at the edge, and
// callbacks for messages, applied rules and residue mismatches.
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/cp437.h"
#include "engine/derivation_table.h"
#include "engine/derive.h"
#include "engine/diagnostics.h"
#include "engine/feature_chart.h"
#include "engine/matrix_format.h"
#include "engine/observer.h"
#include "engine/ravek.h"
#include "engine/residue.h"
#include "engine/rule_store.h"
#include "engine/rule_text.h"
#include "engine/segment_encoding.h"
#include "engine/segment_inventory.h"
#include "engine/statements.h"
#include "engine/utf8.h"
#include "engine/workbench.h"

namespace {

using ravek::Workbench;

// Forwards each message to the caller's handler.
class HandlerSink final : public ravek::MessageSink {
 public:
  void Show(int number, std::string_view argument) override {
    if (handler == nullptr) return;
    const std::string text = ravek::Utf8FromCp437(argument);
    handler(user, number, text.c_str());
  }
  ravek_message_handler handler = nullptr;
  void* user = nullptr;
};

// Forwards each applied rule with the form after it.
class RuleCallback final : public ravek::DerivationObserver {
 public:
  RuleCallback(const Workbench& wb, ravek_rule_handler handler, void* user)
      : wb_(wb), handler_(handler), user_(user) {}
  void RuleApplied(int kind, int number, std::string_view text,
                   const ravek::WordForm& form) override {
    if (kind != ravek::KindRule && kind != ravek::KindIndexRule) return;  // conditions
    const std::string form_text = ravek::FormResidueText(wb_, form);
    const std::string utf8_text = ravek::Utf8FromCp437(text);
    const std::string utf8_form = ravek::Utf8FromCp437(std::string_view(form_text).substr(2));
    handler_(user_, number, utf8_text.c_str(), utf8_form.c_str());
  }

 private:
  const Workbench& wb_;
  ravek_rule_handler handler_;
  void* user_;
};

// Feeds the rules that applied to one form into a derivation table, each labelled by the
// remark that stands just before it.
class TableCallback final : public ravek::DerivationObserver {
 public:
  TableCallback(const Workbench& wb, ravek::DerivationTable& table) : wb_(wb), table_(table) {}
  void RuleApplied(int kind, int number, std::string_view text,
                   const ravek::WordForm& form) override {
    if (kind != ravek::KindRule && kind != ravek::KindIndexRule) return;  // conditions
    std::string_view remark;
    if (number > 1 && wb_.rules.Entry(number - 1).Kind == ravek::KindRemark)
      remark = wb_.rules.Text(number - 1);
    const std::string form_text = ravek::FormResidueText(wb_, form);
    table_.RuleApplied(number, ravek::Utf8FromCp437(remark), ravek::Utf8FromCp437(text),
                       ravek::Utf8FromCp437(std::string_view(form_text).substr(2)));
  }

 private:
  const Workbench& wb_;
  ravek::DerivationTable& table_;
};

// Tags each message with the line of the rule set being entered.
class LineSink final : public ravek::MessageSink {
 public:
  LineSink(ravek_line_message_handler handler, void* user) : handler_(handler), user_(user) {}
  void Show(int number, std::string_view argument) override {
    if (handler_ == nullptr) return;
    const std::string text = ravek::Utf8FromCp437(argument);
    handler_(user_, line, number, text.c_str());
  }
  int line = 0;

 private:
  ravek_line_message_handler handler_;
  void* user_;
};

// Each call is one line of work: the status flags start clear.
void BeginLine(Workbench& wb) {
  wb.State().LineOk = wb.State().RuleOk = true;
}

std::string Cp437Line(const char* utf8) {
  std::string line = ravek::Cp437FromUtf8(utf8 == nullptr ? "" : utf8);
  if (line.size() > static_cast<size_t>(ravek::kInputLineCapacity))
    line.resize(ravek::kInputLineCapacity);
  return line;
}

}  // namespace

struct ravek_workbench {
  ravek_workbench() { wb.sink = &sink; }
  ravek_workbench(const ravek_workbench& other) : wb(other.wb), sink(other.sink) {
    wb.sink = &sink;
  }
  ravek_workbench& operator=(const ravek_workbench&) = delete;

  Workbench wb;
  HandlerSink sink;
  std::string surface;
};

extern "C" {

ravek_workbench* ravek_create(void) {
  return new (std::nothrow) ravek_workbench();
}

ravek_workbench* ravek_copy(const ravek_workbench* wb) {
  return wb == nullptr ? nullptr : new (std::nothrow) ravek_workbench(*wb);
}

void ravek_free(ravek_workbench* wb) {
  delete wb;
}

void ravek_set_message_handler(ravek_workbench* wb, ravek_message_handler handler, void* user) {
  wb->sink.handler = handler;
  wb->sink.user = user;
}

int ravek_load_matrix(ravek_workbench* wb, const char* bytes, size_t length) {
  BeginLine(wb->wb);
  return ravek::LoadMatrixBytes(wb->wb, std::string_view(bytes, bytes ? length : 0)) ? 1 : 0;
}

int ravek_load_rules(ravek_workbench* wb, const char* bytes, size_t length) {
  BeginLine(wb->wb);
  ravek::LoadRuleText(wb->wb, std::string_view(bytes, bytes ? length : 0));
  return wb->wb.rules.Count();
}

int ravek_enter_statement(ravek_workbench* wb, const char* statement) {
  BeginLine(wb->wb);
  std::string line = Cp437Line(statement);
  return ravek::EnterStatement(wb->wb, line) ? 1 : 0;
}

int ravek_enter_rules(ravek_workbench* wb, const char* text, ravek_line_message_handler on_message,
                      void* user) {
  LineSink sink(on_message, user);
  wb->wb.sink = &sink;
  BeginLine(wb->wb);
  ravek::ClearRuleStore(wb->wb);
  // Lines are split after the conversion, so that a line's length counts characters.
  const std::string bytes = ravek::Cp437FromUtf8(text == nullptr ? "" : text);
  for (std::string& line : ravek::SplitRuleFile(bytes)) {
    ++sink.line;
    BeginLine(wb->wb);
    ravek::EnterStatement(wb->wb, line);
  }
  wb->wb.sink = &wb->sink;
  return wb->wb.rules.Count();
}

int ravek_statement_count(const ravek_workbench* wb) {
  return wb->wb.rules.Count();
}

size_t ravek_chart_matrix(const char* text, const char* format, const char* selection,
                          ravek_report_handler on_report, void* user, char* out, size_t capacity) {
  auto report = [&](const std::vector<std::string>& lines) {
    if (on_report != nullptr)
      for (const std::string& line : lines) on_report(user, line.c_str());
  };
  const std::optional<ravek::ChartFormat> chosen =
      ravek::ChartFormatOf(std::string(".") + (format == nullptr ? "" : format));
  if (!chosen) {
    report({"Unknown chart format"});
    return 0;
  }
  ravek::ChartParse parse = ravek::ParseFeatureChart(text == nullptr ? "" : text, *chosen);
  if (!parse.chart) {
    report(parse.errors);
    return 0;
  }
  const std::string_view picked = selection == nullptr ? "" : selection;
  std::optional<std::vector<ravek::ChartPick>> picks;
  if (picked.find_first_not_of(" \t") != std::string_view::npos) {
    std::string error;
    picks = ravek::ParseChartSelection(picked, &error);
    if (!picks) {
      report({error});
      return 0;
    }
  }
  const ravek::ChartImport import = ravek::ImportFeatureChart(
      *parse.chart, picks ? &*picks : nullptr, ravek::ProgramChartCharacters());
  if (!import.ok) {
    report(import.errors);
    return 0;
  }
  report(import.notes);
  ravek::SegmentInventory inv;
  ravek::SetUpMatrix(inv, import.features, import.phonemes);
  const std::string bytes = ravek::MatrixBytes(inv, inv.FeatureCount, inv.PhonemeCount);
  if (out != nullptr && capacity >= bytes.size()) bytes.copy(out, bytes.size());
  return bytes.size();
}

const char* ravek_derive(ravek_workbench* wb, const char* base_form, ravek_rule_handler on_rule,
                         void* user) {
  BeginLine(wb->wb);
  const std::string base = Cp437Line(base_form);
  if (on_rule != nullptr) {
    RuleCallback observer(wb->wb, on_rule, user);
    ravek::Derive(wb->wb, base, &observer);
  } else {
    ravek::Derive(wb->wb, base, nullptr);
  }
  const std::string& derived = wb->wb.derive.DerivedText;
  wb->surface = ravek::Utf8FromCp437(std::string_view(derived).substr(derived.size() < 2 ? 0 : 2));
  return wb->surface.c_str();
}

size_t ravek_check(ravek_workbench* wb, const char* const* bases, const char* const* expected,
                   size_t count, int threads, ravek_mismatch_handler on_mismatch, void* user) {
  std::vector<ravek::ResiduePair> pairs;
  pairs.reserve(count);
  for (size_t k = 0; k < count; ++k) pairs.push_back({Cp437Line(bases[k]), Cp437Line(expected[k])});
  const std::vector<ravek::ResidueMismatch> found = ravek::CheckResidue(wb->wb, pairs, threads);
  if (on_mismatch != nullptr) {
    for (const ravek::ResidueMismatch& m : found) {
      const std::string b = ravek::Utf8FromCp437(m.base);
      const std::string e = ravek::Utf8FromCp437(m.expected);
      const std::string d = ravek::Utf8FromCp437(m.derived);
      on_mismatch(user, m.index, b.c_str(), e.c_str(), d.c_str());
    }
  }
  return found.size();
}

const char* ravek_table(ravek_workbench* wb, const char* const* bases, const char* const* expected,
                        size_t count, const char* format) {
  const std::optional<ravek::TableFormat> chosen =
      ravek::TableFormatByName(format == nullptr ? "" : format);
  if (!chosen) return nullptr;
  ravek::DerivationTable table;
  TableCallback observer(wb->wb, table);
  for (size_t k = 0; k < count; ++k) {
    const std::string base = Cp437Line(bases[k]);
    BeginLine(wb->wb);
    table.BeginForm(ravek::Utf8FromCp437(base));
    ravek::Derive(wb->wb, base, &observer);
    // A column left open is not written.
    if (!wb->wb.derive.Completed || !wb->wb.State().LineOk) continue;
    const std::string& derived = wb->wb.derive.DerivedText;
    const std::string surface =
        ravek::Utf8FromCp437(std::string_view(derived).substr(derived.size() < 2 ? 0 : 2));
    if (expected != nullptr && expected[k] != nullptr)
      table.EndForm(surface, ravek::Utf8FromCp437(Cp437Line(expected[k])));
    else
      table.EndForm(surface);
  }
  ravek::TableOutput out = table.Write(*chosen);
  if (!out.Ok()) return nullptr;
  wb->surface = std::move(out.text);
  return wb->surface.c_str();
}

int ravek_holds_text(const char* text) {
  std::string_view rest = text == nullptr ? "" : text;
  while (!rest.empty()) {
    const ravek::Utf8Char c = ravek::DecodeUtf8(rest);
    if (c.status != ravek::Utf8Char::kOk || !ravek::UnicodeToCp437(c.code_point)) return 0;
    rest.remove_prefix(c.length);
  }
  return 1;
}

size_t ravek_file_text(const char* bytes, size_t length, char* out, size_t capacity) {
  std::string text;
  for (const std::string& line :
       ravek::SplitRuleFile(std::string_view(bytes, bytes ? length : 0))) {
    text += ravek::Utf8FromCp437(line);
    text += '\n';
  }
  if (out != nullptr && capacity > text.size()) {
    text.copy(out, text.size());
    out[text.size()] = '\0';
  }
  return text.size();
}

const char* ravek_message_text(int number) {
  // Built once; read-only afterwards.
  static const std::array<std::string, 96> kTexts = [] {
    std::array<std::string, 96> texts;
    for (size_t n = 0; n < texts.size(); ++n)
      texts[n] = ravek::Utf8FromCp437(ravek::MessageText(static_cast<int>(n)));
    return texts;
  }();
  if (number < 0 || number >= static_cast<int>(kTexts.size())) return "";
  return kTexts[static_cast<size_t>(number)].c_str();
}

}  // extern "C"
