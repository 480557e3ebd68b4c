// Residue results as records, rule statistics, changes since the last run and the status
// of a check. Records are written as soon as they are known, so a script reading them sees
// each pair as it is checked.
#include "shell/run_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/text_output.h"
#include "engine/cp437.h"
#include "engine/rule_store.h"
#include "engine/text_encoding.h"
#include "shell/interpreter.h"

namespace ravek {
namespace {

// The kinds of statement that can take effect in a derivation: rules and conditions.
bool TakesEffect(int kind) {
  return kind == KindRule || kind == KindIndexRule ||
         (kind >= KindStopCondition && kind <= KindNegativeVariable);
}

const char* ChangeKind(bool was_right, bool is_right) {
  if (was_right && !is_right) return "right to wrong";
  if (!was_right && is_right) return "wrong to right";
  return "wrong to wrong";
}

// "1 form", "2 forms".
std::string Counted(int n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// A line of UTF-8 after the "Res: " prompt.
void WriteResLine(Interpreter& in, std::string_view utf8) {
  WritePrompt(in, "Res: ");
  WriteScreenLine(in, TextFromUtf8(utf8));
}

}  // namespace

// UTF-8 text with each control byte given to escape() instead.
template <typename Escape>
std::string Utf8Escaped(std::string_view utf8, Escape escape) {
  std::string out;
  size_t run = 0;
  for (size_t k = 0; k <= utf8.size(); ++k) {
    const bool end = k == utf8.size();
    const unsigned char c = end ? 0 : static_cast<unsigned char>(utf8[k]);
    if (!end && c >= 0x20 && c != '\\' && c != '"') continue;
    out += utf8.substr(run, k - run);
    if (!end) out += escape(c);
    run = k + 1;
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  return "\"" +
         Utf8Escaped(utf8,
                     [](unsigned char c) -> std::string {
                       switch (c) {
                         case '"':
                           return "\\\"";
                         case '\\':
                           return "\\\\";
                         case '\n':
                           return "\\n";
                         case '\r':
                           return "\\r";
                         case '\t':
                           return "\\t";
                         default: {
                           char buf[8];
                           std::snprintf(buf, sizeof buf, "\\u%04x", c);
                           return buf;
                         }
                       }
                     }) +
         "\"";
}

std::string JsonString(TextView text) {
  return JsonString(Utf8FromText(text));
}

std::string TsvField(TextView text) {
  return TsvField(Utf8FromText(text));
}

std::string TsvField(std::string_view utf8) {
  return Utf8Escaped(utf8, [](unsigned char c) -> std::string {
    switch (c) {
      case '\t':
        return "\\t";
      case '\n':
        return "\\n";
      case '\r':
        return "\\r";
      case '\\':
        return "\\\\";
      default:
        return std::string(1, static_cast<char>(c));
    }
  });
}

RunReport::RunReport(ReportFormat format, std::ostream* records, bool stats_on_screen, bool check)
    : format_(records ? format : ReportFormat::Text),
      records_(records),
      stats_on_screen_(stats_on_screen),
      check_(check) {}

void RunReport::BaseFormRead(TextView base_form) {
  // The base form goes only into the JSON objects of derivations outside residue checking.
  base_.clear();
  if (WantsRuleDetail()) AppendUtf8FromText(base_, base_form);
  numbers_.clear();
  told_numbers_ = {};
  applied_.clear();
}

void RunReport::RuleApplied(int number, TextView text, TextView form_after) {
  numbers_.push_back(number);
  if (WantsRuleDetail()) applied_.push_back({number, Utf8FromText(text), Utf8FromText(form_after)});
}

void RunReport::RulesApplied(std::span<const int16_t> numbers) {
  if (WantsRuleDetail()) {
    DerivationEvents::RulesApplied(numbers);
  } else {
    numbers_.insert(numbers_.end(), numbers.begin(), numbers.end());
  }
}

// Texts and forms go only into the JSON objects of derivations outside residue checking.
bool RunReport::WantsRuleDetail() const {
  return format_ == ReportFormat::Json && !residue_active_;
}

void RunReport::WholeDerivation(TextView base_form, std::span<const int16_t> numbers, TextView form,
                                bool completed) {
  if (WantsRuleDetail()) {
    DerivationEvents::WholeDerivation(base_form, numbers, form, completed);
    return;
  }
  // What BaseFormRead and RulesApplied do without rule detail.
  base_.clear();
  applied_.clear();
  numbers_.clear();
  told_numbers_ = numbers;
  SurfaceForm(form, completed);
}

void RunReport::SurfaceForm(TextView form, bool completed) {
  if (residue_active_ || format_ != ReportFormat::Json) return;
  std::string r = "{\"record\":\"derivation\",\"base\":" + JsonString(base_) + ",\"rules\":[";
  for (size_t k = 0; k < applied_.size(); ++k) {
    const AppliedStatement& a = applied_[k];
    if (k > 0) r += ",";
    r += "{\"number\":" + std::to_string(a.number) + ",\"text\":" + JsonString(a.text) +
         ",\"form\":" + JsonString(a.form) + "}";
  }
  r += "],\"surface\":" + JsonString(form) + ",\"completed\":" + (completed ? "true" : "false") +
       "}";
  Emit(r);
}

void RunReport::ResidueRunStarted(Interpreter& in) {
  // A run still open (checking started again inside it) goes no further.
  DiscardUnfinished(in.files);
  residue_active_ = true;
  residue_file_ = Utf8FromCp437(in.batch.name);
  const std::string& report = in.state.TranscriptFileName;
  report_stem_ = report.substr(0, report.size() >= 3 ? report.size() - 3 : 0);
  kept_.clear();
  // Temporary files left by a program that was killed are started afresh.
  for (std::string_view extension : {kKeptTemporary, kChangesTemporary})
    if (in.files.Exists(SiblingName(extension))) (void)in.files.Remove(SiblingName(extension));
  kept_ok_ = kept_file_.Open(in.files, SiblingName(kKeptTemporary));
  temporaries_ = true;
  counts_.clear();
  changes_.clear();
  changes_pending_.clear();
  changes_unwritten_.clear();
  changes_written_ = changes_refused_ = false;
  forms_ = residue_ = 0;
  // The forms the last run derived: "<<" base lines, each followed by its "=?" line.
  previous_.Open(in.files, SiblingName("PRV"));
}

bool RunReport::PairChecked(Interpreter& in, TextView base, TextView expected_line,
                            TextView derived_text, const PairUtf8* utf8) {
  // The pair's texts are made in storage kept from pair to pair (unless a worker made them
  // already), and copied into the pair's own texts only when a record or a change shows
  // them.
  PairResult& p = pair_;
  p.line = in.batch.line - 1;  // the "=?" line was just read
  // Forms that came without UTF-8 are made so here.
  PairUtf8 made;
  const bool made_here = utf8 == nullptr;
  if (made_here) {
    p.base.clear();
    AppendUtf8FromText(p.base, base);
    p.derived.clear();
    AppendUtf8FromText(p.derived, derived_text.substr(2));
    made = {p.base, p.derived, {}};
    utf8 = &made;
  }
  p.expected.clear();
  const auto whole = [&]() -> const PairResult& {
    if (!made_here) {
      p.base.assign(utf8->base);
      p.derived.assign(utf8->derived);
    }
    if (p.expected.empty()) AppendUtf8FromText(p.expected, expected_line.substr(2));
    return p;
  };
  p.pass = SameText(expected_line, derived_text);
  ++forms_;
  if (!p.pass) ++residue_;
  // The form's number and the counts kept in locals: the stores to the counts could
  // otherwise be taken to change them.
  const int32_t form = forms_;
  RuleCount* counts = counts_.data();
  size_t known = counts_.size();
  const auto count = [&](const int number) {
    // One compare for the usual case: a negative number is passed over, a new one makes room.
    if (static_cast<size_t>(number) >= known) {
      if (number < 0) return;
      counts_.resize(number + 1);
      counts = counts_.data();
      known = counts_.size();
    }
    RuleCount& c = counts[number];
    ++c.applications;
    // A statement applied again in the same form counts once among the forms (counted
    // without a branch: a rule of a loop applies several times in a row).
    c.forms += c.last_form != form;
    c.last_form = form;
  };
  for (const int number : numbers_) count(number);
  for (const int16_t number : told_numbers_) count(number);
  told_numbers_ = {};
  const std::optional<std::string_view> old = previous_.Match(utf8->base);
  if (old && (old->size() < 2 || old->substr(2) != utf8->derived))
    AddChange(in, {whole(), std::string(old->substr(2))});
  if (format_ != ReportFormat::Text) EmitPair(whole());
  if (utf8->lines.empty())
    AppendPairLines(kept_, utf8->base, utf8->derived);
  else
    kept_ += utf8->lines;
  if (kept_.size() >= kKeptBuffer) FlushKept();
  return p.pass;
}

namespace {

// A field of the temporary file of changes on a line of its own: backslash, CR and LF
// escaped.
std::string ChangeField(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string FieldText(std::string_view field) {
  std::string out;
  for (size_t k = 0; k < field.size(); ++k) {
    if (field[k] != '\\' || k + 1 == field.size()) {
      out += field[k];
      continue;
    }
    const char c = field[++k];
    out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

// Reads back one change: its line number and whether the pair is right, then base,
// expected, derived and old form, a line each.
std::optional<FormChange> ReadChange(TextReader& reader) {
  const std::optional<Text> head_text = reader.ReadLine();
  if (!head_text) return std::nullopt;
  const std::optional<std::string> head = Utf8FromText(*head_text);
  FormChange c;
  const size_t space = head->find(' ');
  if (space == std::string::npos) return std::nullopt;
  c.pair.line = std::atoi(head->c_str());
  c.pair.pass = head->substr(space + 1) == "1";
  for (std::string* field : {&c.pair.base, &c.pair.expected, &c.pair.derived, &c.old_derived}) {
    const std::optional<Text> line = reader.ReadLine();
    if (!line) return std::nullopt;
    *field = FieldText(Utf8FromText(*line));
  }
  return c;
}

}  // namespace

void RunReport::AddChange(Interpreter& in, FormChange change) {
  if (changes_.size() < kChangesHeld) {
    changes_.push_back(std::move(change));
  } else if (changes_refused_) {
    changes_unwritten_.push_back(std::move(change));
  } else {
    changes_pending_.push_back(std::move(change));
    if (changes_pending_.size() >= kChangesHeld) FlushChanges(in);
  }
}

void RunReport::FlushChanges(Interpreter& in) {
  if (changes_pending_.empty()) return;
  if (!changes_file_.IsOpen() && !changes_refused_) {
    changes_refused_ = !changes_file_.Open(in.files, SiblingName(kChangesTemporary));
  }
  std::string text;
  for (const FormChange& c : changes_pending_) {
    text += std::to_string(c.pair.line) + (c.pair.pass ? " 1" : " 0") + "\r\n";
    for (const std::string* field :
         {&c.pair.base, &c.pair.expected, &c.pair.derived, &c.old_derived})
      text += ChangeField(*field) + "\r\n";
  }
  // The fields are UTF-8 already; reading the file back gives the very bytes.
  if (!changes_refused_ && changes_file_.Write(text)) {
    changes_written_ = true;
    changes_pending_.clear();
    return;
  }
  // The file keeps what it took before; these and all later changes are held.
  changes_refused_ = true;
  changes_file_.Close();
  for (FormChange& c : changes_pending_) changes_unwritten_.push_back(std::move(c));
  changes_pending_.clear();
}

template <typename Show>
bool RunReport::ForEachChange(const DosFiles& files, Show show) const {
  for (const FormChange& c : changes_) show(c);
  bool whole = true;
  if (changes_written_) {
    TextReader reader;
    whole = reader.Open(files, SiblingName(kChangesTemporary));
    while (whole) {
      if (reader.AtEnd()) break;
      std::optional<FormChange> c = ReadChange(reader);
      if (!c)
        whole = false;
      else
        show(*c);
    }
  }
  for (const FormChange& c : changes_unwritten_) show(c);
  return whole;
}

void RunReport::FlushKept() {
  // The forms are written in UTF-8, as every file the program makes anew.
  kept_ok_ = kept_ok_ && kept_file_.Write(kept_);
  // The file is made safe on the disk when the run ends: its writing starts meanwhile.
  if (kept_ok_) kept_file_.StartWriteBack();
  kept_.clear();
}

void RunReport::ResidueRunFinishing(Interpreter& in) {
  FlushChanges(in);
  changes_file_.Close();
  const bool whole = ForEachChange(in.files, [&](const FormChange& c) {
    WriteResLine(in, "Changed <<" + c.pair.base);
    WriteResLine(in, "  " + c.old_derived + " -> " + c.pair.derived + " (" +
                         ChangeKind(c.old_derived == c.pair.expected, c.pair.pass) + ")");
  });
  if (!whole) Fail("cannot read " + SiblingName(kChangesTemporary));
}

std::vector<std::string> RunReport::StatisticsLines(const Interpreter& in) const {
  std::vector<std::string> lines;
  lines.push_back("Rule statistics: " + residue_file_ + ", " + Counted(forms_, "form"));
  std::vector<int> unused;
  for (int s = 1; s < in.rules.NextRuleNumber; ++s) {
    if (!TakesEffect(in.rules.Entry(s).Kind)) continue;
    const RuleCount c = CountOf(s);
    if (c.applications == 0) {
      unused.push_back(s);
      continue;
    }
    lines.push_back("  " + std::to_string(s) + ": applied " + Counted(c.applications, "time") +
                    " in " + Counted(c.forms, "form") + ": " + Utf8FromText(in.rules.Text(s)));
  }
  lines.push_back(unused.empty() ? "Every rule applied." : "Never applied:");
  for (int s : unused)
    lines.push_back("  " + std::to_string(s) + ": " + Utf8FromText(in.rules.Text(s)));
  return lines;
}

void RunReport::ResidueRunFinished(Interpreter& in) {
  const std::vector<std::string> stats = StatisticsLines(in);
  if (stats_on_screen_)
    for (const std::string& line : stats) WriteResLine(in, line);
  EmitEnd(in);
  if (check_ && residue_ > 0) {
    Raise(kCheckResidue);
    reasons_.push_back("Total Residue: " + std::to_string(residue_) + " in " +
                       std::to_string(forms_));
  }
  std::string stats_file;
  for (const std::string& line : stats) stats_file += line + "\r\n";
  const std::string stats_name = SiblingName("STA");
  const bool stats_ok = in.files.WriteAll(stats_name, stats_file);
  previous_.Close();
  FlushKept();
  kept_file_.Close();
  const std::string kept_name = SiblingName("PRV");
  const std::string temporary = SiblingName(kKeptTemporary);
  const bool kept_ok = kept_ok_ && in.files.Replace(temporary, kept_name);
  kept_ok_ = false;
  for (const auto& [ok, name] : {std::pair{stats_ok, stats_name}, std::pair{kept_ok, kept_name}}) {
    if (ok) continue;
    // The file of the last run stays as it was.
    WriteResLine(in, "Cannot write " + Utf8FromCp437(name));
    Fail("cannot write " + name);
  }
  // The temporary forms, when they could not take NAME.PRV's place, and the changes.
  DiscardUnfinished(in.files);
}

void RunReport::ResidueRunEnded(Interpreter& in) {
  residue_active_ = false;
  DiscardUnfinished(in.files);
}

void RunReport::DiscardUnfinished(DosFiles& files) {
  if (!temporaries_) return;
  temporaries_ = false;
  kept_.clear();
  kept_file_.Close();
  kept_ok_ = false;
  changes_file_.Close();
  for (std::string_view extension : {kKeptTemporary, kChangesTemporary}) {
    const std::string name = SiblingName(extension);
    if (files.Exists(name)) (void)files.Remove(name);
  }
  previous_.Close();
  changes_.clear();
  changes_pending_.clear();
  changes_unwritten_.clear();
  changes_written_ = changes_refused_ = false;
}

void RunReport::MessageShown(Interpreter& in, int n) {
  if (!check_) return;
  switch (n) {
    case 1:
      Fail("the transcript or residue report could not be written");
      break;
    case 2:
      Fail("unpaired \"<<\" or \"=?\" line");
      break;
    case 22:
      // A check has no keyboard to name another file: the question is given up.
      Fail(in.state.CurrentFileName + " not found");
      break;
    case 24:
      Fail(in.state.CurrentFileName + " is not of a type that can be loaded");
      break;
    case 48:
    case 49:
      Fail("a derivation hit its limit");
      break;
    default:
      break;
  }
}

void RunReport::ReadingStopped(Interpreter& in, bool interrupted) {
  if (!check_) return;
  if (interrupted) {
    Fail("interrupted");
    return;
  }
  std::string where = in.batch.name;
  if (in.batch.line > 0) where += " line " + std::to_string(in.batch.line);
  Fail("reading stopped at " + where + " by message " + std::to_string(in.state.MessageHistory[0]));
}

void RunReport::BeginFile() {
  residue_active_ = false;
  file_status_ = kCheckPassed;
  reasons_.clear();
}

void RunReport::Fail(std::string reason) {
  Raise(kCheckIncomplete);
  reasons_.push_back(std::move(reason));
}

void RunReport::Raise(int status) {
  if (status > file_status_) file_status_ = status;
  if (status > worst_status_) worst_status_ = status;
}

void RunReport::Emit(const std::string& record) {
  if (format_ == ReportFormat::Text) return;
  if (format_ == ReportFormat::Tap && !tap_started_) {
    *records_ << "TAP version 13\n";
    tap_started_ = true;
  }
  *records_ << record << '\n';
  records_->flush();
}

void RunReport::EmitPair(const PairResult& p) {
  const std::string line = std::to_string(p.line);
  switch (format_) {
    case ReportFormat::Text:
      return;
    case ReportFormat::Tsv:
      Emit("pair\t" + TsvField(residue_file_) + "\t" + line + "\t" + TsvField(p.base) + "\t" +
           TsvField(p.expected) + "\t" + TsvField(p.derived) + "\t" + (p.pass ? "pass" : "fail"));
      return;
    case ReportFormat::Json:
      Emit("{\"record\":\"pair\",\"file\":" + JsonString(residue_file_) + ",\"line\":" + line +
           ",\"base\":" + JsonString(p.base) + ",\"expected\":" + JsonString(p.expected) +
           ",\"derived\":" + JsonString(p.derived) + ",\"pass\":" + (p.pass ? "true" : "false") +
           "}");
      return;
    case ReportFormat::Tap: {
      ++tap_count_;
      std::string r = std::string(p.pass ? "ok " : "not ok ") + std::to_string(tap_count_) + " - " +
                      residue_file_ + ":" + line + " <<" + p.base;
      // A YAML block with what was expected and what came out (JSON strings are YAML).
      r += "\n  ---\n  expected: " + JsonString(p.expected) +
           "\n  derived: " + JsonString(p.derived) + "\n  ...";
      Emit(r);
      return;
    }
  }
}

void RunReport::EmitEnd(const Interpreter& in) {
  if (format_ == ReportFormat::Text) return;
  const std::string file_json = JsonString(residue_file_);
  const std::string file_tsv = TsvField(residue_file_);
  ForEachChange(in.files, [&](const FormChange& c) {
    const std::string kind = ChangeKind(c.old_derived == c.pair.expected, c.pair.pass);
    const std::string line = std::to_string(c.pair.line);
    if (format_ == ReportFormat::Json)
      Emit("{\"record\":\"change\",\"file\":" + file_json + ",\"line\":" + line +
           ",\"base\":" + JsonString(c.pair.base) + ",\"old\":" + JsonString(c.old_derived) +
           ",\"new\":" + JsonString(c.pair.derived) + ",\"change\":\"" + kind + "\"}");
    else if (format_ == ReportFormat::Tsv)
      Emit("change\t" + file_tsv + "\t" + line + "\t" + TsvField(c.pair.base) + "\t" +
           TsvField(c.old_derived) + "\t" + TsvField(c.pair.derived) + "\t" + kind);
    else
      Emit("# changed " + residue_file_ + ":" + line + " <<" + c.pair.base + ": " + c.old_derived +
           " -> " + c.pair.derived + " (" + kind + ")");
  });
  const std::string forms = std::to_string(forms_);
  const std::string residue = std::to_string(residue_);
  if (format_ == ReportFormat::Json)
    Emit("{\"record\":\"total\",\"file\":" + file_json + ",\"forms\":" + forms +
         ",\"residue\":" + residue + "}");
  else if (format_ == ReportFormat::Tsv)
    Emit("total\t" + file_tsv + "\t" + residue + "\t" + forms);
  else
    Emit("# " + residue_file_ + ": Total Residue: " + residue + " in " + forms);
  for (int s = 1; s < in.rules.NextRuleNumber; ++s) {
    if (!TakesEffect(in.rules.Entry(s).Kind)) continue;
    const RuleCount c = CountOf(s);
    const std::string number = std::to_string(s);
    const TextView text = in.rules.Text(s);
    if (format_ == ReportFormat::Json)
      Emit("{\"record\":\"" + std::string(c.applications ? "rule" : "unused") +
           "\",\"file\":" + file_json + ",\"number\":" + number + ",\"text\":" + JsonString(text) +
           ",\"applications\":" + std::to_string(c.applications) +
           ",\"forms\":" + std::to_string(c.forms) + "}");
    else if (format_ == ReportFormat::Tsv)
      Emit(std::string(c.applications ? "rule" : "unused") + "\t" + file_tsv + "\t" + number +
           "\t" + std::to_string(c.applications) + "\t" + std::to_string(c.forms) + "\t" +
           TsvField(text));
    else
      Emit("# rule " + number +
           (c.applications
                ? ": applied " + Counted(c.applications, "time") + " in " + Counted(c.forms, "form")
                : ": never applied"));
  }
}

void RunReport::Finish() {
  if (format_ != ReportFormat::Tap) return;
  Emit("1.." + std::to_string(tap_count_));
}

std::string RunReport::SiblingName(std::string_view extension) const {
  return report_stem_ + std::string(extension);
}

}  // namespace ravek
