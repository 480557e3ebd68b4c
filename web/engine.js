// The page's side of the engine: one workbench handle of the WebAssembly build, called
// through the C interface (engine/ravek.h). Nothing here derives or checks on its own; it
// moves texts and bytes in and out of the module's memory and gathers the callbacks.
"use strict";

class RavekEngine {
  // module: what createRavekEngine() resolved to.
  constructor(module) {
    this.m = module;
    this.wb = module._ravek_create();
    this.messages = []; // of the call in progress: {number, argument}
    this.lineMessages = [];
    this.rules = [];
    this.mismatches = [];
    this.reports = [];
    const m = module;
    const text = (p) => m.UTF8ToString(p);
    // Callbacks live as long as the page; they write into the arrays of the current call.
    this.onMessage = m.addFunction((user, number, argument) => {
      this.messages.push({ number, argument: text(argument) });
    }, "viii");
    this.onLineMessage = m.addFunction((user, line, number, argument) => {
      this.lineMessages.push({ line, number, argument: text(argument) });
    }, "viiii");
    this.onRule = m.addFunction((user, number, ruleText, form) => {
      this.rules.push({ number, text: text(ruleText), form: text(form) });
    }, "viiii");
    this.onMismatch = m.addFunction((user, index, base, expected, derived) => {
      this.mismatches.push({ index, base: text(base), expected: text(expected), derived: text(derived) });
    }, "viiiii");
    this.onReport = m.addFunction((user, line) => {
      this.reports.push(text(line));
    }, "vii");
    m._ravek_set_message_handler(this.wb, this.onMessage, 0);
  }

  // A NUL-terminated UTF-8 copy of s in the module's memory; free it with m._free.
  cString(s) {
    const size = this.m.lengthBytesUTF8(s) + 1;
    const p = this.m._malloc(size);
    this.m.stringToUTF8(s, p, size);
    return p;
  }

  withBytes(bytes, fn) {
    const p = this.m._malloc(Math.max(1, bytes.length));
    this.m.HEAPU8.set(bytes, p);
    try {
      return fn(p, bytes.length);
    } finally {
      this.m._free(p);
    }
  }

  withString(s, fn) {
    const p = this.cString(s);
    try {
      return fn(p);
    } finally {
      this.m._free(p);
    }
  }

  static messageText(m, number, argument) {
    return m.UTF8ToString(m._ravek_message_text(number)) + (argument || "");
  }

  // Message objects with their text.
  described(list) {
    return list.map((x) => Object.assign({}, x, { text: RavekEngine.messageText(this.m, x.number, x.argument) }));
  }

  // The bytes of a .MAX file. {ok, messages}.
  loadMatrix(bytes) {
    this.messages = [];
    const ok = this.withBytes(bytes, (p, n) => this.m._ravek_load_matrix(this.wb, p, n)) === 1;
    return { ok, messages: this.described(this.messages) };
  }

  // A rule set as typed text: {count, messages: [{line, number, argument, text}]}.
  enterRules(text) {
    this.lineMessages = [];
    const count = this.withString(text, (p) => this.m._ravek_enter_rules(this.wb, p, this.onLineMessage, 0));
    return { count, messages: this.described(this.lineMessages) };
  }

  // Whether the engine holds every character of text (rules and forms with others are refused).
  holds(text) {
    return this.withString(text, (p) => this.m._ravek_holds_text(p)) === 1;
  }

  // The lines of a rule-set or batch file's bytes as text (code page 437 -> UTF-8).
  fileText(bytes) {
    return this.withBytes(bytes, (p, n) => {
      const length = this.m._ravek_file_text(p, n, 0, 0);
      const out = this.m._malloc(length + 1);
      try {
        this.m._ravek_file_text(p, n, out, length + 1);
        return this.m.UTF8ToString(out);
      } finally {
        this.m._free(out);
      }
    });
  }

  // {surface, rules: [{number, text, form}], messages}.
  derive(base) {
    this.rules = [];
    this.messages = [];
    const surface = this.withString(base, (p) => this.m.UTF8ToString(this.m._ravek_derive(this.wb, p, this.onRule, 0)));
    return { base, surface, rules: this.rules, messages: this.described(this.messages) };
  }

  // Runs fn(bases, expected, n) over C arrays of the forms of [{base, expected}]; an
  // expected form left out is a NULL entry.
  withForms(forms, fn) {
    const n = forms.length;
    const bases = this.m._malloc(4 * Math.max(1, n));
    const expected = this.m._malloc(4 * Math.max(1, n));
    const strings = [];
    try {
      forms.forEach((f, k) => {
        const b = this.cString(f.base);
        const e = f.expected === undefined ? 0 : this.cString(f.expected);
        strings.push(b, e);
        this.m.HEAPU32[(bases >> 2) + k] = b;
        this.m.HEAPU32[(expected >> 2) + k] = e;
      });
      return fn(bases, expected, n);
    } finally {
      strings.forEach((p) => p && this.m._free(p));
      this.m._free(bases);
      this.m._free(expected);
    }
  }

  // Residue check of [{base, expected}]: the mismatches, in the order of the pairs.
  check(pairs) {
    this.mismatches = [];
    this.withForms(pairs, (bases, expected, n) => this.m._ravek_check(this.wb, bases, expected, n, 1, this.onMismatch, 0));
    return this.mismatches;
  }

  // The derivation table of [{base, expected}] in format ("md", "tex", "csv", "html"), or
  // null when no derivation finished.
  table(forms, format) {
    return this.withForms(forms, (bases, expected, n) =>
      this.withString(format, (f) => {
        const p = this.m._ravek_table(this.wb, bases, expected, n, f);
        return p ? this.m.UTF8ToString(p) : null;
      }),
    );
  }

  // A feature chart (CSV or TSV text, format "csv" or "tsv") as the matrix, keeping the
  // segments that selection names (blank: all): {ok, reports: [text]}. A refused chart
  // leaves the matrix as it was.
  loadChart(text, format, selection) {
    const slot = this.m._malloc(4);
    try {
      this.m.HEAPU32[slot >> 2] = 0;
      const ok = this.withBytes(new TextEncoder().encode(text), (p, n) => this.withString(selection || "", (sel) =>
        this.m._ravek_load_chart(this.wb, p, n, format === "tsv" ? 1 : 0, sel, slot))) === 1;
      const report = this.m.HEAPU32[slot >> 2];
      return { ok, reports: report ? this.m.UTF8ToString(report).split("\n").filter((l) => l) : [] };
    } finally {
      this.m._free(slot);
    }
  }

  // The current matrix as CSV chart text (the way a chart-made matrix is saved), or null.
  chartText() {
    const p = this.m._ravek_chart(this.wb, 0);
    return p ? this.m.UTF8ToString(p) : null;
  }
}

if (typeof module !== "undefined") module.exports = { RavekEngine };
