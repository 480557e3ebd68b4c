#!/usr/bin/env python3
"""Makes ravek.doc, the documentation file that helpbuild cuts into help files,
from its readable source ravek.src (UTF-8).

Source conventions:
  ;; ...          a comment line, left out
  §N.N Title      a section heading (code 2, number and title, code 14)
  > text          an example line: four blanks, then the text in italics
  |text           a line kept as written (tables); the "|" is dropped
  - text          a list item, wrapped with a hanging indent of two
  = text          an entry (a message and what it means), wrapped with a
                  hanging indent of two; its source lines go on indented
  (blank line)    ends a paragraph and stays an empty line
  other lines     prose; the lines of a paragraph are joined and re-wrapped
Inside any line:
  «words»  a marked term (code 2 ... 14): indexed and shown highlighted
  ‹word›   a hidden index entry (code 4 ... 14): indexed, shown plainly
  ⟨text⟩   italics (code 21 ... 14): examples and key letters; a short
           span is never split, a long one may run over a line end
  ¤        a blank at which a line is never broken
Consecutive table lines form a table: a run of two or more blanks after the
first column starts the second, which mkdoc lines up (see layout); write ¤
for a blank inside a column.

The output has CR LF line ends. It is code page 437 while every character
of the manual is one of that code page; a manual that holds others (the IPA
letters of the composition table) is written in UTF-8 as a whole, which
helpbuild passes on and the help viewer reads. Every line must fit the help
viewer, which indents each line by five columns: at most 74 visible columns
(a combining mark takes none) and at most 78 characters with the markup
codes (bytes in code page 437, code points in UTF-8).
"""
import re
import sys
import unicodedata

MARKUP = {"«": "\x02", "»": "\x0e", "‹": "\x04", "›": "\x0e", "⟨": "\x15", "⟩": "\x0e"}
OPENERS = "«‹⟨"
CLOSERS = "»›⟩"
WRAP = 72
MAX_VISIBLE = 74
MAX_BYTES = 78


def visible(text):
    return sum(1 for c in text if c not in MARKUP and not unicodedata.combining(c))


def raw(text):
    return len(text)


def protect(text):
    """Joins the words of every marked term and hidden entry, so that wrapping
    never splits one (the builder indexes a term only within one line), and
    of every short italic span (an inline example)."""
    out, depth, i = [], 0, 0
    while i < len(text):
        c = text[i]
        if c in "«‹":
            depth += 1
        elif c in "»›":
            depth -= 1
        elif c == "⟨":
            end = text.find("⟩", i)
            if end > 0 and visible(text[i:end]) <= 30:
                out.append(text[i:end + 1].replace(" ", "\x00").replace("¤", "\x00"))
                i = end + 1
                continue
        out.append("\x00" if (c == " " and depth > 0) or c == "¤" else c)
        i += 1
    if depth != 0:
        raise ValueError("unbalanced markup in: " + text)
    return "".join(out)


def layout(rows):
    """Lays out a table: the rows that begin with two blanks and a first
    column get their second column (after a run of two or more blanks) at one
    visible position, just after the widest first column; rows that begin
    with more blanks go on in the second column. Other rows stay as written."""
    cells = []
    for row in rows:
        m = re.match(r"  (\S.*?)(  +)(\S.*)$", row)
        if m and not row.startswith("   "):
            cells.append(("row", m.group(1), m.group(3)))
        elif re.match(r"   +\S", row) and cells:
            cells.append(("more", "", row.strip()))
        else:
            cells.append(("keep", row, ""))
    widths = [visible(c[1]) for c in cells if c[0] == "row"]
    column = 2 + (max(widths) if widths else 0) + 2
    out = []
    for kind, first, rest in cells:
        if kind == "keep":
            out.append(first)
        else:
            line = "  " + first if kind == "row" else ""
            out.append(line + " " * (column - visible(line)) + rest)
    return [r.replace("¤", " ") for r in out]


def fits(line):
    return visible(line) <= WRAP and raw(line) <= MAX_BYTES


def wrap(text, first, rest):
    """Fills lines up to the width. Italics may run over a line end: the span
    is closed at the end of the line and opened again on the next."""
    words = protect(text).split()
    lines, line, italic = [], first, False
    for w in words:
        candidate = line + w if line == first or line == rest else line + " " + w
        closing = candidate + ("⟩" if italic_after(italic, w) else "")
        if not fits(closing) and line not in (first, rest):
            lines.append(line + ("⟩" if italic else ""))
            line = rest + ("⟨" if italic else "") + w
        else:
            line = candidate
        italic = italic_after(italic, w)
    if line.strip():
        lines.append(line)
    return [l.replace("\x00", " ").replace("⟨⟩", "") for l in lines]


def italic_after(italic, word):
    for c in word:
        if c == "⟨":
            italic = True
        elif c == "⟩":
            italic = False
    return italic


def convert(src_lines):
    out, para, item, table = [], [], None, []

    def flush():
        nonlocal para, item, table
        if table:
            out.extend(layout(table))
            table = []
        if para:
            out.extend(wrap(" ".join(para), "", ""))
            para = []
        if item is not None:
            out.extend(wrap(item[1], item[0], "  "))
            item = None

    for n, line in enumerate(src_lines, 1):
        line = line.rstrip("\n").rstrip()
        if line.startswith(";;"):
            continue
        if line.startswith("§"):
            flush()
            out.append("«" + line[1:].strip() + "»")
        elif line.startswith("> "):
            flush()
            out.append("    ⟨" + line[2:] + "⟩")
        elif line == ">":
            flush()
            out.append("")
        elif line.startswith("|"):
            if para or item is not None:
                flush()
            table.append(line[1:])
        elif line.startswith("- "):
            flush()
            item = ["- ", line[2:]]
        elif line.startswith("= "):
            flush()
            item = ["", line[2:]]
        elif line == "":
            flush()
            out.append("")
        elif item is not None and line.startswith("  "):
            item[1] += " " + line.strip()
        else:
            if item is not None:
                flush()
            para.append(line.strip())
    flush()
    return out


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "ravek.src"
    dst = sys.argv[2] if len(sys.argv) > 2 else "ravek.doc"
    with open(src, encoding="utf-8") as f:
        lines = convert(f.readlines())
    texts = ["".join(MARKUP.get(c, c) for c in line) for line in lines]
    encoding = "cp437"
    try:
        "".join(texts).encode("cp437")
    except UnicodeEncodeError:
        encoding = "utf-8"
    bad = False
    data = bytearray()
    for n, (line, text) in enumerate(zip(lines, texts), 1):
        if visible(line) > MAX_VISIBLE or raw(text) > MAX_BYTES:
            print(f"line {n} too wide ({visible(line)} columns, {raw(text)} characters): {line}")
            bad = True
        if unicodedata.normalize("NFC", text) != text:
            print(f"line {n}: not in NFC: {line}")
            bad = True
        data += text.encode(encoding) + b"\r\n"
    if bad:
        sys.exit(1)
    with open(dst, "wb") as f:
        f.write(data)
    print(f"{dst}: {len(lines)} lines, {len(data)} bytes, {encoding}")


if __name__ == "__main__":
    main()
