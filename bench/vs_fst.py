#!/usr/bin/env python3
"""Side by side: ravek's residue check against a finite-state cascade (foma) on the same
random feature rules and words.

For each rule count and word length it writes, in a scratch directory:
  CASC.MAX   a matrix of four features whose 16 combinations are all phonemes (a..p), so that
             every feature change has a phoneme;
  casc.foma  the same rules as finite-state replacements (see random_rule: each changes
             every place where it fits, in ravek as a rule in an iterative loop);
  words.txt  the random base forms.
It compiles and runs the cascade (foma, then flookup over the words), writes CASC.RVB (the
rules, the residue option and every word with the form the cascade gave), runs ravek's
residue check on it in plain mode, requires "Total Residue: 0", and prints wall times, the
ratios (of wall times, and of CPU times, which other work on the machine disturbs less) and
peak memory (from /usr/bin/time -v) for every size.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

FEATURES = ["cns", "hi", "bk", "voi"]
PHONEMES = "abcdefghijklmnop"  # phoneme k has the features of the bits of k, cns the top bit


def vector(k):
    return [(k >> (3 - f)) & 1 for f in range(4)]


def matrix_bytes():
    """The .MAX file: counts, feature names, name order, vector order, phoneme records."""
    out = bytearray([len(FEATURES) + 1, len(PHONEMES) + 1])
    for name in FEATURES:
        out.append(len(name))
        out += name.encode()
    names = sorted(range(len(PHONEMES)), key=lambda i: PHONEMES[i])
    vectors = sorted(range(len(PHONEMES)), key=lambda i: vector(i))
    out += bytes(i + 1 for i in names)
    out += bytes(i + 1 for i in vectors)
    for i, name in enumerate(PHONEMES):
        v = vector(i)
        byte = 0
        for f in range(4):
            if v[f]:
                byte |= 0x80 >> f
        out += bytes([1]) + name.encode() + bytes([byte, 0, 0])
    return bytes(out)


def random_bundle(rng, most=2):
    features = rng.sample(range(4), rng.randint(1, most))
    return {f: rng.randint(0, 1) for f in features}


def members(bundle):
    return [p for i, p in enumerate(PHONEMES) if all(vector(i)[f] == v for f, v in bundle.items())]


def ravek_bundle(bundle):
    return "{" + " ".join(("+" if v else "-") + FEATURES[f] for f, v in sorted(bundle.items())) + "}"


def random_rule(rng):
    """A fixed-length feature rule that changes one feature f: the focus bundle asks for the
    other value of f, so a changed segment never matches again, and no context bundle names
    f, so a change never makes or spoils another place. Applied again and again until it
    fits nowhere (a ravek rule in an iterative loop), it then changes every place where it
    fits in the base form, as a finite-state replacement does in one step."""
    f = rng.randrange(4)
    value = rng.randint(0, 1)
    others = [g for g in range(4) if g != f]
    focus = {f: 1 - value}
    for g in rng.sample(others, rng.randint(0, 1)):
        focus[g] = rng.randint(0, 1)

    def context():
        return {g: rng.randint(0, 1) for g in rng.sample(others, rng.randint(1, 2))}

    left = [context() for _ in range(rng.randint(0, 1))]
    right = [context() for _ in range(rng.randint(0, 1))]
    if not left and not right:
        (left if rng.randint(0, 1) else right).append(context())
    return focus, {f: value}, left, right


def ravek_rule(rule):
    """The rule in an iterative loop: once for every place where it fits."""
    focus, change, left, right = rule
    return ["[>", "%s --> %s / %s __ %s" % (
        ravek_bundle(focus),
        ravek_bundle(change),
        " ".join(ravek_bundle(b) for b in left),
        " ".join(ravek_bundle(b) for b in right),
    ), "<]"]


def foma_set(bundle):
    return "[" + "|".join(members(bundle)) + "]"


def foma_rule(n, rule):
    """Every segment of the focus set between the contexts, at once."""
    focus, change, left, right = rule
    pairs = []
    for i, p in enumerate(PHONEMES):
        if p not in members(focus):
            continue
        v = vector(i)
        for f, value in change.items():
            v[f] = value
        pairs.append("%s -> %s" % (p, PHONEMES[int("".join(map(str, v)), 2)]))
    return "define R%d [%s || %s _ %s];\n" % (
        n, ", ".join(pairs), " ".join(foma_set(b) for b in left),
        " ".join(foma_set(b) for b in right))


def timed(argv, cwd, stdin=None, stdout=None):
    """Runs argv under /usr/bin/time -v: (wall seconds, peak resident kB, CPU seconds)."""
    log = os.path.join(cwd, "time.log")
    start = time.perf_counter()
    with open(log, "w") as err:
        subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=cwd, stdin=stdin, stdout=stdout,
                       stderr=err, check=True)
    wall = time.perf_counter() - start
    text = open(log).read()
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    cpu = sum(float(re.search(r"%s time \(seconds\): ([0-9.]+)" % kind, text).group(1))
              for kind in ("User", "System"))
    return wall, peak, cpu


def run_case(binaries, scratch, rules, words, length, seed, runs):
    rng = random.Random(seed)
    cascade = [random_rule(rng) for _ in range(rules)]
    lo, hi = length
    forms = ["".join(rng.choice(PHONEMES) for _ in range(rng.randint(lo, hi)))
             for _ in range(words)]
    d = tempfile.mkdtemp(dir=scratch)
    with open(os.path.join(d, "CASC.MAX"), "wb") as f:
        f.write(matrix_bytes())
    with open(os.path.join(d, "casc.foma"), "w") as f:
        for n, rule in enumerate(cascade, 1):
            f.write(foma_rule(n, rule))
        f.write("regex " + " .o. ".join("R%d" % n for n in range(1, rules + 1)) + ";\n")
        f.write("save stack casc.fst\n")
    with open(os.path.join(d, "words.txt"), "w") as f:
        f.write("\n".join(forms) + "\n")

    def run_fst():
        compile_wall, compile_peak, compile_cpu = timed(["foma", "-q", "-f", "casc.foma"], d,
                                                        stdin=subprocess.DEVNULL,
                                                        stdout=subprocess.DEVNULL)
        with open(os.path.join(d, "words.txt")) as w, open(os.path.join(d, "out.txt"), "w") as o:
            lookup_wall, lookup_peak, lookup_cpu = timed(["flookup", "-i", "-x", "casc.fst"], d,
                                                         stdin=w, stdout=o)
        return (compile_wall + lookup_wall, max(compile_peak, lookup_peak),
                compile_cpu + lookup_cpu)

    best = run_fst()
    derived = open(os.path.join(d, "out.txt")).read().split("\n")
    derived = [x for x in derived if x != ""]
    if len(derived) != len(forms):
        sys.exit("flookup gave %d forms for %d words" % (len(derived), len(forms)))
    with open(os.path.join(d, "CASC.RVB"), "wb") as f:
        for rule in cascade:
            for line in ravek_rule(rule):
                f.write((line + "\r\n").encode())
        f.write(b"// residue check\r\n")
        for base, surface in zip(forms, derived):
            f.write(("<<%s\r\n=?%s\r\n" % (base, surface)).encode())

    # Each binary (and each --jobs value) runs in a copy of the folder of its own: a run
    # leaves the forms it derived (CASC.PRV) for the next run of the same batch file to
    # compare with, and one binary must not find another's.
    folders = []
    for n in range(len(binaries)):
        own = os.path.join(d, "ravek%d" % n)
        os.mkdir(own)
        for name in ("CASC.MAX", "CASC.RVB"):
            shutil.copy(os.path.join(d, name), own)
        folders.append(own)

    # The runs take turns (the cascade, then each binary), so that a change of load on the
    # machine falls on all of them alike.
    results = [None] * len(binaries)
    for round_ in range(runs):
        if round_ > 0:
            fst = run_fst()
            if fst[0] < best[0]:
                best = fst
        for n, (ravek, options) in enumerate(binaries):
            own = folders[n]
            if os.path.exists(os.path.join(own, "CASC.RES")):
                os.remove(os.path.join(own, "CASC.RES"))
            with open(os.path.join(own, "ravek.out"), "w") as o:
                r = timed([ravek] + options + ["L/CASC.MAX", "L/CASC.RVB", "X"], own,
                          stdin=subprocess.DEVNULL, stdout=o)
            if results[n] is None or r[0] < results[n][0]:
                results[n] = r
            res = open(os.path.join(own, "CASC.RES"), "rb").read().decode("latin-1")
            m = re.search(r"Total Residue: (\d+) in (\d+)", res)
            if not m or m.group(1) != "0" or int(m.group(2)) != len(forms):
                sys.exit("%s and the cascade disagree (%s) in %s" %
                         (ravek, m.group(0) if m else "no total", own))
    shutil.rmtree(d)
    return best, results


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ravek", default="build/ravek")
    ap.add_argument("--before", help="a second ravek binary (say, of the previous version) "
                    "measured in the same run")
    ap.add_argument("--words", type=int, default=100000)
    ap.add_argument("--rules", default="10,20,40")
    ap.add_argument("--runs", type=int, default=3, help="best of this many runs")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", default="",
                    help="comma-separated --jobs values for --ravek, each measured on its own "
                    "(\"all\": the default, one per core); none given: the default alone")
    args = ap.parse_args()
    jobs = [x for x in args.jobs.split(",") if x]
    binaries = [(os.path.abspath(args.ravek), [] if j == "all" else ["--jobs", j])
                for j in jobs] or [(os.path.abspath(args.ravek), [])]
    labels = [("ravek" if not jobs else "jobs %s" % j) for j in (jobs or ["all"])]
    if args.before:
        # The other binary with the same job counts (main's --jobs may be missing: "all").
        for j in jobs or ["all"]:
            binaries.append((os.path.abspath(args.before), [] if j == "all" else ["--jobs", j]))
            labels.append("before" if not jobs else "before %s" % j)
    scratch = tempfile.mkdtemp(prefix="ravek-vs-fst-")
    lengths = [("short (5-9)", (5, 9)), ("long (15-27)", (15, 27))]
    head = "| rules | words | length | foma s | foma MB |"
    rule = "|---:|---:|---|---:|---:|"
    for label in labels:
        head += " %s s | %s/foma | %s/foma cpu | %s MB |" % (label, label, label, label)
        rule += "---:|---:|---:|---:|"
    print(head)
    print(rule)
    try:
        for rules in [int(x) for x in args.rules.split(",")]:
            for label, length in lengths:
                fst, rv = run_case(binaries, scratch, rules, args.words, length,
                                   args.seed * 1000 + rules, args.runs)
                line = "| %d | %d | %s | %.3f | %.1f |" % (rules, args.words, label, fst[0],
                                                         fst[1] / 1024.0)
                for wall, peak, cpu in rv:
                    line += " %.3f | %.2f | %.2f | %.1f |" % (wall, wall / fst[0], cpu / fst[2],
                                                             peak / 1024.0)
                print(line, flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
