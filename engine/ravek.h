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
/* One line of a report (UTF-8). */
typedef void (*ravek_report_handler)(void* user, const char* line);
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

/* A feature chart (text, UTF-8) in format "csv" or "tsv" as the bytes of a ".MAX" file:
 * every segment, or those that selection names (blank-separated, "name=newname" renames;
 * NULL or blank: all). The reasons a chart is refused, or the notes on one that is taken
 * (shortened names, "0" cells), go to on_report, a line each, at every call. The bytes
 * are written to out when they fit in capacity. Returns their number, 0 when refused; load
 * them with ravek_load_matrix. */
RAVEK_API size_t ravek_chart_matrix(const char* text, const char* format, const char* selection,
                                    ravek_report_handler on_report, void* user, char* out,
                                    size_t capacity);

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

/* The derivation table of count base forms in format "md", "tex", "csv" or "html": one
 * column per form, one row per rule that applied (labelled by the remark just before the
 * rule, or by its text), the surface forms last. expected may be NULL or hold NULL entries;
 * a column whose surface form differs from its expected form is marked. A derivation that a
 * message stopped is left out. Returns the table (UTF-8), valid until the next call on wb,
 * or NULL for an unknown format or when no derivation is left. */
RAVEK_API const char* ravek_table(ravek_workbench* wb, const char* const* bases,
                                  const char* const* expected, size_t count, const char* format);

/* 1 when every character of text (UTF-8) is one the engine holds in rules and forms; 0
 * when some character would be left out, or text is not UTF-8. */
RAVEK_API int ravek_holds_text(const char* text);

/* The lines of a rule-set or batch file's bytes as a load reads them, in UTF-8, each
 * followed by "\n", written to out (capacity bytes; NUL-terminated when it fits). Returns the
 * length of the whole text without the NUL: when it is not below capacity, call again with
 * a larger buffer. */
RAVEK_API size_t ravek_file_text(const char* bytes, size_t length, char* out, size_t capacity);

/* The fixed text of message number (UTF-8); "" for a number without text. */
RAVEK_API const char* ravek_message_text(int number);

#ifdef __cplusplus
}
#endif

#endif /* RAVEK_H */
