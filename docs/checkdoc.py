#!/usr/bin/env python3
"""Checks ravek.doc against the limits of the help files: it cuts the file into
sections and builds the keyword index the way helpbuild does, then reports the
sizes (sections, lines per section, keywords, keyword pool, references per
keyword), lines too wide for the help screen, and whether every topic that the
help viewer asks for by key is in the index.

  checkdoc.py [ravek.doc] [-v]     -v also lists every keyword with its sections
"""
import sys
import unicodedata

MAX_SECTIONS = 71        # table-of-contents records the viewer reads
MAX_LINES = 250          # lines of one section
MAX_REFS = 25            # sections listed for one keyword
MAX_RECORDS = 448        # index records the viewer reads
POOL = 4000              # characters of the keyword pool (keyword + blank each)
MAX_VISIBLE = 74         # the viewer indents every line by five columns
MAX_BYTES = 78

# Topics the viewer asks for by key: "?" alone, the distribution conditions, and
# the sections that "?!" shows for each message.
REQUIRED = ["?", "distribution", "2.2.2", "2.3", "2.3.1", "3.1.1", "3.1.3", "3.4",
            "3.4.1.3", "3.4.2", "3.4.2.1", "3.4.2.3", "3.4.2.4", "3.4.3.4", "3.4.4", "3.5"]


def read_lines(data):
    lines, cur, i = [], bytearray(), 0
    while i < len(data):
        c = data[i]
        if c in (10, 13, 26, 31):
            lines.append(bytes(cur[:200]))
            cur = bytearray()
            if c == 13 and i + 1 < len(data) and data[i + 1] == 10:
                i += 1
        else:
            cur.append(c)
        i += 1
    if cur:
        lines.append(bytes(cur[:200]))
    return lines


def plural(word):
    if len(word) > 3 and word.endswith(b"s") and word[-2:-1] in [bytes([c]) for c in b"bcdefghjklmnpqrtvwxyz"]:
        return word[:-1]
    return word


def lower(b):
    return bytes(c + 32 if 65 <= c <= 90 else c for c in b)


class Index:
    def __init__(self):
        self.refs = {}      # keyword -> list of entry numbers (first occurrence order)
        self.pool = 0

    def add(self, word, entry):
        word = plural(word)
        key = word.split(b" ")[0][:15]
        # a code below the blank ends a keyword in comparisons
        cut = bytes(c for c in key)
        for i, c in enumerate(cut):
            if c < 32:
                print(f"warning: keyword {key!r} holds control code {c}")
                break
        if key not in self.refs:
            self.refs[key] = []
            self.pool += len(key) + 1
        if not self.refs[key] or self.refs[key][-1] != entry:
            self.refs[key].append(entry)


def build(data):
    try:
        data.decode("utf-8")
        utf8 = True
    except UnicodeDecodeError:
        utf8 = False
    lines = read_lines(data)
    sections = []                      # (number text, title, lines)
    current = {"name": "preamble", "title": b"", "lines": []}
    entry = 1
    index = Index()
    heading_pending = False
    problems = []

    def index_words(line, p):
        nonlocal heading_pending
        if heading_pending:
            heading_pending = False
            p -= 1
        n = len(line)
        while True:
            q = p
            while q + 1 < n and line[q + 1] not in (32, 9, 14):
                q += 1
            word = line[p:q + 1]
            p = q + 1
            word = lower(word)[:16]
            if p < n and line[p] == 14 and p + 1 < n and line[p + 1] == 14:
                p += 1
            if word and word[-1:] in (b" ", b"\t", b","):
                word = word[:-1]
            if word:
                index.add(word, entry)
            while p < n and line[p] in (32, 9):
                p += 1
            if p >= n or line[p] == 14:
                break
        return p + 1

    def index_phrase(line, p):
        n = len(line)
        start = p
        while p < n and line[p] != 14:
            p += 1
        word = lower(line[start:p])[:16]
        if p < n and line[p] == 14 and p + 1 < n and line[p + 1] == 14:
            p += 1
        if word and word[-1:] in (b" ", b"\t", b","):
            word = word[:-1]
        if word:
            index.add(word, entry)
        return p + 1

    for ln, line in enumerate(lines, 1):
        p = 0
        while p < len(line) and line[p] in (32, 9):
            p += 1
        if p < len(line) - 1 and line[p] == 2 and 48 <= line[p + 1] <= 57:
            if current["lines"]:
                sections.append(current)
                entry += 1
            num = bytearray()
            q = p + 1
            while q < len(line) and (48 <= line[q] <= 57 or line[q] == 46):
                num.append(line[q])
                q += 1
            current = {"name": num.decode(), "title": line[:55], "lines": [], "line": ln}
            heading_pending = True
            p += 1
        current["lines"].append(line)
        # scan the line for markers
        n = len(line)
        while p < n:
            if heading_pending:
                while p < n and line[p] in (32, 9):
                    p += 1
            else:
                while p < n and line[p] not in (2, 4):
                    p += 1
            if p >= n:
                break
            p += 1
            if p < n - 1:
                if line[p - 1] == 2 or heading_pending:
                    p = index_words(line, p)
                elif line[p - 1] == 4:
                    p = index_phrase(line, p)
        # width on the help screen
        # (a manual in UTF-8 counts characters, and a combining mark takes no column)
        chars = list(line.decode("utf-8", "replace")) if utf8 else [chr(c) for c in line]
        vis = sum(5 if c == "\t" else (0 if c in "\x02\x04\x0e\x15" or
                                       (utf8 and unicodedata.combining(c)) else 1) for c in chars)
        if vis > MAX_VISIBLE or len(chars) > MAX_BYTES:
            problems.append(f"line {ln}: {vis} columns, {len(chars)} characters")
    if current["lines"]:
        sections.append(current)
    return sections, index, problems


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("-")]
    verbose = "-v" in sys.argv
    path = args[0] if args else "ravek.doc"
    data = open(path, "rb").read()
    if b"\n" in data.replace(b"\r\n", b""):
        print("warning: a line ends in LF without CR")
    sections, index, problems = build(data)
    preamble = sections[0]["name"] == "preamble"
    toc = sections[1:] if preamble else sections
    names = {}
    for s in toc:
        digits = s["name"].replace(".", "")
        fname = "RH-" + (digits[:5] + "00000")[:5]
        if fname in names:
            problems.append(f"sections {names[fname]} and {s['name']} share the file {fname}")
        names[fname] = s["name"]
        if "0" in s["name"].split(".") or any(len(x) != 1 for x in s["name"].strip(".").split(".")):
            problems.append(f"section {s['name']}: every level must be one digit 1..9")
    longest = max(toc, key=lambda s: len(s["lines"]))
    print(f"sections (table of contents): {len(toc)} of {MAX_SECTIONS}")
    print(f"longest section: {longest['name']} with {len(longest['lines'])} lines of {MAX_LINES}")
    print(f"keywords (index records): {len(index.refs)} of {MAX_RECORDS}")
    print(f"keyword pool: {index.pool} of {POOL} characters")
    most = max(index.refs.items(), key=lambda kv: len(kv[1]))
    print(f"most referenced keyword: {most[0].decode('cp437')!r} in {len(most[1])} sections of {MAX_REFS}")
    for s in toc:
        if len(s["lines"]) > MAX_LINES:
            problems.append(f"section {s['name']}: {len(s['lines'])} lines")
    if len(toc) > MAX_SECTIONS:
        problems.append("too many sections")
    if len(index.refs) > MAX_RECORDS:
        problems.append("too many keywords")
    if index.pool > POOL:
        problems.append("keyword pool exhausted")
    for k, v in index.refs.items():
        if len(v) > MAX_REFS:
            problems.append(f"keyword {k!r} in {len(v)} sections")
        if preamble and v == [1]:
            problems.append(f"keyword {k!r} only in the preamble")
    number_of = {i + (2 if preamble else 1): s["name"] for i, s in enumerate(toc)}
    number_of[1] = "preamble" if preamble else number_of.get(1)
    for key in REQUIRED:
        refs = index.refs.get(key.encode("cp437"))
        if not refs:
            problems.append(f"required topic {key!r} is missing")
            continue
        first = number_of[refs[0]]
        if key[0].isdigit() and first != key:
            problems.append(f"topic {key!r} shows section {first} first")
        print(f"topic {key!r}: first section {first}")
    if verbose:
        for k in sorted(index.refs):
            print(f"  {k.decode('cp437'):16} {' '.join(number_of[e] for e in index.refs[k])}")
    for p in problems:
        print("PROBLEM: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
