// The page in a real browser: headless chromium driven over the DevTools protocol, with
// node's own test runner. It opens the demo, enters the demo files as a user would (file
// inputs, typing), checks the derived forms and residue marks against build/ravek run on
// copies of the same files, and keeps a screenshot and the timings in build-web/test-web/.
//
//   node --experimental-websocket web/tools/test-web.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const site = path.join(root, "build-web", "web", "index.html");
const artifacts = path.join(root, "build-web", "test-web");
const ravek = path.join(root, "build", "ravek");
const report = {};

let work; // temporary folder: copies of examples/ and the browser profile
let browser;
let cdp;

// ---- a minimal DevTools protocol client over one page session ----
class Cdp {
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.pending = new Map();
    this.waiters = [];
    ws.addEventListener("message", (e) => {
      const msg = JSON.parse(e.data);
      if (msg.id && this.pending.has(msg.id)) {
        const { resolve, reject } = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(msg.error.message));
        else resolve(msg.result);
      } else if (msg.method) {
        this.waiters = this.waiters.filter((w) => !(w.method === msg.method && (w.resolve(msg.params), true)));
      }
    });
  }
  send(method, params = {}, sessionId = this.sessionId) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  once(method) {
    return new Promise((resolve) => this.waiters.push({ method, resolve }));
  }
  // Evaluates expression in the page and returns its value.
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
    return r.result.value;
  }
  async until(expression, what, ms = 15000) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await this.eval(expression);
      if (v) return v;
      if (Date.now() > end) throw new Error("timed out waiting for " + what);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  async open(url) {
    await this.send("Page.navigate", { url: "about:blank" });
    const loaded = this.once("Page.loadEventFired");
    await this.send("Page.navigate", { url });
    await loaded;
    await this.until("window.ravekPage && window.ravekPage.ready", "the engine");
  }
  async setFile(selector, file) {
    const { root: doc } = await this.send("DOM.getDocument");
    const { nodeId } = await this.send("DOM.querySelector", { nodeId: doc.nodeId, selector });
    await this.send("DOM.setFileInputFiles", { nodeId, files: [file] });
  }
  async type(selector, text) {
    await this.eval(`(() => { const el = document.querySelector(${JSON.stringify(selector)});
      el.focus(); el.value = ${JSON.stringify(text)}; el.dispatchEvent(new Event("input")); })()`);
  }
}

// The rows of the results table as data.
const rowsExpr = `[...document.querySelectorAll("#results tbody tr")].map((tr) => ({
  base: tr.querySelector(".base").textContent, surface: tr.querySelector(".surface").textContent,
  expected: tr.querySelector(".expected").textContent, mark: [...tr.classList].filter((c) => c !== "chosen").join(" ") }))`;

// Runs build/ravek on a batch file in the copy of examples/: its residue report as lines
// (decoded by the page's engine from the file's code page 437 bytes) and the wall time.
async function terminalCheck(batch, options = []) {
  const dir = path.join(work, "examples");
  const res = path.join(dir, batch.replace(/\.RVB$/, ".RES"));
  fs.rmSync(res, { force: true });
  const t0 = process.hrtime.bigint();
  const run = spawnSync(ravek, [...options, "L/" + batch, "X"], { cwd: dir, input: "", timeout: 60000 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  assert.equal(run.status, 0, `ravek L/${batch} X: ${run.stderr}`);
  const bytes = fs.readFileSync(res).toString("base64");
  const text = await cdp.eval(`(() => { const s = atob(${JSON.stringify(bytes)});
    const b = Uint8Array.from(s, (c) => c.charCodeAt(0)); return ravekPage.engine.fileText(b); })()`);
  const lines = text.split("\n");
  // After the stamp: records of three lines ("<<base", "  expected", "* derived"), then the total.
  const total = lines.find((l) => l.startsWith("Total Residue: "));
  const mismatches = [];
  for (let k = 0; k < lines.length; ++k)
    if (lines[k].startsWith("<<") && lines[k + 2]?.startsWith("* "))
      mismatches.push({ base: lines[k].slice(2), expected: lines[k + 1].slice(2), derived: lines[k + 2].slice(2) });
  return { total, mismatches, ms };
}

// The same calls natively (bench/bench_capi, Google Benchmark): milliseconds per call, by
// the page's name for it; null when the benchmarks were not built.
function nativeTimes() {
  const bench = path.join(root, "build", "bench", "bench_capi");
  if (!fs.existsSync(bench)) return null;
  const run = spawnSync(bench, ["--benchmark_format=json", "--benchmark_min_time=0.2"], { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const names = { BM_PageEnterRules: "enterRules", BM_PageDeriveDemo: "deriveAll", BM_PageCheckDemo: "check",
    BM_PageTableDemo: "table", BM_PageLoadChart: "loadChart" };
  const out = {};
  for (const b of JSON.parse(run.stdout).benchmarks) {
    assert.ok(!b.error_occurred, b.name + ": " + b.error_message);
    out[names[b.name]] = b.real_time / (b.time_unit === "ns" ? 1e6 : b.time_unit === "us" ? 1e3 : 1);
  }
  return out;
}

before(async () => {
  assert.ok(fs.existsSync(site), "build the page first: make web");
  assert.ok(fs.existsSync(ravek), "build the program first: make build");
  work = fs.mkdtempSync(path.join(os.tmpdir(), "ravek-web-"));
  fs.cpSync(path.join(root, "examples"), path.join(work, "examples"), { recursive: true });
  fs.mkdirSync(artifacts, { recursive: true });
  const profile = path.join(work, "profile");
  // No background connections (a closed network refuses them, many at a time); chromium
  // runs as root only without its sandbox.
  const flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic", "--remote-debugging-port=0",
    "--user-data-dir=" + profile, "--window-size=1280,1600"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  browser = spawn("chromium", [...flags, "about:blank"], { stdio: "ignore" });
  const portFile = path.join(profile, "DevToolsActivePort");
  const end = Date.now() + 30000;
  while (!fs.existsSync(portFile) || fs.readFileSync(portFile, "utf8").split("\n").length < 2) {
    if (Date.now() > end) throw new Error("chromium did not start");
    await new Promise((r) => setTimeout(r, 50));
  }
  const [port, wsPath] = fs.readFileSync(portFile, "utf8").split("\n");
  const ws = new WebSocket(`ws://127.0.0.1:${port}${wsPath}`);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
  cdp = new Cdp(ws);
  const { targetId } = await cdp.send("Target.createTarget", { url: "about:blank" });
  cdp.sessionId = (await cdp.send("Target.attachToTarget", { targetId, flatten: true })).sessionId;
  for (const domain of ["Page", "Runtime", "DOM"]) await cdp.send(domain + ".enable");
  await cdp.send("Emulation.setDeviceMetricsOverride", { width: 1280, height: 1600, deviceScaleFactor: 1, mobile: false });
});

// The page's files, and the .wasm that the engine script carries inside as base64.
function sizes() {
  const dir = path.dirname(site);
  const script = fs.readFileSync(path.join(dir, "ravek-engine.js"), "utf8");
  const wasm = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(script);
  report.wasmBytes = wasm ? Buffer.from(wasm[1], "base64").length : null;
  report.engineScriptBytes = Buffer.byteLength(script);
  report.pageBytes = fs.readdirSync(dir).reduce((n, f) => n + fs.statSync(path.join(dir, f)).size, 0);
}

after(async () => {
  sizes();
  cdp?.ws.close();
  if (browser && browser.exitCode === null) {
    const exited = new Promise((resolve) => browser.once("exit", resolve));
    browser.kill();
    await exited;
  }
  if (work) fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(artifacts, { recursive: true });
  fs.writeFileSync(path.join(artifacts, "report.json"), JSON.stringify(report, null, 2) + "\n");
  console.log("timings and sizes:", JSON.stringify(report, null, 2));
});

test("#demo shows the demo's derivations at once, with no residue", async () => {
  await cdp.open(pathToFileURL(site).href + "#demo");
  await cdp.until("ravekPage.timings.firstDerivation !== undefined", "the first derivation");
  report.firstDerivationMs = await cdp.eval("ravekPage.timings.firstDerivation");
  report.engineReadyMs = await cdp.eval("ravekPage.timings.engineReady");
  const rows = await cdp.eval(rowsExpr);
  assert.equal(rows.length, 22);
  assert.ok(rows.every((r) => r.mark === "match" && r.surface === r.expected), JSON.stringify(rows));
  const terminal = await terminalCheck("CHECK.RVB");
  assert.equal(terminal.total, "Total Residue: 0 in 22");
  assert.match(await cdp.eval(`document.getElementById("residue-summary").textContent`), /^Total Residue: 0 in 22 /);
  const shot = await cdp.send("Page.captureScreenshot", { format: "png" });
  fs.writeFileSync(path.join(artifacts, "demo.png"), Buffer.from(shot.data, "base64"));

  // The page's calls on the demo timed in the page, natively, and the program's whole run
  // of the residue file, all in the same run.
  const repeats = 200;
  report.pageMs = await cdp.eval(`(() => {
    const e = ravekPage.engine, forms = ravekPage.results.map((r) => ({ base: r.base, expected: r.expected }));
    const rules = document.getElementById("rules").value;
    const chart = new TextDecoder().decode(Uint8Array.from(atob(RAVEK_DEMO["IPABASES.CSV"]), (c) => c.charCodeAt(0)));
    const time = (fn) => { const t0 = performance.now(); for (let k = 0; k < ${repeats}; ++k) fn(); return (performance.now() - t0) / ${repeats}; };
    const scratch = new RavekEngine(ravekPage.engine.m); // charts replace the matrix: not the page's
    if (!scratch.loadChart(chart, "csv", "p t k b d m n s l a e i o u").ok) throw new Error("chart refused");
    return {
      enterRules: time(() => e.enterRules(rules)),
      deriveAll: time(() => forms.forEach((f) => e.derive(f.base))),
      check: time(() => e.check(forms)),
      table: time(() => e.table(forms, "md")),
      loadChart: time(() => scratch.loadChart(chart, "csv", "p t k b d m n s l a e i o u")),
    };
  })()`);
  report.nativeMs = nativeTimes();
  // The whole residue run of the demo: in the page the demo button (matrix, rules, every
  // derivation, the check, the table drawn), in the program a plain-mode run of CHECK.RVB
  // from start to exit (with its report, statistics and forms files), and the program's
  // start and exit alone. The best of several runs each.
  report.pageDemoRunMs = await cdp.eval(`(() => {
    const runs = [];
    for (let k = 0; k < 20; ++k) {
      const t0 = performance.now();
      document.getElementById("demo").click();
      runs.push(performance.now() - t0);
    }
    return Math.min(...runs);
  })()`);
  assert.equal(await cdp.eval(`document.querySelectorAll("#results tbody tr.match").length`), 22);
  const best = async (fn) => {
    const runs = [];
    for (let k = 0; k < 5; ++k) runs.push(await fn());
    return Math.min(...runs);
  };
  report.terminalRunMs = await best(async () => (await terminalCheck("CHECK.RVB")).ms);
  report.terminalRunOneJobMs = await best(async () => (await terminalCheck("CHECK.RVB", ["--jobs", "1"])).ms);
  report.terminalStartMs = await best(async () => {
    const t0 = process.hrtime.bigint();
    const run = spawnSync(ravek, ["X"], { cwd: path.join(work, "examples"), input: "", timeout: 60000 });
    assert.equal(run.status, 0);
    return Number(process.hrtime.bigint() - t0) / 1e6;
  });
});

test("files entered by hand give the program's derivations and residue marks", async () => {
  await cdp.open(pathToFileURL(site).href);
  const ex = (name) => path.join(work, "examples", name);
  await cdp.setFile("#matrix-file", ex("DEMO.MAX"));
  await cdp.until(`document.getElementById("matrix-status").textContent.startsWith("Matrix DEMO.MAX")`, "the matrix");
  await cdp.setFile("#rules-file", ex("DEMO.RVK"));
  await cdp.until(`document.getElementById("rules").value.length > 0`, "the rules");
  assert.equal(await cdp.eval(`document.getElementById("rules-status").textContent`), "32 statements stored.");

  // ERRORS.RVB holds three deliberate mistakes: the same three are marked as the program reports.
  await cdp.setFile("#batch-file", ex("ERRORS.RVB"));
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 5`, "the residue file's forms");
  const rows = await cdp.eval(rowsExpr);
  const terminal = await terminalCheck("ERRORS.RVB");
  assert.equal(terminal.total, "Total Residue: 3 in 5");
  const marked = rows.filter((r) => r.mark === "mismatch").map((r) => ({ base: r.base, expected: r.expected, derived: r.surface }));
  assert.deepEqual(marked, terminal.mismatches);
  assert.deepEqual(rows.filter((r) => r.mark === "match").map((r) => r.base), ["#talo+lla#", "#task#"]);
  assert.match(await cdp.eval(`document.getElementById("residue-summary").textContent`), /^Total Residue: 3 in 5 /);

  // An IPA letter is held as itself: the form derives with it and nothing is named.
  await cdp.type("#forms", "#ʃa#");
  await cdp.until(`document.querySelector("#results tbody tr .base")?.textContent === "#ʃa#"`, "the IPA form");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => r.surface), ["#ʃa#"]);
  assert.equal(await cdp.eval(`document.getElementById("forms-unheld").textContent`), "");
  assert.equal(await cdp.eval(`document.querySelector("#palette button[data-letter='ʃ']").classList.contains("unheld")`), false);
  assert.equal(await cdp.eval(`document.querySelector("#palette button[data-letter='ä']").classList.contains("unheld")`), false);

  // A letter typed as base and combining mark is the engine's letter: nothing is named.
  await cdp.type("#forms", "#kyla\u0308+lla#");
  await cdp.until(`document.querySelector("#results tbody tr .base")?.textContent !== "#ʃa#"`, "the composed letter");
  assert.equal(await cdp.eval(`document.getElementById("forms-unheld").textContent`), "");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => r.surface), ["#kylä+llä#"]);

  // A typed form and a step through its rules.
  await cdp.type("#forms", "#kylä+lla+ssa#\n#kyn+ko#");
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 2`, "typed forms");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => [r.surface, r.mark]), [["#kylä+llä+ssä#", ""], ["#kyng+kö#", ""]]);
  assert.equal(await cdp.eval(`document.getElementById("forms-unheld").textContent`), "");
  await cdp.eval(`document.querySelector("#results tbody tr[data-row='1']").click()`);
  const stepText = () => cdp.eval(`[document.getElementById("step-where").textContent, document.getElementById("step-form").textContent]`);
  assert.deepEqual(await stepText(), ["#kyn+ko#: base form", "#kyn+ko#"]);
  await cdp.eval(`document.getElementById("step-next").click()`);
  assert.deepEqual(await stepText(), ["#kyn+ko#: rule 1 of 2", "#kyn+kö#"]);
  await cdp.eval(`document.getElementById("step-last").click()`);
  assert.deepEqual(await stepText(), ["#kyn+ko#: surface form", "#kyng+kö#"]);

  // A refused statement is named with its line, and the lines after it are still entered.
  const rules = await cdp.eval(`document.getElementById("rules").value`);
  await cdp.type("#rules", "a b\n" + rules);
  await cdp.until(`document.querySelectorAll("#rule-messages li").length === 1`, "the refused line");
  assert.equal(await cdp.eval(`document.querySelector("#rule-messages li").textContent`), "line 1Not Identifiable as Rule!");
  assert.equal(await cdp.eval(`document.getElementById("rules-status").textContent`), "32 statements stored, 1 line refused:");

  // A rule line in IPA is entered with the others.
  await cdp.type("#rules", "t --> ʃ / __ #\n" + rules);
  await cdp.until(`document.getElementById("rules-status").textContent === "33 statements stored."`, "the IPA rule line");
  assert.equal(await cdp.eval(`document.querySelectorAll("#rule-messages li").length`), 0);

  // The demo button replaces all of it with the demo.
  await cdp.eval(`document.getElementById("demo").click()`);
  await cdp.until(`document.querySelectorAll("#results tbody tr.match").length === 22`, "the demo");
  assert.equal(await cdp.eval(`document.querySelectorAll("#rule-messages li").length`), 0);
});

test("a shared link brings back the matrix, rules and forms", async () => {
  await cdp.open(pathToFileURL(site).href + "#demo");
  await cdp.type("#forms", "#sinp+t# =? #sinp+t#");
  await cdp.until(`document.querySelectorAll("#results tr.mismatch").length === 1`, "the typed pair");
  await cdp.eval(`document.getElementById("share").click()`);
  const link = await cdp.eval(`document.getElementById("share-link").value`);
  assert.match(link, /#s=[A-Za-z0-9_-]+$/);
  await cdp.open(link);
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 1`, "the shared form");
  assert.deepEqual(await cdp.eval(rowsExpr), [{ base: "#sinp+t#", surface: "#simp+et#", expected: "#sinp+t#", mark: "mismatch" }]);
  assert.equal(await cdp.eval(`document.getElementById("rules-status").textContent`), "32 statements stored.");
});

// Where the browser saves downloads, and a wait for one of them.
function downloadsFolder() {
  return path.join(work, "downloads");
}
async function downloaded(name) {
  const file = path.join(downloadsFolder(), name);
  const end = Date.now() + 10000;
  while (!fs.existsSync(file)) {
    if (Date.now() > end) throw new Error(name + " was not downloaded");
    await new Promise((r) => setTimeout(r, 50));
  }
  return file;
}

test("a saved file opens again with the same matrix, rules and forms", async () => {
  fs.mkdirSync(downloadsFolder(), { recursive: true });
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloadsFolder() }, undefined);
  await cdp.open(pathToFileURL(site).href + "#demo");
  await cdp.type("#forms", "#kalj+t#\n#jog# =? #jog#");
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 2`, "the typed forms");
  await cdp.eval(`document.getElementById("save").click()`);
  const saved = await downloaded("ravek-page.json");
  await cdp.open(pathToFileURL(site).href);
  await cdp.setFile("#open-state", saved);
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 2`, "the opened forms");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => [r.base, r.surface, r.mark]),
    [["#kalj+t#", "#kalj+t#", ""], ["#jog#", "#jok#", "mismatch"]]);
  assert.equal(await cdp.eval(`document.getElementById("matrix-status").textContent`), "Matrix DEMO.MAX (223 bytes).");
  // Something that is not a saved page is refused and changes nothing.
  const other = path.join(work, "examples", "CONFIG.RVB");
  await cdp.setFile("#open-state", other);
  await cdp.until(`document.getElementById("page-status").textContent.startsWith("CONFIG.RVB: ")`, "the refusal");
  assert.equal(await cdp.eval(`document.querySelectorAll("#results tbody tr").length`), 2);
});

test("a chart as the matrix, and the derivation table in each format", async () => {
  await cdp.open(pathToFileURL(site).href);
  await cdp.eval(`document.querySelector("#matrix-panel details").open = true`);
  await cdp.type("#chart-text", "seg,voc,hi,bk\nä,+,-,-\ni,+,+,-\nu,+,+,+\np,-,0,-\n");
  await cdp.eval(`document.getElementById("chart-use").click()`);
  assert.equal(await cdp.eval(`document.getElementById("matrix-status").textContent`), "Matrix from the chart CHART.CSV.");
  assert.equal(await cdp.eval(`document.querySelectorAll("#chart-reports li").length`), 1); // the "0" cell
  await cdp.type("#rules", "[] raising\n{+voc -hi} --> {+hi}");
  await cdp.type("#forms", "päp =? pip\npu =? pä");
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 2`, "the forms");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => [r.surface, r.mark]), [["pip", "match"], ["pu", "mismatch"]]);

  const tables = {};
  for (const format of ["md", "tex", "csv", "html"]) {
    await cdp.eval(`(() => { const s = document.getElementById("table-format"); s.value = "${format}";
      s.dispatchEvent(new Event("change")); })()`);
    tables[format] = await cdp.eval(`document.getElementById("table-out").textContent`);
  }
  assert.equal(tables.csv, "Underlying form,päp,pu\r\n2: raising,pip,\u2014\r\nSurface form,pip,*pu (expected pä)\r\n");
  assert.match(tables.md, /^\| Underlying form +\| päp +\| pu +\|/);
  assert.match(tables.tex, /\\begin\{tabular\}/);
  assert.match(tables.html, /^<!DOCTYPE html>/);
  // The download is the table as shown (the format chosen last).
  fs.mkdirSync(downloadsFolder(), { recursive: true });
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloadsFolder() }, undefined);
  await cdp.eval(`document.getElementById("table-download").click()`);
  assert.equal(fs.readFileSync(await downloaded("derivations.html"), "utf8"), tables.html);
  // A link keeps a chart's matrix too.
  await cdp.eval(`document.getElementById("share").click()`);
  await cdp.open(await cdp.eval(`document.getElementById("share-link").value`));
  await cdp.until(`document.querySelectorAll("#results tbody tr").length === 2`, "the shared forms");
  assert.deepEqual((await cdp.eval(rowsExpr)).map((r) => [r.surface, r.mark]), [["pip", "match"], ["pu", "mismatch"]]);
  assert.equal(await cdp.eval(`document.getElementById("matrix-status").textContent`), "Matrix from the chart CHART.CSV.");

  // The PanPhon chart holds more segments than a matrix: the page says so, and a selection takes.
  await cdp.eval(`document.getElementById("chart-start").click()`);
  assert.match(await cdp.eval(`document.getElementById("matrix-status").textContent`), /^IPABASES.CSV was not taken/);
  assert.ok(await cdp.eval(`document.querySelectorAll("#chart-reports li").length`) > 0);
  await cdp.type("#chart-keep", "p t k a i u");
  await cdp.eval(`document.getElementById("chart-use").click()`);
  assert.equal(await cdp.eval(`document.getElementById("matrix-status").textContent`), "Matrix from the chart IPABASES.CSV.");
  report.chartReports = await cdp.eval(`[...document.querySelectorAll("#chart-reports li")].map((li) => li.textContent)`);
});
