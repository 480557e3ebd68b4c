// The message catalogue and the reporting of a message: its number decides its text,
// whether it stops the current line (and the rule), and whether it is held back while a
// file loads or residue checking runs. The showing is the sink's.
#include "engine/diagnostics.h"

#include <array>
#include <cstdlib>

#include "engine/unicode.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

// Values for the last field of a MessageEntry. Texts that lead up to an argument, such as
// "Unidentified Feature: ", carry kOpen; finished statements such as "Bad Parameters" carry
// kLineEnd.
constexpr bool kOpen = false;
constexpr bool kLineEnd = true;

// Texts of the messages that need no special handling, by number; nullptr where a number
// has no text or is drawn by code below.
const MessageEntry* Find(int n) {
  // An entry's position is its message number, and the numbers at the line ends are only notes, so
  // an entry put in or taken out in the middle would shift every later message. A retired number
  // keeps its place with nullptr. Text 84 is split after each \xb3 that stands before a letter
  // because a hex escape takes in every hex digit that follows: F5 or the C of Ctrl would be read
  // as part of it.
  static constexpr std::array<MessageEntry, 96> kTexts = {{
      {nullptr, false, kOpen},                                                            // 0
      {"** Transcription Error **", true, kLineEnd},                                      // 1
      {"** Unpaired <<,=? in Residue Checking File **", true, kLineEnd},                  // 2
      {"** Out of Rule Text Space **", true, kLineEnd},                                   // 3
      {"** Out of Rule Space **", true, kLineEnd},                                        // 4
      {"** Out of Compiled Rule Space **", true, kLineEnd},                               // 5
      {"** Out of Phoneme Space **", true, kLineEnd},                                     // 6
      {"** Out of Symbol Definition Space **", true, kLineEnd},                           // 7
      {"** Out of Abbreviation Expansion Space **", true, kLineEnd},                      // 8
      {"** Out of Feature Space **", true, kLineEnd},                                     // 9
      {"** Cannot Read File Format **", true, kLineEnd},                                  // 10
      {"** Loops Nested Too Deep **", true, kLineEnd},                                    // 11
      {"** More Loop Ends Than Starts **", true, kLineEnd},                               // 12
      {"** Rule Buffer Too Small for Rule **", true, kLineEnd},                           // 13
      {"** Base Form Contains Too Many Syntactic Boundaries ([,]) **", true, kLineEnd},   // 14
      {"** Present State of Rules and Matrix is Inconsistent! **", true, kLineEnd},       // 15
      {"Batch File May Not Change Files Outside This Folder: ", false, kOpen},            // 16
      {nullptr, false, kOpen},                                                            // 17
      {"** Missing Files In Help Subdirectory **", true, kOpen},                          // 18
      {"** Missing Files In Help Subdirectory **", true, kOpen},                          // 19
      {"** Help Index Too Large **", true, kLineEnd},                                     // 20
      {"** Help Table of Contents Too Large **", true, kLineEnd},                         // 21
      {nullptr, false, kOpen},                                                            // 22
      {nullptr, false, kOpen},                                                            // 23
      {nullptr, false, kOpen},                                                            // 24
      {nullptr, false, kOpen},                                                            // 25
      {"Enter File Name: ", false, kOpen},                                                // 26
      {nullptr, false, kOpen},                                                            // 27
      {"Bad Parameters", false, kLineEnd},                                                // 28
      {"Not Identifiable as Rule!", false, kLineEnd},                                     // 29
      {"Cannot Compile Features Without Matrix File", false, kLineEnd},                   // 30
      {"Slash (/) Required!", false, kLineEnd},                                           // 31
      {"Ambiguous Without Bar (__)!", false, kLineEnd},                                   // 32
      {"Overgeneration: Indeterminate Insertion Point", false, kLineEnd},                 // 33
      {"Conflation Used Improperly Outside of Environment", false, kLineEnd},             // 34
      {"Variable Condition Without Variable Index", false, kLineEnd},                     // 35
      {"Variable Index Out of Range (1-9)", false, kLineEnd},                             // 36
      {"Too Many Variable Features in Bundle", false, kLineEnd},                          // 37
      {"Too Many Negative Variable Features in Bundle", false, kLineEnd},                 // 38
      {"Unidentified Feature: ", false, kOpen},                                           // 39
      {"Bad Feature Sign: ", false, kOpen},                                               // 40
      {"Segment Indexes Out of Range", false, kLineEnd},                                  // 41
      {"Invalid Cyclic Category Label", false, kLineEnd},                                 // 42
      {"Cyclic Category Label Too Long", false, kLineEnd},                                // 43
      {"Wrong Size Abbreviation: ", false, kOpen},                                        // 44
      {"Wrong Size Expansion: ", false, kOpen},                                           // 45
      {"Wrong Size Atom: ", false, kOpen},                                                // 46
      {"Meaningless Conflation: Variable Or Parenthesis On Rule Edge", false, kLineEnd},  // 47
      {"Rule Too Conflated -- Too Many ...,(,),{|,|}", false, kLineEnd},                  // 48
      {"Loop Halted. Limit Exceeded Between ", false, kOpen},                             // 49
      {"Unexpected Interruption of Logical Rule", false, kLineEnd},                       // 50
      {"Too Many Open: ", false, kOpen},                                                  // 51
      {"Too Many Close: ", false, kOpen},                                                 // 52
      {"No Brackets in Form", false, kLineEnd},                                           // 53
      {"* Word Contains Illegal Character: ", false, kOpen},                              // 54
      {nullptr, false, kOpen},                                                            // 55
      {"Declared Cyclical Category Not Found in Base Form", false, kLineEnd},             // 56
      {"Ignoring Redefinition of ", false, kOpen},                                        // 57
      {"No Matrix Loaded -- Compiled as String", false, kLineEnd},                        // 58
      {"Unread Rules in File", false, kLineEnd},                                          // 59
      {"* Word Buffer Overflow -- Part of Base Form Lost *", false, kLineEnd},            // 60
      {"Segments Not in One-to-One Correspondence -- ", false, kOpen},                    // 61
      {"Implied Insertion of Last ", false, kOpen},                                       // 62
      {"Implied Deletion of Last ", false, kOpen},                                        // 63
      {nullptr, false, kOpen},                                                            // 64
      {"Unrepresentable Insertion!: ", false, kOpen},                                     // 65
      {nullptr, false, kOpen},                                                            // 66
      {"Not Necessary", false, kLineEnd},                                                 // 67
      {"Delete ALL Rules?", false, kOpen},                                                // 68
      {"No Matching Rule", false, kLineEnd},                                              // 69
      {nullptr, false, kOpen},                                                            // 70
      {nullptr, false, kOpen},                                                            // 71
      {"Transcript Closed.", false, kLineEnd},                                            // 72
      {nullptr, false, kOpen},                                                            // 73
      {"Batch File Read.", false, kLineEnd},                                              // 74
      {"Batch File Interrupted. Stop Reading?", false, kOpen},                            // 75
      {"Batch File Reading Stopped", false, kLineEnd},                                    // 76
      {"Loading..", false, kOpen},                                                        // 77
      {"Loaded.", false, kLineEnd},                                                       // 78
      {"Recompiling..", false, kOpen},                                                    // 79
      {"Recompiled.", false, kLineEnd},                                                   // 80
      {nullptr, false, kOpen},                                                            // 81
      {nullptr, false, kOpen},                                                            // 82
      {nullptr, false, kOpen},                                                            // 83
      {" F1:Save \xb3"
       "F5:Classify \xb3"
       "F6:Compare \xb3"
       "F9:Exit \xb3"
       "Ctrl-Arrow:Scroll \xb3 Cursors + -",
       true, kOpen},  // 84
      {" RETURN: Exit to Matrix \xb3 F3:Move Col/Row \xb3 Ins/Del Col/Row \xb3 abc "
       "&\xe0\xe1\"\x84\x89",
       true, kOpen},                                                         // 85
      {" Del to Confirm Deletion, RETURN to Cancel Deletion", true, kOpen},  // 86
      {" Use Cursor Keys to Go to Destination & Type F3 Again  \xb3 F4 Cancels Move", true,
       kOpen},  // 87
      {" Enter +- Feature Bundles, hit RETURN  (e.g. +voc -cons) \xb3 RETURN to Cancel", true,
       kOpen},                                           // 88
      {" Hit RETURN to Redisplay Matrix", true, kOpen},  // 89
      {" Enter the List of Phonemes to be Compared  -- Use Blanks for Separators", true,
       kOpen},                                                               // 90
      {" ** Unknown Phoneme -- Hit RETURN And Try Again! **", true, kOpen},  // 91
      {" ** Unknown Feature -- Hit RETURN And Try Again! **", true, kOpen},  // 92
      {"Index Rule Output Holds Item Numbers, N->{Bundle}, Literals and Commas Only", false,
       kLineEnd},                                                                // 93
      {"Feature Bundles Are Written in Braces Without Commas: ", false, kOpen},  // 94
      {"No Statement Numbered ", false, kOpen},                                  // 95
  }};
  // The negative test comes first, so the index below lies in 0 to 95. Being static, the table
  // outlives the call and the pointer handed out stays valid.
  if (n < 0 || n >= static_cast<int>(kTexts.size())) return nullptr;
  // A gap in the table looks the same to callers as a number outside it: 17 and 96 both give
  // nullptr.
  return kTexts[n].text ? &kTexts[n] : nullptr;
}

}  // namespace

// Covers the table only. For a number whose text comes from the switch in MessageText, such as 17,
// the result is a default entry, just as for an unknown number, so it does not tell whether a
// message has a text.
MessageEntry CatalogueEntry(int n) {
  const MessageEntry* m = Find(n);
  return m ? *m : MessageEntry{};
}

// The table is asked first, so a case below takes effect only while its table entry is nullptr or
// its number lies outside the table. 22, for example, is a gap in the table and gets its text from
// the switch.
std::string MessageText(int n) {
  if (const MessageEntry* m = Find(n)) return m->text;
  switch (n) {
    case 17:
      return "** Help Index Not Found **";
    case 22:
      return " Not Found.";
    case 23:
      return " Exists.";
    case 24:
      return "Expected File Types: .RVK, .RV?, .MAX, .MX?, .RVB, .CSV or .TSV";
    case 25:
      return "Rules Edited But Not Saved. Save?";
    case 27:
      return "Matrix Edited But Not Saved. Save?";
    case 64:
      return "No Surface Form -- continuing...";
    case 71:
      return "Transcribing to ";
    case 73:
      return "Reading from Batch File...";
    case 81:
      return " Messages Suppressed. (?/sm to see)";
    // IsLateAttention tests the same three constants and so decides how Report treats these
    // messages; a number changed or added here has to be considered there as well.
    case kMessageCharacterNotAvailable:
      return "Character Not Available: ";
    case kMessageLookAlike:
      return "Not a Phoneme: ";
    case kMessageLookAlikeSign:
      return "Not a Notation Sign: ";
    // Numbers with neither a table text nor a case, such as 55, 66 or 70, give an empty string
    // rather than an error.
    default:
      return std::string();
  }
}

// The argument travels through the shared state, not as a parameter of Report, so it must be
// stored before the call. The cut text is built before it is assigned, so argument may itself be a
// view of MessageArgument.
void ReportWith(Workbench& wb, int n, TextView argument) {
  wb.State().MessageArgument = Text(argument.substr(0, kMessageArgumentCapacity));
  Report(wb, n);
}

// Code page 437 has one byte per character, so cutting the bytes before the conversion cannot
// split a character. The converted text selects the TextView overload above, which stores and
// reports it.
void ReportWith(Workbench& wb, int n, std::string_view cp437) {
  ReportWith(wb, n, TextFromCp437(cp437.substr(0, kMessageArgumentCapacity)));
}

// Messages that Report treats as errors although the number ranges it tests would class 93 and 94
// as mere notices. They are shown even while a file loads, enter the history and clear both LineOk
// and RuleOk. 95 is not among them: it is dropped during a load and leaves the flags alone.
bool IsLateAttention(int n) {
  return n == 93 || n == 94 || n == kMessageCharacterNotAvailable || n == kMessageLookAlike ||
         n == kMessageLookAlikeSign;
}

// The steps depend on their order: the argument is cut before it can be logged or shown, a
// held-back message returns before it touches the history or the flags, and the argument is
// cleared only after the sink has been given it.
void Report(Workbench& wb, int n) {
  EngineState& st = wb.State();
  // Comes before the hold-back test, so the sink is told of messages that are then not shown.
  // Without a sink the flags, the history and the log are still kept.
  if (wb.sink) wb.sink->Noted(n);
  // An argument written straight into the state has not passed through ReportWith's cut, so the
  // limit is applied again here.
  if (st.MessageArgument.size() > kMessageArgumentCapacity)
    st.MessageArgument.resize(kMessageArgumentCapacity);
  // "Compiled as string" is noted once until the matrix is cleared, also when the message
  // itself is held back, so that a matrix-free load logs it only once.
  if (n == 58) wb.inventory.CompiledAsString = true;

  // Numbers below 55 pass even during a load: 54 is shown, 58 is logged, 78 vanishes. 55 falls
  // under both this test and the LineOk test below, so it clears LineOk only when it is not held
  // back.
  if ((st.LoadingQuiet || st.ResidueMode) && n >= 55 && !IsLateAttention(n)) {
    // Progress notices and prompts from 66 up are dropped without being counted; only 55 to 65
    // reach the counter and the log.
    if (n >= 66) return;
    // Counting goes on when the log is full, so the count can exceed the number of records and
    // must not be used as an index unchecked.
    ++st.SuppressedCount;
    if (st.SuppressedCount >= 1 && st.SuppressedCount <= kSuppressedLogRecords) {
      // The count is raised first, so the first record goes to index 1 and the last to index
      // kSuppressedLogRecords; the array has to reach that far, and readers start at 1.
      SuppressedRecord& r = st.SuppressedLog[st.SuppressedCount];
      // The rule number is taken at the time of the message, since it moves on as further rules
      // are read.
      r.rule_number = wb.rules.NextRuleNumber;
      // Only 55 to 65 get here, so the number fits into a byte.
      r.message = static_cast<uint8_t>(n);
      r.argument = st.MessageArgument;
    }
    return;
  }

  if (n < 66 || IsLateAttention(n)) {
    // Newest first, moved from the old end so that nothing is overwritten before it is copied: 29,
    // 31, 33 followed by message 40 becomes 40, 29, 31.
    st.MessageHistory[2] = st.MessageHistory[1];
    st.MessageHistory[1] = st.MessageHistory[0];
    st.MessageHistory[0] = static_cast<uint8_t>(n);
  }
  // The flags are only ever cleared here; setting them again before the next line or rule is up to
  // other code.
  if (n <= 55 || IsLateAttention(n)) {
    st.LineOk = false;
    // 16 to 28, mostly about files and help, stop the line but spare the rule: 26 clears LineOk
    // alone, while 29 clears both. The late messages 93 and 94 lie above 28 and clear both.
    if (n < 16 || n > 28) st.RuleOk = false;
  }
  // The flags are already settled when the sink is called, and the argument is still in place.
  if (wb.sink) wb.sink->Show(n, st.MessageArgument);
  // The title screen leaves the argument for the next message.
  if (n != 82) st.MessageArgument.clear();
}

std::string CharacterArgument(char32_t code_point) {
  return CodePointLabel(code_point);
}

// The typed character must come first and the blank must stay the only separator, as
// LookAlikeFromArgument splits there. Both labels have to fit into kMessageArgumentCapacity, or
// ReportWith cuts into the second.
std::string LookAlikeArgument(char32_t typed, char32_t meant) {
  return CodePointLabel(typed) + " " + CodePointLabel(meant);
}

// "U+0430 U+0061" gives 0x430 and 0x61. Without a blank both are 0; a half that cannot be read is
// 0 on its own, so callers need to check each.
std::pair<char32_t, char32_t> LookAlikeFromArgument(TextView argument) {
  const size_t blank = argument.find(' ');
  if (blank == TextView::npos) return {0, 0};
  return {CharacterFromArgument(argument.substr(0, blank)),
          CharacterFromArgument(argument.substr(blank + 1))};
}

char32_t CharacterFromArgument(TextView argument) {
  // At least one character must follow "U+", and the U must be a capital. 0 stands for unreadable,
  // so "U+0000" cannot be told apart from a failure.
  if (argument.size() < 3 || argument.substr(0, 2) != U"U+") return 0;
  // strtoul needs a null-terminated byte string, and end will point into it, so the converted
  // digits are kept in a named variable.
  const std::string hex = Cp437FromText(argument.substr(2));
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  // If no digit was read, end still equals the start. The upper bound also catches overflow, where
  // strtoul returns its largest value: "U+110000" and a far longer number both give 0.
  return end != hex.c_str() && value <= 0x10FFFF ? static_cast<char32_t>(value) : 0;
}

}  // namespace ravek
