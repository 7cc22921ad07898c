#!/usr/bin/env python3
"""tools/check-layering on small trees: one whose libraries go one way, and
one each with an upward include, a cycle of links, an include of a
library that is not linked, a lower library that links a higher one
(declared so by the fixture's tools/layering-levels) without a cycle, and
an engine library that includes GL and EGL headers and links the platform's
GL layer, which only its device back end may (tools/layering-graphics)."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
TOOL = os.path.join(ROOT, "tools", "check-layering")


def run_check(fixture):
    with tempfile.TemporaryDirectory() as build:
        result = subprocess.run(
            [sys.executable, TOOL, "-S", os.path.join(HERE, "fixtures", fixture), "-B", build,
             "-D", f"VELORA_ROOT={ROOT}", "-D", "VELORA_LIBRARY_PCH=OFF"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


class CheckLayeringTest(unittest.TestCase):
    def test_fixtures(self):
        cases = [
            ("clean", 0, "every include and link goes one way"),
            ("upward", 1, "low/Low.cpp:1: fixture_low includes high/High.h: upward include of fixture_high"),
            ("cycle", 1, "cycle among declared links: fixture_high <-> fixture_low"),
            ("undeclared", 1, "high/High.cpp:1: fixture_high includes low/Low.h: fixture_low is not among the links"),
            ("wrongway", 1, "declared link fixture_low -> fixture_high goes up: fixture_low stands on level low, "
                            "fixture_high on level high"),
            ("graphics", 1, "engine/Engine.cpp:1: fixture_engine includes platform/gles/Gles.h, a graphics API's "
                            "header outside the device back ends"),
            ("graphics", 1, "engine/Engine.cpp:2: fixture_engine includes EGL/egl.h, a graphics API's header"),
            ("graphics", 1, "declared link fixture_engine -> fixture_gles reaches a graphics API outside the device "
                            "back ends"),
            ("graphics", 1, "check-layering: 3 problems"),
        ]
        for fixture, code, message in cases:
            with self.subTest(fixture=fixture):
                returncode, output = run_check(fixture)
                self.assertEqual(returncode, code, output)
                self.assertIn(message, output)


if __name__ == "__main__":
    unittest.main()
