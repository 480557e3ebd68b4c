/* The engine's C interface: one opaque workbench per handle (rules, matrix, settings and
 * the record of the last derivation). Texts cross this edge in UTF-8; the bytes of a
 * matrix or a rule-set file are passed as they are stored. A handle is used by one thread
 * at a time; copies are independent and can derive on threads of their own. */
#ifndef RAVEK_H
#define RAVEK_H

#include <stddef.h>

#if defined(__GNUC__)
#define RAVEK_API __attribute__((visibility("default")))
#else
#define RAVEK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ravek_workbench ravek_workbench;

/* A message: its number and its argument (UTF-8, often empty). */
typedef void (*ravek_message_handler)(void* user, int number, const char* argument);
/* A rule that applied: its number, its text and the form after it. */
typedef void (*ravek_rule_handler)(void* user, int number, const char* text, const char* form);
/* A message of one line of a rule set: the line (from 1), the number and the argument. */
typedef void (*ravek_line_message_handler)(void* user, int line, int number, const char* argument);
/* A pair whose derived form differs: its index in the list, and the three forms. */
typedef void (*ravek_mismatch_handler)(void* user, size_t index, const char* base,
                                       const char* expected, const char* derived);

RAVEK_API ravek_workbench* ravek_create(void);
/* An independent copy (with the same message handler); NULL when out of memory. */
RAVEK_API ravek_workbench* ravek_copy(const ravek_workbench* wb);
RAVEK_API void ravek_free(ravek_workbench* wb);

/* Messages go to handler (NULL: they are dropped). */
RAVEK_API void ravek_set_message_handler(ravek_workbench* wb, ravek_message_handler handler,
                                         void* user);

/* The bytes of a ".MAX" file. 1 when they were a matrix; 0 otherwise (message 10). */
RAVEK_API int ravek_load_matrix(ravek_workbench* wb, const char* bytes, size_t length);
/* The bytes of a ".RVK" file; the store is emptied first. Returns the number of statements
 * stored; refused lines are reported through the message handler. */
RAVEK_API int ravek_load_rules(ravek_workbench* wb, const char* bytes, size_t length);
/* One statement of the rule language. 1 when it was stored. */
RAVEK_API int ravek_enter_statement(ravek_workbench* wb, const char* statement);
/* A rule set as typed text (UTF-8, one statement a line). The store is emptied first and
 * every line is entered as if typed: a refused line does not stop the lines after it, as it
 * stops a file load. Its messages go to on_message (if not NULL) with their line number,
 * not to the message handler. Returns the number of statements stored. */
RAVEK_API int ravek_enter_rules(ravek_workbench* wb, const char* text,
                                ravek_line_message_handler on_message, void* user);
RAVEK_API int ravek_statement_count(const ravek_workbench* wb);

/* Derives base_form (the text after "<<"); on_rule, if not NULL, is called for every rule
 * that applied, in order. Returns the surface form (the text after "=?"), valid until the
 * next call on wb. Conditions that took effect are not rules and are not reported. */
RAVEK_API const char* ravek_derive(ravek_workbench* wb, const char* base_form,
                                   ravek_rule_handler on_rule, void* user);

/* Residue check of count pairs (bases[k], expected[k]) on the given number of threads.
 * on_mismatch is called for each pair whose derived form differs, in the order of the
 * pairs. Returns the number of mismatches. */
RAVEK_API size_t ravek_check(ravek_workbench* wb, const char* const* bases,
                             const char* const* expected, size_t count, int threads,
                             ravek_mismatch_handler on_mismatch, void* user);

/* 1 when every character of text (UTF-8, composed to NFC as rules and forms are) is one the
 * engine holds in rules and forms; 0 when some character would be left out, or text is not
 * UTF-8. */
RAVEK_API int ravek_holds_text(const char* text);

/* The lines of a rule-set or batch file's bytes as a load reads them, in UTF-8, each
 * followed by "\n" and cut to the 245 characters a load keeps: a code page 437 file
 * converted; a UTF-8 file (text_encoding.h) in NFC, a byte-order mark skipped, keeping the
 * characters the engine does not hold. Written to out (capacity bytes; NUL-terminated when
 * it fits). Returns the length of the whole text without the NUL: when it is not below
 * capacity, call again with a larger buffer. */
RAVEK_API size_t ravek_file_text(const char* bytes, size_t length, char* out, size_t capacity);

/* Feature charts: a table of segments (rows) and features (columns) with cells "+", "-"
 * and "0", as a spreadsheet writes it in CSV or TSV (UTF-8). */
enum { RAVEK_CHART_CSV = 0, RAVEK_CHART_TSV = 1 };
/* The number with which a chart's report lines reach the message handler: no fixed text,
 * the whole line is the argument. */
enum { RAVEK_REPORT_LINE = 0 };
/* The bytes of a chart as the matrix, as ravek_load_matrix does with a ".MAX" file.
 * selection: the segments to keep, names separated by blanks (as the chart spells them),
 * "name=new" keeping one under a new name; NULL or "" keeps every row, which is refused
 * when there are more than the matrix holds. Returns 1 when the matrix was built; 0
 * otherwise (the matrix is left as it was, and message 10 is reported). The report lines
 * (why nothing was built; or the shortened feature names, the "0" cells read as "-" and
 * the segments with equal values) are returned in *report when report is not NULL, as one
 * text of lines ending in "\n", valid until the next call on wb; with report NULL each
 * line goes to the message handler as RAVEK_REPORT_LINE. */
RAVEK_API int ravek_load_chart(ravek_workbench* wb, const char* bytes, size_t length, int format,
                               const char* selection, const char** report);
/* The current matrix as chart text in format (a header row "segment" and the feature
 * names, a row per segment, CR LF line ends), as ravek_load_chart reads it back; valid
 * until the next call on wb. NULL when there is no matrix or the format is unknown. */
RAVEK_API const char* ravek_chart(ravek_workbench* wb, int format);
/* Derivation tables. Derives the count base forms in order and returns the table of their
 * derivations in format ("md", "tex", "csv" or "html"), UTF-8, valid until the next call on
 * wb. With expected (NULL or count forms, an entry NULL for a form that has none), each
 * column whose surface form differs from expected[k] is marked and shows it. A derivation stopped
 * by an attention message is left out. NULL for an unknown format or when no derivation is left;
 * ravek_table_error then tells which. */
RAVEK_API const char* ravek_table(ravek_workbench* wb, const char* const* bases,
                                  const char* const* expected, size_t count, const char* format);
/* Why the last ravek_table call on wb returned NULL (UTF-8); "" after one that did not. */
RAVEK_API const char* ravek_table_error(const ravek_workbench* wb);

/* The fixed text of message number (UTF-8); "" for a number without text. */
RAVEK_API const char* ravek_message_text(int number);

#ifdef __cplusplus
}
#endif

#endif /* RAVEK_H */
