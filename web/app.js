// The page: matrix, rules and base forms in, derivations, residue marks, the step-through
// view and the derivation table out. All the linguistics is the engine's (engine.js calls
// its C interface); this file keeps the page's state and draws it.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const IPA = [
    "ɑ", "æ", "ɐ", "ɒ", "ə", "ɛ", "ɜ", "ɪ", "ɨ", "ʉ", "ʊ", "ɔ", "ø", "œ", "ɯ", "ʌ", "ɤ", "y",
    "ʃ", "ʒ", "θ", "ð", "ŋ", "ɲ", "ɳ", "ɾ", "ɹ", "ʁ", "χ", "ɣ", "ʔ", "ɦ", "ç", "ʝ", "ɸ", "β",
    "ɬ", "ʎ", "ʀ", "ʕ", "ħ", "ɗ", "ɓ", "ː", "ˈ", "ˌ", "ʰ", "ʲ", "ʷ", "̃", "ä", "ö", "ü",
  ];

  // The page's state: what a saved file and a shared link hold.
  // matrix: the bytes of a .MAX file; chart: the CSV text of a matrix made from a chart.
  const state = { matrixName: "", matrix: null, chart: null, rules: "", forms: "" };
  // What the test script and a curious teacher can read.
  const page = (window.ravekPage = { ready: false, timings: {}, results: [], mismatches: [] });
  let engine = null;
  let chosen = -1;
  let step = 0;
  let lastField = null;

  function setStatus(id, text, bad) {
    const el = $(id);
    el.textContent = text;
    el.style.color = bad ? "var(--bad)" : "";
  }

  // Bytes <-> base64 (saved files and links carry the matrix this way).
  function toBase64(bytes) {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  const utf8 = new TextEncoder();
  const fromUtf8 = new TextDecoder();

  // ---- matrix ----
  function useMatrix(name, bytes) {
    const r = engine.loadMatrix(bytes);
    if (!r.ok) {
      // The engine has no matrix now, and neither has the page's state.
      state.matrixName = "";
      state.matrix = null;
      state.chart = null;
      setStatus("matrix-status", name + ": " + r.messages.map((m) => m.text).join("; "), true);
      return false;
    }
    state.matrixName = name;
    state.matrix = bytes;
    state.chart = null;
    setStatus("matrix-status", "Matrix " + name + " (" + bytes.length + " bytes).");
    $("chart-reports").replaceChildren();
    return true;
  }

  // "tsv" for a .TSV name or a text with tabs, else "csv".
  function chartFormat(name, text) {
    if (/\.tsv$/i.test(name)) return "tsv";
    if (/\.csv$/i.test(name)) return "csv";
    return text.includes("\t") ? "tsv" : "csv";
  }

  // A chart made matrix is kept as the engine writes it back, as CSV: that is what a saved
  // file and a link hold for it.
  function useChart(name, text, selection) {
    if (!engine) return false;
    const r = engine.loadChart(text, chartFormat(name, text), selection === undefined ? $("chart-keep").value : selection);
    if (r.ok) {
      state.matrixName = name.replace(/\.[^.]*$/, "") + ".MAX";
      state.matrix = null;
      state.chart = engine.chartText();
      setStatus("matrix-status", "Matrix from the chart " + name + ".");
      enterRules();
    } else setStatus("matrix-status", name + " was not taken as the matrix:", true);
    $("chart-reports").replaceChildren(...r.reports.map((line) => {
      const li = document.createElement("li");
      li.textContent = line;
      return li;
    }));
    return r.ok;
  }

  // The characters of text that the engine leaves out of rules and forms (composed first,
  // as the engine composes them: a letter typed as base and mark is the letter).
  const heldCache = new Map();
  function unheld(text) {
    const out = new Set();
    for (const ch of text.normalize("NFC")) {
      if (!heldCache.has(ch)) heldCache.set(ch, engine.holds(ch));
      if (!heldCache.get(ch)) out.add(ch);
    }
    return [...out];
  }
  function showUnheld(id, text) {
    const left = unheld(text);
    setStatus(id, left.length ? "Refused, as ravek does not hold them yet: " + left.join(" ") : "", true);
  }

  // ---- rules ----
  function enterRules() {
    if (!engine) return; // still starting: the rules are entered once it is ready
    state.rules = $("rules").value;
    const r = engine.enterRules(state.rules);
    const list = $("rule-messages");
    list.replaceChildren();
    for (const m of r.messages) {
      const li = document.createElement("li");
      const line = document.createElement("span");
      line.className = "line";
      line.textContent = "line " + m.line;
      li.append(line, m.text);
      li.dataset.line = m.line;
      list.append(li);
    }
    const refused = new Set(r.messages.map((m) => m.line)).size;
    setStatus("rules-status", r.count + (r.count === 1 ? " statement" : " statements") + " stored" +
      (refused ? ", " + refused + (refused === 1 ? " line" : " lines") + " refused:" : "."), refused > 0);
    derive();
  }

  // ---- base forms ----
  // "base" or "base =? expected", one a line.
  function parseForms(text) {
    const out = [];
    for (const raw of text.split(/\r?\n/)) {
      const line = raw.trim();
      if (!line) continue;
      const at = line.indexOf("=?");
      if (at < 0) out.push({ base: line });
      else out.push({ base: line.slice(0, at).trim(), expected: line.slice(at + 2).trim() });
    }
    return out.filter((f) => f.base);
  }

  // The <<, =? pairs of a batch file's text as lines of the forms box.
  function formsFromBatch(text) {
    const entries = [];
    for (const line of text.split("\n")) {
      if (line.startsWith("<<")) entries.push({ base: line.slice(2) });
      else if (line.startsWith("=?") && entries.length && entries[entries.length - 1].expected === undefined)
        entries[entries.length - 1].expected = line.slice(2);
    }
    return entries.map((e) => (e.expected === undefined ? e.base : e.base + " =? " + e.expected)).join("\n");
  }

  function cell(tr, text, className) {
    const td = document.createElement("td");
    if (className) td.className = className;
    td.textContent = text;
    tr.append(td);
    return td;
  }

  function derive() {
    if (!engine) return;
    state.forms = $("forms").value;
    showUnheld("forms-unheld", state.forms);
    const forms = parseForms(state.forms);
    const t0 = performance.now();
    const results = forms.map((f) => Object.assign(engine.derive(f.base), { expected: f.expected }));
    const t1 = performance.now();
    // The residue check is the engine's own, on the pairs that have an expected form.
    const pairs = [];
    const rowOfPair = [];
    results.forEach((r, k) => {
      if (r.expected !== undefined) {
        pairs.push({ base: r.base, expected: r.expected });
        rowOfPair.push(k);
      }
    });
    const t2 = performance.now();
    const mismatches = pairs.length ? engine.check(pairs) : [];
    const t3 = performance.now();
    const bad = new Map(mismatches.map((m) => [rowOfPair[m.index], m]));

    const body = $("results").tBodies[0];
    body.replaceChildren();
    results.forEach((r, k) => {
      const tr = document.createElement("tr");
      tr.dataset.row = k;
      if (r.expected !== undefined) tr.className = bad.has(k) ? "mismatch" : "match";
      cell(tr, r.base, "base");
      cell(tr, r.surface, "surface");
      cell(tr, r.expected === undefined ? "" : r.expected, "expected");
      const td = cell(tr, "", r.messages.length ? "messages-cell" : "rules");
      if (r.messages.length) td.textContent = r.messages.map((m) => m.text).join("; ");
      else if (r.rules.length) {
        const ol = document.createElement("ol");
        for (const rule of r.rules) {
          const li = document.createElement("li");
          li.value = rule.number;
          li.textContent = rule.text + "  →  " + rule.form;
          ol.append(li);
        }
        td.append(ol);
      } else td.textContent = "no rule applied";
      tr.addEventListener("click", () => choose(k));
      body.append(tr);
    });
    if (pairs.length)
      setStatus("residue-summary", "Total Residue: " + mismatches.length + " in " + pairs.length +
        " (checked in " + (t3 - t2).toFixed(2) + " ms)", mismatches.length > 0);
    else setStatus("residue-summary", "");

    page.results = results;
    page.mismatches = mismatches;
    page.timings.derive = t1 - t0;
    if (pairs.length) page.timings.check = t3 - t2;
    if (results.length && page.timings.firstDerivation === undefined) {
      page.timings.firstDerivation = performance.now();
      $("timings").textContent = "First derivation " + page.timings.firstDerivation.toFixed(0) +
        " ms after the page began to load (engine ready at " + page.timings.engineReady.toFixed(0) + " ms).";
    }
    choose(Math.min(Math.max(chosen, 0), results.length - 1));
    drawTable();
  }

  // ---- step-through ----
  function choose(k) {
    chosen = k;
    step = 0;
    for (const tr of $("results").tBodies[0].rows) tr.classList.toggle("chosen", Number(tr.dataset.row) === k);
    drawStep();
  }

  // The steps of a derivation: the base form, each rule that applied, and the surface form
  // (a condition can still change the form after the last rule).
  function stepsOf(r) {
    return [{ where: "base form", rule: "<< " + r.base, form: r.base }]
      .concat(r.rules.map((x, k) => ({ where: "rule " + (k + 1) + " of " + r.rules.length, rule: x.number + "  " + x.text, form: x.form })))
      .concat([{ where: "surface form", rule: "=?", form: r.surface }]);
  }

  function drawStep() {
    const r = page.results[chosen];
    const steps = r ? stepsOf(r) : [];
    step = Math.max(0, Math.min(step, steps.length - 1));
    const s = steps[step] || { where: "", rule: "", form: "" };
    $("step-where").textContent = r ? r.base + ": " + s.where : "";
    $("step-rule").textContent = s.rule;
    $("step-form").textContent = s.form;
  }

  // ---- derivation table ----
  const tableExtensions = { md: "md", tex: "tex", csv: "csv", html: "html" };
  let tableText = null;
  function drawTable() {
    if (!engine) return;
    const forms = page.results.map((r) => ({ base: r.base, expected: r.expected }));
    tableText = forms.length ? engine.table(forms, $("table-format").value) : "";
    if (tableText === null) {
      setStatus("table-status", "No derivation to set out.", true);
      $("table-out").textContent = "";
    } else {
      setStatus("table-status", "");
      $("table-out").textContent = tableText;
    }
  }

  function download(name, text, type) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], { type }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  // ---- saving and sharing ----
  function snapshot(withMatrix) {
    const s = { format: "ravek-page", version: 1, matrixName: state.matrixName, rules: state.rules, forms: state.forms };
    if (withMatrix && state.matrix) s.matrix = toBase64(state.matrix);
    if (withMatrix && state.chart) s.chart = state.chart;
    return s;
  }

  function restore(s) {
    if (!s || s.format !== "ravek-page") throw new Error("not a saved ravek page");
    if (s.matrix) useMatrix(s.matrixName || "matrix", fromBase64(s.matrix));
    else if (s.chart) useChart((s.matrixName || "CHART.MAX").replace(/\.MAX$/i, ".CSV"), s.chart, "");
    $("rules").value = s.rules || "";
    $("forms").value = s.forms || "";
    enterRules();
  }

  // A link holds the rules, the forms and the matrix, as base64url of the JSON.
  function shareLink() {
    const b64 = toBase64(utf8.encode(JSON.stringify(snapshot(true))));
    const url = location.href.replace(/#.*$/, "") + "#s=" + b64.replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    return url;
  }

  function fromLink(hash) {
    const b64 = hash.slice(3).replace(/-/g, "+").replace(/_/g, "/");
    restore(JSON.parse(fromUtf8.decode(fromBase64(b64))));
  }

  // ---- demo ----
  function loadDemo() {
    if (!engine) return; // the start-up loads it when the address says #demo
    const demo = window.RAVEK_DEMO;
    if (!demo) {
      setStatus("page-status", "This copy of the page was built without the demo.", true);
      return;
    }
    useMatrix("DEMO.MAX", fromBase64(demo["DEMO.MAX"]));
    $("rules").value = engine.fileText(fromBase64(demo["DEMO.RVK"]));
    $("forms").value = formsFromBatch(engine.fileText(fromBase64(demo["CHECK.RVB"])));
    enterRules();
    setStatus("page-status", "The demo: DEMO.MAX, DEMO.RVK and the residue file CHECK.RVB.");
  }

  // ---- wiring ----
  function readFile(input, fn) {
    const f = input.files && input.files[0];
    if (!f || !engine) return;
    f.arrayBuffer().then((buf) => fn(f.name, new Uint8Array(buf)));
    input.value = "";
  }

  function debounce(fn, ms) {
    let t = 0;
    return () => {
      clearTimeout(t);
      t = setTimeout(fn, ms);
    };
  }

  function wire() {
    const palette = $("palette");
    for (const ch of IPA) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = ch === "̃" ? "◌̃" : ch;
      b.title = "Insert " + ch;
      b.dataset.letter = ch;
      b.addEventListener("mousedown", (e) => e.preventDefault()); // keep the cursor where it is
      b.addEventListener("click", () => insert(ch));
      palette.append(b);
    }
    for (const id of ["rules", "forms", "chart-text", "chart-keep"]) $(id).addEventListener("focus", () => (lastField = $(id)));
    $("rules").addEventListener("input", debounce(enterRules, 250));
    $("forms").addEventListener("input", debounce(derive, 250));
    $("matrix-file").addEventListener("change", (e) => readFile(e.target, (name, bytes) => useMatrix(name, bytes) && enterRules()));
    $("chart-file").addEventListener("change", (e) => readFile(e.target, (name, bytes) => {
      $("chart-text").value = fromUtf8.decode(bytes);
      $("chart-text").dataset.name = name;
      useChart(name, $("chart-text").value);
    }));
    $("chart-text").addEventListener("input", () => delete $("chart-text").dataset.name);
    $("chart-use").addEventListener("click", () => useChart($("chart-text").dataset.name || "CHART.CSV", $("chart-text").value));
    $("chart-start").addEventListener("click", () => {
      const chart = window.RAVEK_DEMO && window.RAVEK_DEMO["IPABASES.CSV"];
      if (!chart) setStatus("matrix-status", "This copy of the page was built without the PanPhon chart.", true);
      else {
        $("chart-text").value = fromUtf8.decode(fromBase64(chart));
        $("chart-text").dataset.name = "IPABASES.CSV";
        $("chart-text").closest("details").open = true;
        useChart("IPABASES.CSV", $("chart-text").value);
      }
    });
    $("rules-file").addEventListener("change", (e) => readFile(e.target, (name, bytes) => {
      $("rules").value = engine.fileText(bytes);
      enterRules();
    }));
    $("batch-file").addEventListener("change", (e) => readFile(e.target, (name, bytes) => {
      $("forms").value = formsFromBatch(engine.fileText(bytes));
      derive();
    }));
    $("step-first").addEventListener("click", () => { step = 0; drawStep(); });
    $("step-back").addEventListener("click", () => { step -= 1; drawStep(); });
    $("step-next").addEventListener("click", () => { step += 1; drawStep(); });
    $("step-last").addEventListener("click", () => { step = Infinity; drawStep(); });
    $("table-format").addEventListener("change", drawTable);
    $("table-copy").addEventListener("click", () => {
      if (tableText) navigator.clipboard.writeText(tableText).then(() => setStatus("table-status", "Copied."), () => setStatus("table-status", "The browser did not allow copying; select the text below.", true));
    });
    $("table-download").addEventListener("click", () => {
      const f = $("table-format").value;
      if (tableText) download("derivations." + tableExtensions[f], tableText, f === "html" ? "text/html" : "text/plain");
    });
    $("demo").addEventListener("click", () => {
      if (location.hash === "#demo") loadDemo();
      else location.hash = "demo"; // hashchange loads it
    });
    $("save").addEventListener("click", () => download("ravek-page.json", JSON.stringify(snapshot(true), null, 1), "application/json"));
    $("open-state").addEventListener("change", (e) => readFile(e.target, (name, bytes) => {
      try {
        restore(JSON.parse(fromUtf8.decode(bytes)));
        setStatus("page-status", "Opened " + name + ".");
      } catch (err) {
        setStatus("page-status", name + ": " + err.message, true);
      }
    }));
    $("share").addEventListener("click", () => {
      const link = $("share-link");
      link.value = shareLink();
      link.hidden = false;
      link.select();
      if (navigator.clipboard) navigator.clipboard.writeText(link.value).catch(() => {});
    });
  }

  function insert(ch) {
    const el = lastField || $("forms");
    const start = el.selectionStart, end = el.selectionEnd;
    el.setRangeText(ch, start, end, "end");
    el.focus();
    el.dispatchEvent(new Event("input"));
  }

  // #demo and #s=... also work when the address changes on an open page.
  function openAddress() {
    const hash = location.hash;
    try {
      if (hash === "#demo") loadDemo();
      else if (hash.startsWith("#s=")) fromLink(hash);
      else return false;
    } catch (err) {
      setStatus("page-status", "The link could not be read: " + err.message, true);
    }
    return true;
  }

  wire();
  window.addEventListener("hashchange", openAddress);
  createRavekEngine().then((module) => {
    engine = new RavekEngine(module);
    page.timings.engineReady = performance.now();
    for (const b of $("palette").children) {
      const held = engine.holds(b.dataset.letter);
      b.classList.toggle("unheld", !held);
      if (!held) b.title += " (ravek does not hold it yet: rules and forms with it are refused)";
    }
    page.engine = engine;
    setStatus("page-status", "Ready. Load a matrix and rules, or the demo.");
    if (!openAddress() && ($("rules").value || $("forms").value)) enterRules(); // typed while it started
    page.ready = true;
  });
})();
