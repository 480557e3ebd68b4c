// The C interface over one Workbench: handles, UTF-8 <-> program text at the edge, and
// callbacks for messages, applied rules and residue mismatches.
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/chart_characters.h"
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
#include "engine/table_recorder.h"
#include "engine/text_encoding.h"
#include "engine/unicode.h"
#include "engine/workbench.h"

namespace {

using ravek::Workbench;

// Forwards each message to the caller's handler.
class HandlerSink final : public ravek::MessageSink {
 public:
  void Show(int number, ravek::TextView argument) override {
    if (handler == nullptr) return;
    const std::string text = ravek::Utf8FromText(argument);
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
  void RuleApplied(int kind, int number, ravek::TextView text,
                   const ravek::WordForm& form) override {
    if (kind != ravek::KindRule && kind != ravek::KindIndexRule) return;  // conditions
    const ravek::Text form_text = ravek::FormResidueText(wb_, form);
    const std::string utf8_text = ravek::Utf8FromText(text);
    const std::string utf8_form = ravek::Utf8FromText(ravek::TextView(form_text).substr(2));
    handler_(user_, number, utf8_text.c_str(), utf8_form.c_str());
  }

 private:
  const Workbench& wb_;
  ravek_rule_handler handler_;
  void* user_;
};

// Tags each message with the line of the rule set being entered.
class LineSink final : public ravek::MessageSink {
 public:
  LineSink(ravek_line_message_handler handler, void* user) : handler_(handler), user_(user) {}
  void Show(int number, ravek::TextView argument) override {
    if (handler_ == nullptr) return;
    const std::string text = ravek::Utf8FromText(argument);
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

std::optional<ravek::ChartFormat> ChartFormatNumbered(int format) {
  if (format == RAVEK_CHART_CSV) return ravek::ChartFormat::Csv;
  if (format == RAVEK_CHART_TSV) return ravek::ChartFormat::Tsv;
  return std::nullopt;
}

// A caller's line in the program's text, read as a file line is (UTF-8 when valid, else
// code page 437).
ravek::Text ProgramLine(const char* text) {
  const std::string_view bytes = text == nullptr ? "" : text;
  ravek::Text line = ravek::DecodeText(bytes, ravek::DetectTextEncoding(bytes));
  if (line.size() > static_cast<size_t>(ravek::kInputLineCapacity))
    line.resize(ravek::kInputLineCapacity);
  return line;
}

// Statements stored before a matrix was loaded were compiled without it (their letters as
// plain symbols): they are compiled again from their texts against the new one.
void RecompileStoredRules(ravek::Workbench& wb) {
  if (wb.rules.Count() == 0) return;
  const std::string text = ravek::Utf8FromText(ravek::RuleFileText(wb));
  ravek::LoadRuleText(wb, text);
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
  std::string report;  // of the last chart load
  std::string chart;   // the last chart written
  std::string table;
  std::string table_error;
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
  if (!ravek::LoadMatrixBytes(wb->wb, std::string_view(bytes, bytes ? length : 0))) return 0;
  RecompileStoredRules(wb->wb);
  return 1;
}

int ravek_load_rules(ravek_workbench* wb, const char* bytes, size_t length) {
  BeginLine(wb->wb);
  ravek::LoadRuleText(wb->wb, std::string_view(bytes, bytes ? length : 0));
  return wb->wb.rules.Count();
}

int ravek_enter_statement(ravek_workbench* wb, const char* statement) {
  BeginLine(wb->wb);
  ravek::Text line = ProgramLine(statement);
  if (!wb->wb.State().LineOk) return 0;
  return ravek::EnterStatement(wb->wb, line) ? 1 : 0;
}

int ravek_enter_rules(ravek_workbench* wb, const char* text, ravek_line_message_handler on_message,
                      void* user) {
  LineSink sink(on_message, user);
  wb->wb.sink = &sink;
  BeginLine(wb->wb);
  ravek::ClearRuleStore(wb->wb);
  // Lines are cut once decoded, so that a line's length counts characters.
  ravek::TextEncoding encoding;
  for (ravek::Text& line : ravek::DecodeRuleFile(text == nullptr ? "" : text, encoding)) {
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

const char* ravek_derive(ravek_workbench* wb, const char* base_form, ravek_rule_handler on_rule,
                         void* user) {
  BeginLine(wb->wb);
  const ravek::Text base = ProgramLine(base_form);
  if (!wb->wb.State().LineOk) {
    wb->surface.clear();
    return wb->surface.c_str();
  }
  if (on_rule != nullptr) {
    RuleCallback observer(wb->wb, on_rule, user);
    ravek::Derive(wb->wb, base, &observer);
  } else {
    ravek::Derive(wb->wb, base, nullptr);
  }
  const ravek::Text& derived = wb->wb.derive.DerivedText;
  wb->surface = ravek::Utf8FromText(ravek::TextView(derived).substr(derived.size() < 2 ? 0 : 2));
  return wb->surface.c_str();
}

size_t ravek_check(ravek_workbench* wb, const char* const* bases, const char* const* expected,
                   size_t count, int threads, ravek_mismatch_handler on_mismatch, void* user) {
  std::vector<ravek::ResiduePair> pairs;
  pairs.reserve(count);
  for (size_t k = 0; k < count; ++k)
    pairs.push_back({ProgramLine(bases[k]), ProgramLine(expected[k])});
  const std::vector<ravek::ResidueMismatch> found = ravek::CheckResidue(wb->wb, pairs, threads);
  if (on_mismatch != nullptr) {
    for (const ravek::ResidueMismatch& m : found) {
      const std::string b = ravek::Utf8FromText(m.base);
      const std::string e = ravek::Utf8FromText(m.expected);
      const std::string d = ravek::Utf8FromText(m.derived);
      on_mismatch(user, m.index, b.c_str(), e.c_str(), d.c_str());
    }
  }
  return found.size();
}

int ravek_holds_text(const char* text) {
  // Composed first, as rules and forms are: a letter typed as base and mark may be held.
  const std::string nfc = ravek::NormalizeNfc(text == nullptr ? "" : text);
  std::string_view rest = nfc;
  while (!rest.empty()) {
    const ravek::Utf8Char c = ravek::DecodeUtf8(rest);
    if (c.status != ravek::Utf8Char::kOk) return 0;
    rest.remove_prefix(c.length);
  }
  return 1;
}

size_t ravek_file_text(const char* bytes, size_t length, char* out, size_t capacity) {
  std::string text;
  ravek::TextEncoding encoding;
  for (const ravek::Text& line :
       ravek::DecodeRuleFile(std::string_view(bytes, bytes ? length : 0), encoding)) {
    ravek::AppendUtf8FromText(text, line);
    text += '\n';
  }
  if (out != nullptr && capacity > text.size()) {
    text.copy(out, text.size());
    out[text.size()] = '\0';
  }
  return text.size();
}

int ravek_load_chart(ravek_workbench* wb, const char* bytes, size_t length, int format,
                     const char* selection, const char** report) {
  BeginLine(wb->wb);
  const std::optional<ravek::ChartFormat> chart_format = ChartFormatNumbered(format);
  ravek::ChartImport import;
  if (chart_format) {
    import = ravek::ImportChartText(std::string_view(bytes, bytes ? length : 0), *chart_format,
                                    selection == nullptr ? "" : selection,
                                    ravek::ProgramChartCharacters());
  } else {
    import.errors.push_back("Chart Format " + std::to_string(format) + " Unknown");
  }
  // The lines are UTF-8 already: they go to the handler as they are, past the sink's
  // conversion and the argument's length limit.
  const std::vector<std::string>& lines = import.ok ? import.notes : import.errors;
  wb->report.clear();
  for (const std::string& line : lines) {
    if (report != nullptr)
      wb->report += line + "\n";
    else if (wb->sink.handler != nullptr)
      wb->sink.handler(wb->sink.user, RAVEK_REPORT_LINE, line.c_str());
  }
  if (report != nullptr) *report = wb->report.c_str();
  if (!import.ok) {
    ravek::Report(wb->wb, 10);
    return 0;
  }
  ravek::InstallChartMatrix(wb->wb, import);
  RecompileStoredRules(wb->wb);
  return 1;
}

const char* ravek_chart(ravek_workbench* wb, int format) {
  const std::optional<ravek::ChartFormat> chart_format = ChartFormatNumbered(format);
  const ravek::SegmentInventory& inv = wb->wb.inventory;
  if (!chart_format || inv.FeatureCount == 0 || inv.PhonemeCount == 0) return nullptr;
  wb->chart = ravek::MatrixChartText(inv, inv.FeatureCount, inv.PhonemeCount, *chart_format,
                                     ravek::ProgramChartCharacters());
  return wb->chart.c_str();
}

const char* ravek_table(ravek_workbench* wb, const char* const* bases, const char* const* expected,
                        size_t count, const char* format) {
  wb->table.clear();
  wb->table_error.clear();
  const std::string_view format_name = format == nullptr ? "" : format;
  if (!ravek::TableFormatByName(format_name)) {
    wb->table_error = ravek::DerivationTable().Write(format_name).message;
    return nullptr;
  }
  ravek::Workbench& w = wb->wb;
  ravek::TableRecorder recorder(w);
  ravek::DerivationEvents* const before = w.derive.Events;
  w.derive.Events = &recorder;
  // Events come from derivations that have an observer; this one shows nothing.
  ravek::DerivationObserver silent;
  for (size_t k = 0; k < count; ++k) {
    BeginLine(w);
    ravek::Derive(w, ProgramLine(bases[k]), &silent);
    // A NULL entry: a form without an expected form among pairs.
    if (expected != nullptr && expected[k] != nullptr) recorder.Expected(ProgramLine(expected[k]));
  }
  w.derive.Events = before;
  ravek::TableOutput out = recorder.Table().Write(format_name);
  if (!out.Ok()) {
    wb->table_error = std::move(out.message);
    return nullptr;
  }
  wb->table = std::move(out.text);
  return wb->table.c_str();
}

const char* ravek_table_error(const ravek_workbench* wb) {
  return wb->table_error.c_str();
}

const char* ravek_message_text(int number) {
  // Built once; read-only afterwards.
  static const std::array<std::string, ravek::kMessageCount> kTexts = [] {
    std::array<std::string, ravek::kMessageCount> texts;
    for (size_t n = 0; n < texts.size(); ++n)
      texts[n] = ravek::Utf8FromCp437(ravek::MessageText(static_cast<int>(n)));
    return texts;
  }();
  if (number < 0 || number >= static_cast<int>(kTexts.size())) return "";
  return kTexts[static_cast<size_t>(number)].c_str();
}

}  // extern "C"
