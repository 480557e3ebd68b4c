"""The Python module over the engine's C interface, on copies of the demo files."""

import csv
import io
import os
import shutil
import tempfile
import unittest

import ravek

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class DemoCopy(unittest.TestCase):
    """A workbench with the demo's matrix, on copies of the demo files in a temporary folder."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for name in ("DEMO.MAX", "DEMO.RVK", "CHECK.RVB"):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)
        self.wb = ravek.Workbench()
        self.wb.load_matrix(os.path.join(self.dir, "DEMO.MAX"))

    def tearDown(self):
        self.wb.close()
        shutil.rmtree(self.dir)


class DemoTest(DemoCopy):
    def setUp(self):
        super().setUp()
        self.assertGreater(self.wb.load_rules(os.path.join(self.dir, "DEMO.RVK")), 0)

    def pairs(self):
        """The <<, =? pairs of the demo's residue file."""
        with open(os.path.join(self.dir, "CHECK.RVB"), "rb") as f:
            lines = f.read().decode("cp437").splitlines()
        bases = [l[2:] for l in lines if l.startswith("<<")]
        expected = [l[2:] for l in lines if l.startswith("=?")]
        self.assertEqual(len(bases), len(expected))
        return list(zip(bases, expected))

    def test_derive_gives_surface_and_rules_in_order(self):
        d = self.wb.derive("#kylä+lla#")
        self.assertEqual(d.surface, "#kylä+llä#")
        self.assertTrue(d.rules)
        numbers = [r.number for r in d.rules]
        self.assertEqual(numbers, sorted(numbers))
        self.assertEqual(d.rules[-1].form, d.surface)
        for r in d.rules:
            self.assertIn("-->", r.text)

    def test_a_form_no_rule_touches(self):
        d = self.wb.derive("#talo#")
        self.assertEqual(d.surface, "#talo#")
        self.assertEqual(d.rules, [])

    def test_check_finds_exactly_the_wrong_pairs(self):
        pairs = self.pairs()
        self.assertEqual(self.wb.check(pairs), [])
        wrong = list(pairs)
        base, expected = wrong[1]
        wrong[1] = (base, expected + "x")
        self.assertEqual(
            self.wb.check(wrong), [(base, expected + "x", self.wb.derive(base).surface)]
        )
        self.assertEqual(self.wb.check(wrong, threads=3), self.wb.check(wrong))
        self.assertEqual(self.wb.check([]), [])

    def test_messages_arrive_as_data(self):
        self.wb.messages.clear()
        self.assertFalse(self.wb.enter("a b"))
        self.assertEqual(self.wb.messages, [ravek.Message(29)])
        self.assertEqual(self.wb.messages[0].text, "Not Identifiable as Rule!")
        self.assertTrue(self.wb.enter("a --> e"))

    def test_ipa_letters_are_held_as_themselves(self):
        self.wb.messages.clear()
        self.assertEqual(self.wb.derive("#\u0283yl\u00e4\u02d0#").surface, "#\u0283yl\u00e4\u02d0#")
        self.assertEqual(self.wb.messages, [])
        self.assertEqual(ravek.Message(96, "U+0283").text, "Character Not Available: U+0283")
        # Decomposed input is normalised first: a + combining diaeresis is the demo's ä.
        self.assertEqual(self.wb.derive("#kyla\u0308+lla#").surface, "#kylä+llä#")

    def test_a_file_that_is_no_matrix_raises_with_its_message(self):
        bad = os.path.join(self.dir, "BAD.MAX")
        with open(bad, "wb") as f:
            f.write(b"\x01")
        with self.assertRaises(ravek.RavekError) as caught:
            self.wb.load_matrix(bad)
        self.assertEqual([m.number for m in caught.exception.messages], [10])

    def test_copies_are_independent(self):
        copy = self.wb.copy()
        count = self.wb.statement_count
        self.assertTrue(copy.enter("a --> e"))
        self.assertEqual(copy.statement_count, count + 1)
        self.assertEqual(self.wb.statement_count, count)
        copy.close()


class TypedRulesTest(DemoCopy):
    """A rule set as typed text, and the texts of files, as the page uses them."""

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_the_demo_typed_derives_as_the_demo_loaded(self):
        text = ravek.file_text(self.read("DEMO.RVK"))
        entered = self.wb.enter_rules(text)
        self.assertEqual(entered.messages, [])
        self.assertEqual(entered.count, self.wb.statement_count)
        with ravek.Workbench() as loaded:
            loaded.load_matrix(os.path.join(self.dir, "DEMO.MAX"))
            self.assertEqual(loaded.load_rules(os.path.join(self.dir, "DEMO.RVK")), entered.count)
            batch = ravek.file_text(self.read("CHECK.RVB")).splitlines()
            bases = [l[2:] for l in batch if l.startswith("<<")]
            self.assertTrue(bases)
            for base in bases:
                self.assertEqual(self.wb.derive(base), loaded.derive(base), base)

    def test_refused_lines_are_named_and_the_rest_entered(self):
        self.wb.enter("a --> e")
        self.wb.messages.clear()
        text = "[] raising\na b\r\n\n#s --> S\nkylä --> kyla / __ #\nt --> \u0283\ne --> i / __ #"
        entered = self.wb.enter_rules(text)
        self.assertEqual(
            [(m.line, m.number, m.argument) for m in entered.messages],
            [(2, 29, ""), (3, 29, ""), (4, 63, "1")],
        )
        # Line 4 is stored with its warning: its output is one segment short of its input.
        self.assertEqual(entered.messages[2].text, "Implied Deletion of Last 1")
        # The store was emptied first: "a --> e" is gone; the remark and four rules are in,
        # the one with esh among them.
        self.assertEqual(entered.count, 5)
        self.assertEqual(self.wb.statement_count, 5)
        self.assertEqual(self.wb.derive("#sa#").surface, "Sa#")
        self.assertEqual(self.wb.derive("#kylä#").surface, "#kyla#")
        self.assertEqual(self.wb.derive("#tate#").surface, "#\u0283ati#")
        self.assertEqual(self.wb.messages, [])
        self.assertEqual(self.wb.enter_rules("").count, 0)

    def test_file_text_reads_either_encoding(self):
        for data, text in [
            (b"<<#kyl\x84+lla#\r\n=?#kyl\x84+ll\x84#\r\n", "<<#kylä+lla#\n=?#kylä+llä#\n"),
            (b"a\rb\nc\x1ad\r\n", "a\nb\nc\n"),
            ("\ufeff<<#kyla\u0308#\r\n=?#\u0283a#\n".encode("utf-8"), "<<#kylä#\n=?#\u0283a#\n"),
            (b"", ""),
            (b"x" * 300, "x" * 245 + "\n"),
        ]:
            self.assertEqual(ravek.file_text(data), text, data[:40])
        self.assertEqual(
            ravek.file_text(self.read("CHECK.RVB")),
            "".join(l + "\n" for l in self.read("CHECK.RVB").decode("cp437").splitlines()),
        )

    def test_holds_text(self):
        for text, held in [
            ("", True),
            ("#kylä+lla# --> {+syl}", True),
            ("kyla\u0308", True),  # base and mark: the umlaut
            ("\u0283", True),  # IPA letters are held as themselves
            ("a\u0261", True),  # the IPA g
            ("\ud800", False),  # not UTF-8
        ]:
            self.assertEqual(ravek.holds_text(text), held, repr(text))


class ChartTest(unittest.TestCase):
    """Charts on a copy of the shipped IPA chart."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "IPABASES.CSV")
        shutil.copy(os.path.join(SOURCE, "examples", "IPABASES.CSV"), self.path)
        with open(self.path, encoding="utf-8", newline="") as f:
            self.rows = {r[0]: r[1:] for r in csv.reader(f)}
        self.wb = ravek.Workbench()

    def tearDown(self):
        self.wb.close()
        shutil.rmtree(self.dir)

    def written(self, wb, fmt="csv"):
        """The rows of the chart the workbench writes, by segment name."""
        text = wb.chart(fmt)
        self.assertTrue(text.endswith("\r\n"))
        sep = "," if fmt == "csv" else "\t"
        return [line.split(sep) for line in text.splitlines()]

    def test_selection_keeps_the_files_values_and_the_round_trip_the_matrix(self):
        notes = self.wb.load_chart(self.path, select="\u0283=S p a \u00e6 i u")
        self.assertIn("Feature velaric Shortened to vela", notes)
        rows = self.written(self.wb)
        self.assertEqual(rows[0][:4], ["segment", "syl", "son", "cons"])
        self.assertEqual([r[0] for r in rows[1:]], ["S", "p", "a", "\u00e6", "i", "u"])
        for name, in_file in [("S", "\u0283"), ("p", "p"), ("\u00e6", "\u00e6"), ("u", "u")]:
            row = next(r for r in rows if r[0] == name)
            self.assertEqual(row[1:], [c.replace("0", "-") for c in self.rows[in_file]], name)
        self.assertTrue(self.wb.enter("{+hi} --> a / p __"))
        for base, surface in [("pu", "pa"), ("pi", "pa"), ("au", "au"), ("p\u00e6", "p\u00e6")]:
            self.assertEqual(self.wb.derive(base).surface, surface, base)

        for fmt in ("tsv", "csv"):
            out = os.path.join(self.dir, "OUT." + fmt)
            with open(out, "w", encoding="utf-8", newline="") as f:
                f.write(self.wb.chart(fmt))
            with ravek.Workbench() as back:
                self.assertEqual(back.load_chart(out), [])
                self.assertEqual(self.written(back), rows, fmt)

    def test_refusals_raise_with_the_report_and_keep_the_matrix(self):
        self.wb.load_chart(self.path, select="p a")
        before = self.wb.chart("tsv")
        for select, line in [
            (None, "147 Segments, at Most 60: Keep Fewer"),
            ("p zz", "Not in the Chart: zz"),
            ("p=", "Rename as name=newname: p="),
        ]:
            with self.assertRaises(ravek.RavekError) as caught:
                self.wb.load_chart(self.path, select=select)
            messages = caught.exception.messages
            self.assertIn(ravek.Message(ravek.REPORT_LINE, line), messages)
            self.assertEqual(messages[-1].number, 10)
            self.assertIn(line, str(caught.exception))
            self.assertEqual(self.wb.chart("tsv"), before)
        with self.assertRaises(ValueError):
            self.wb.chart("xls")
        with self.assertRaises(ValueError):
            self.wb.load_chart(os.path.join(self.dir, "CHART.TXT"))
        with ravek.Workbench() as empty, self.assertRaises(ravek.RavekError):
            empty.chart("csv")

    def test_chart_text_as_the_file(self):
        with open(self.path, encoding="utf-8", newline="") as f:
            text = f.read()
        notes = self.wb.load_chart_text(text, "csv", select="p a i")
        with ravek.Workbench() as from_file:
            self.assertEqual(from_file.load_chart(self.path, select="p a i"), notes)
            self.assertEqual(from_file.chart("csv"), self.wb.chart("csv"))
        tsv = self.wb.chart("tsv")
        with ravek.Workbench() as back:
            self.assertEqual(back.load_chart_text(tsv, "tsv"), [])
            self.assertEqual(back.chart("csv"), self.wb.chart("csv"))
        with self.assertRaises(ravek.RavekError) as caught:
            self.wb.load_chart_text(text, "csv", select="p zz")
        self.assertIn(
            ravek.Message(ravek.REPORT_LINE, "Not in the Chart: zz"), caught.exception.messages
        )
        with self.assertRaises(ValueError):
            self.wb.load_chart_text(text, "xls")
class TableTest(unittest.TestCase):
    """Tables of a small rule set entered as statements (no matrix: rules are strings)."""

    def setUp(self):
        self.wb = ravek.Workbench()
        for statement in ("[] devoicing", "d --> t / __ #", "a --> e / __ t"):
            self.assertTrue(self.wb.enter(statement), statement)

    def tearDown(self):
        self.wb.close()

    def test_csv_reads_back_as_the_derivations(self):
        text = self.wb.table([("#pad#", "#pet#"), ("#kat#", "#kat#")], "csv")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(
            rows,
            [
                ["Underlying form", "#pad#", "#kat#"],
                ["2: devoicing", "#pat#", "\u2014"],
                ["3: a --> e / __ t", "#pet#", "#ket#"],
                ["Surface form", "#pet#", "*#ket# (expected #kat#)"],
            ],
        )

    def test_forms_alone_and_errors(self):
        self.assertIn("<td>#pet#</td>", self.wb.table(["#pad#"], "html"))
        with self.assertRaisesRegex(ValueError, "Unknown table format"):
            self.wb.table(["#pad#"], "doc")
        with self.assertRaisesRegex(ValueError, "No derivations"):
            self.wb.table([], "md")
        with self.assertRaises(ValueError):
            self.wb.table(["#pad#", ("#kat#", "#kat#")], "md")
        # An expected None is a form without one: nothing marked in its column.
        rows = list(
            csv.reader(
                io.StringIO(self.wb.table([("#pad#", None), ("#kat#", "#kat#")], "csv"), newline="")
            )
        )
        self.assertEqual(rows[-1], ["Surface form", "#pet#", "*#ket# (expected #kat#)"])


if __name__ == "__main__":
    unittest.main()
