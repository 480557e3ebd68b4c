#!/usr/bin/env python3
"""Makes ravek.doc, the documentation file that helpbuild cuts into help files,
from its readable source ravek.src (UTF-8).

Source conventions:
  ;; ...          a comment line, left out
  §N.N Title      a section heading (code 2, number and title, code 14)
  > text          an example line: four blanks, then the text in italics
  |text           a line kept as written (tables); the "|" is dropped
  - text          a list item, wrapped with a hanging indent of two
  (blank line)    ends a paragraph and stays an empty line
  other lines     prose; the lines of a paragraph are joined and re-wrapped
Inside any line:
  «words»  a marked term (code 2 ... 14): indexed and shown highlighted
  ‹word›   a hidden index entry (code 4 ... 14): indexed, shown plainly
  ⟨text⟩   italics (code 21 ... 14): examples and key letters

The output is code page 437 with CR LF line ends. Every line must fit the
help viewer, which indents each line by five columns: at most 74 visible
columns and at most 78 bytes.
"""
import sys

MARKUP = {"«": "\x02", "»": "\x0e", "‹": "\x04", "›": "\x0e", "⟨": "\x15", "⟩": "\x0e"}
OPENERS = "«‹⟨"
CLOSERS = "»›⟩"
WRAP = 72
MAX_VISIBLE = 74
MAX_BYTES = 78


def visible(text):
    return sum(1 for c in text if c not in MARKUP)


def raw(text):
    return len(text)


def protect(text):
    """Joins the words of every marked span so that wrapping never splits it."""
    out, depth = [], 0
    for c in text:
        if c in OPENERS:
            depth += 1
        elif c in CLOSERS:
            depth -= 1
        out.append("\x00" if (c == " " and depth > 0) else c)
    if depth != 0:
        raise ValueError("unbalanced markup in: " + text)
    return "".join(out)


def wrap(text, first, rest):
    words = protect(text).split()
    lines, line = [], first
    for w in words:
        candidate = line + w if line.strip() == "" else line + " " + w
        if visible(candidate) > WRAP and line.strip() != "":
            lines.append(line)
            line = rest + w
        else:
            line = candidate
    if line.strip():
        lines.append(line)
    return [l.replace("\x00", " ") for l in lines]


def convert(src_lines):
    out, para, item = [], [], None

    def flush():
        nonlocal para, item
        if para:
            out.extend(wrap(" ".join(para), "", ""))
            para = []
        if item is not None:
            out.extend(wrap(item, "- ", "  "))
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
            flush()
            out.append(line[1:])
        elif line.startswith("- "):
            flush()
            item = line[2:]
        elif line == "":
            flush()
            out.append("")
        elif item is not None and line.startswith("  "):
            item += " " + line.strip()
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
    bad = False
    data = bytearray()
    for n, line in enumerate(lines, 1):
        text = "".join(MARKUP.get(c, c) for c in line)
        if visible(line) > MAX_VISIBLE or raw(text) > MAX_BYTES:
            print(f"line {n} too wide ({visible(line)} columns, {raw(text)} bytes): {line}")
            bad = True
        try:
            data += text.encode("cp437") + b"\r\n"
        except UnicodeEncodeError as e:
            print(f"line {n}: not in code page 437: {e}")
            bad = True
    if bad:
        sys.exit(1)
    with open(dst, "wb") as f:
        f.write(data)
    print(f"{dst}: {len(lines)} lines, {len(data)} bytes")


if __name__ == "__main__":
    main()
