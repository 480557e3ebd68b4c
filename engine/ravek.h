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

/* Derivation tables. Derives the count base forms in order and returns the table of their
 * derivations in format ("md", "tex", "csv" or "html"), UTF-8, valid until the next call on
 * wb. With expected (NULL or count forms), each column whose surface form differs from
 * expected[k] is marked and shows it. A derivation stopped by an attention message is left
 * out. NULL for an unknown format or when no derivation is left; ravek_table_error then
 * tells which. */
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
