"""The Python module over the engine's C interface, on copies of the demo files."""

import os
import shutil
import tempfile
import unittest

import ravek

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class DemoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        for name in ("DEMO.MAX", "DEMO.RVK", "CHECK.RVB"):
            shutil.copy(os.path.join(SOURCE, "examples", name), self.dir)
        self.wb = ravek.Workbench()
        self.wb.load_matrix(os.path.join(self.dir, "DEMO.MAX"))
        self.assertGreater(self.wb.load_rules(os.path.join(self.dir, "DEMO.RVK")), 0)

    def tearDown(self):
        self.wb.close()
        shutil.rmtree(self.dir)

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

    def test_a_character_the_engine_cannot_hold_is_reported_not_dropped(self):
        self.wb.messages.clear()
        self.assertEqual(self.wb.derive("#\u0283ylä#").surface, "")
        self.assertEqual(self.wb.messages, [ravek.Message(96, "U+0283")])
        self.assertEqual(self.wb.messages[0].text, "Character Not Available: U+0283")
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


if __name__ == "__main__":
    unittest.main()
