"""The ravek engine from Python: feature matrix, ordered rules and derivations.

A thin layer over the C interface (engine/ravek.h) through ctypes. Texts are str; the
engine's messages are collected as data in Workbench.messages, never printed.

    wb = ravek.Workbench()
    wb.load_matrix("DEMO.MAX")
    wb.load_rules("DEMO.RVK")
    d = wb.derive("#kylä+lla#")
    print(d.surface, [(r.number, r.form) for r in d.rules])

A feature chart (a spreadsheet's CSV or TSV: a row per segment, a column per feature)
can stand in for the matrix file, narrowed to the segments of the language:

    wb.load_chart("IPABASES.CSV", select="p t k a i u \u0283=S")
    text = wb.chart("tsv")
"""

import ctypes
import os
from dataclasses import dataclass, field
from typing import List, Optional, Sequence, Tuple

__all__ = [
    "Workbench",
    "Derivation",
    "AppliedRule",
    "Message",
    "LineMessage",
    "EnteredRules",
    "RavekError",
    "REPORT_LINE",
    "message_text",
    "holds_text",
    "file_text",
]


class RavekError(Exception):
    """A matrix or a rule set that could not be read; carries the messages of the call."""

    def __init__(self, text, messages):
        super().__init__(text)
        self.messages = messages


def _library_path():
    explicit = os.environ.get("RAVEK_LIBRARY")
    if explicit:
        return explicit
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.normpath(os.path.join(here, "..", "..", "..", "build", "libravek.so"))
    if os.path.exists(built):
        return built
    import ctypes.util

    found = ctypes.util.find_library("ravek")
    if found:
        return found
    raise ImportError("libravek.so not found: build it with make, or set RAVEK_LIBRARY")


_lib = ctypes.CDLL(_library_path())

_MESSAGE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p)
_RULE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p)
_LINE_MESSAGE_FN = ctypes.CFUNCTYPE(
    None, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_char_p
)
_MISMATCH_FN = ctypes.CFUNCTYPE(
    None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p
)


def _declare(name, restype, *argtypes):
    fn = getattr(_lib, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)
    return fn


_create = _declare("ravek_create", ctypes.c_void_p)
_copy = _declare("ravek_copy", ctypes.c_void_p, ctypes.c_void_p)
_free = _declare("ravek_free", None, ctypes.c_void_p)
_set_handler = _declare(
    "ravek_set_message_handler", None, ctypes.c_void_p, _MESSAGE_FN, ctypes.c_void_p
)
_load_matrix = _declare(
    "ravek_load_matrix", ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t
)
_load_rules = _declare(
    "ravek_load_rules", ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t
)
_enter = _declare("ravek_enter_statement", ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p)
_enter_rules = _declare(
    "ravek_enter_rules",
    ctypes.c_int,
    ctypes.c_void_p,
    ctypes.c_char_p,
    _LINE_MESSAGE_FN,
    ctypes.c_void_p,
)
_count = _declare("ravek_statement_count", ctypes.c_int, ctypes.c_void_p)
_derive = _declare(
    "ravek_derive", ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, _RULE_FN, ctypes.c_void_p
)
_check = _declare(
    "ravek_check",
    ctypes.c_size_t,
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.c_size_t,
    ctypes.c_int,
    _MISMATCH_FN,
    ctypes.c_void_p,
)
_load_chart = _declare(
    "ravek_load_chart",
    ctypes.c_int,
    ctypes.c_void_p,
    ctypes.c_char_p,
    ctypes.c_size_t,
    ctypes.c_int,
    ctypes.c_char_p,
    ctypes.POINTER(ctypes.c_char_p),
)
_chart = _declare("ravek_chart", ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int)
_table = _declare(
    "ravek_table",
    ctypes.c_char_p,
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.c_size_t,
    ctypes.c_char_p,
)
_table_error = _declare("ravek_table_error", ctypes.c_char_p, ctypes.c_void_p)
_message_text = _declare("ravek_message_text", ctypes.c_char_p, ctypes.c_int)
_holds_text = _declare("ravek_holds_text", ctypes.c_int, ctypes.c_char_p)
_file_text = _declare(
    "ravek_file_text",
    ctypes.c_size_t,
    ctypes.c_char_p,
    ctypes.c_size_t,
    ctypes.c_char_p,
    ctypes.c_size_t,
)

# Chart formats of the C interface, by name and by file extension.
_CHART_FORMATS = {"csv": 0, "tsv": 1}
# The number of a chart's report line among the messages (no fixed text).
REPORT_LINE = 0


def _chart_format(name):
    try:
        return _CHART_FORMATS[name.lower()]
    except KeyError:
        raise ValueError("chart format is 'csv' or 'tsv', not %r" % (name,)) from None


def message_text(number: int) -> str:
    """The fixed text of message number ("" for a number without text)."""
    return _message_text(number).decode("utf-8")


def holds_text(text: str) -> bool:
    """Whether the engine holds every character of text in rules and forms (others would
    be left out with message 96)."""
    return bool(_holds_text(text.encode("utf-8", "surrogatepass")))


def file_text(data: bytes) -> str:
    """The lines of a rule-set or batch file's bytes as a load reads them, each ending
    in "\n" (the file's code page 437 read as text)."""
    data = bytes(data)
    length = _file_text(data, len(data), None, 0)
    out = ctypes.create_string_buffer(length + 1)
    _file_text(data, len(data), out, length + 1)
    return out.raw[:length].decode("utf-8")


@dataclass(frozen=True)
class Message:
    number: int
    argument: str = ""

    @property
    def text(self) -> str:
        return message_text(self.number) + self.argument


@dataclass(frozen=True)
class LineMessage:
    """A message of one line of a typed rule set (lines count from 1)."""

    line: int
    number: int
    argument: str = ""

    @property
    def text(self) -> str:
        return message_text(self.number) + self.argument


@dataclass
class EnteredRules:
    count: int  # statements stored
    messages: List[LineMessage] = field(default_factory=list)


@dataclass(frozen=True)
class AppliedRule:
    number: int  # the statement's number in the rule set
    text: str  # the statement as stored
    form: str  # the form after it


@dataclass
class Derivation:
    surface: str
    rules: List[AppliedRule] = field(default_factory=list)


class Workbench:
    """One engine instance: its own rules, matrix and messages."""

    def __init__(self, _handle=None):
        self._handle = _handle if _handle is not None else _create()
        if not self._handle:
            raise MemoryError("ravek_create")
        self.messages: List[Message] = []
        # Kept alive as long as the handle may call it.
        self._on_message = _MESSAGE_FN(self._collect)
        _set_handler(self._handle, self._on_message, None)

    def _collect(self, _user, number, argument):
        self.messages.append(Message(number, argument.decode("utf-8") if argument else ""))

    def close(self):
        if self._handle:
            _free(self._handle)
            self._handle = None

    def __del__(self):
        self.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def copy(self) -> "Workbench":
        """An independent workbench with the same rules and matrix."""
        return Workbench(_copy(self._handle))

    def load_matrix(self, path) -> None:
        with open(path, "rb") as f:
            data = f.read()
        before = len(self.messages)
        if not _load_matrix(self._handle, data, len(data)):
            raise RavekError("not a matrix file: %s" % path, self.messages[before:])

    def load_rules(self, path) -> int:
        """Loads a rule-set file; returns the number of statements stored."""
        with open(path, "rb") as f:
            data = f.read()
        return _load_rules(self._handle, data, len(data))

    def load_chart(self, path, select: Optional[str] = None) -> List[str]:
        """Builds the matrix from a ".csv" or ".tsv" chart file (UTF-8).

        select names the segments to keep, separated by blanks, "name=new" keeping one
        under a new name; None keeps every row (refused when there are more than the
        matrix holds). Returns the report lines (shortened feature names, "0" cells read
        as "-", segments with equal values). A chart that cannot be used raises
        RavekError, whose messages are its report lines (number REPORT_LINE) and message
        10; the matrix is left as it was.
        """
        fmt = os.path.splitext(os.fspath(path))[1].lstrip(".")
        _chart_format(fmt)
        with open(path, "rb") as f:
            data = f.read()
        return self._load_chart(data, fmt, select, os.fspath(path))

    def load_chart_text(self, text: str, format: str = "csv", select: Optional[str] = None):
        """load_chart on chart text in format ("csv" or "tsv") rather than a file."""
        return self._load_chart(text.encode("utf-8"), format, select, "chart text")

    def _load_chart(self, data, format, select, where) -> List[str]:
        fmt = _chart_format(format)
        before = len(self.messages)
        report = ctypes.c_char_p()
        chosen = None if select is None else select.encode("utf-8")
        ok = _load_chart(self._handle, data, len(data), fmt, chosen, ctypes.byref(report))
        lines = (report.value or b"").decode("utf-8").splitlines()
        if not ok:
            messages = [Message(REPORT_LINE, line) for line in lines] + self.messages[before:]
            raise RavekError("chart not loaded: %s: %s" % (where, "; ".join(lines)), messages)
        return lines

    def chart(self, format: str = "csv") -> str:
        """The matrix as chart text ("csv" or "tsv"), as load_chart reads it back."""
        text = _chart(self._handle, _chart_format(format))
        if text is None:
            raise RavekError("no matrix to write as a chart", [])
        return text.decode("utf-8")

    def enter(self, statement: str) -> bool:
        """Enters one statement; False when it was refused (see messages)."""
        return bool(_enter(self._handle, statement.encode("utf-8")))

    def enter_rules(self, text: str) -> EnteredRules:
        """Empties the store and enters text's lines as if typed, one statement a line: a
        refused line does not stop the lines after it. Its messages come back with their
        line numbers (not in messages)."""
        found: List[LineMessage] = []

        def on_message(_user, line, number, argument):
            found.append(LineMessage(line, number, argument.decode("utf-8") if argument else ""))

        callback = _LINE_MESSAGE_FN(on_message)
        count = _enter_rules(self._handle, text.encode("utf-8"), callback, None)
        return EnteredRules(count, found)

    @property
    def statement_count(self) -> int:
        return _count(self._handle)

    def derive(self, form: str) -> Derivation:
        rules: List[AppliedRule] = []

        def on_rule(_user, number, text, after):
            rules.append(AppliedRule(number, text.decode("utf-8"), after.decode("utf-8")))

        callback = _RULE_FN(on_rule)
        surface = _derive(self._handle, form.encode("utf-8"), callback, None)
        return Derivation(surface.decode("utf-8"), rules)

    def check(
        self, pairs: Sequence[Tuple[str, str]], threads: int = 1
    ) -> List[Tuple[str, str, str]]:
        """(base, expected) pairs in; (base, expected, derived) for each mismatch out."""
        pairs = list(pairs)
        n = len(pairs)
        bases = (ctypes.c_char_p * max(n, 1))(*[b.encode("utf-8") for b, _ in pairs])
        expected = (ctypes.c_char_p * max(n, 1))(*[e.encode("utf-8") for _, e in pairs])
        found: List[Tuple[str, str, str]] = []

        def on_mismatch(_user, _index, base, exp, derived):
            found.append((base.decode("utf-8"), exp.decode("utf-8"), derived.decode("utf-8")))

        callback = _MISMATCH_FN(on_mismatch)
        _check(self._handle, bases, expected, n, threads, callback, None)
        return found

    def table(self, forms: Sequence, format: str = "md") -> str:
        """The derivation table of forms in format (md, tex, csv or html).

        forms are base forms, or all (base, expected) pairs, whose mismatches are marked
        (an expected None: that form has none). Raises ValueError for an unknown format or
        when no derivation is left."""
        forms = list(forms)
        with_expected = any(isinstance(f, tuple) for f in forms)
        if with_expected and not all(isinstance(f, tuple) for f in forms):
            raise ValueError("give base forms alone or (base, expected) pairs, not both")
        pairs = forms if with_expected else [(f, f) for f in forms]
        n = len(pairs)
        bases = (ctypes.c_char_p * max(n, 1))(*[b.encode("utf-8") for b, _ in pairs])
        expected = None
        if with_expected:
            expected = (ctypes.c_char_p * max(n, 1))(
                *[None if e is None else e.encode("utf-8") for _, e in pairs]
            )
        text = _table(self._handle, bases, expected, n, format.encode("utf-8"))
        if text is None:
            raise ValueError(_table_error(self._handle).decode("utf-8"))
        return text.decode("utf-8")
