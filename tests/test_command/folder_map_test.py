"""The folder map check (scripts/check-folder-map.sh) over small trees of its roots."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-folder-map.sh")


def roots():
    with open(SCRIPT, encoding="utf-8") as f:
        return re.search(r"^roots=\((.*?)\)", f.read(), re.S | re.M).group(1).split()


class FolderMap(unittest.TestCase):
    def setUp(self):
        """Every root with one named folder, and host/ with its map."""
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.top = self.dir.name
        layout = "# x\n\n## Layout\n\n"
        for root in roots() + ["host"]:
            os.makedirs(os.path.join(self.top, root, "part"))
            open(os.path.join(self.top, root, "part", "a.cpp"), "w").close()
            if root != "host":
                layout += f"- `{root}` a library:\n  - `part/` its part.\n"
        self.write("README.md", layout + "\n## Next\n")
        self.write("host/README.md", "- `part/` its part.\n")

    def write(self, name, text):
        with open(os.path.join(self.top, name), "w", encoding="utf-8") as f:
            f.write(text)

    def check(self):
        run = subprocess.run(["bash", SCRIPT, self.top], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_a_named_tree_passes(self):
        self.assertEqual(0, self.check()[0])

    def test_a_folder_named_nowhere_fails(self):
        os.makedirs(os.path.join(self.top, roots()[0], "other"))
        open(os.path.join(self.top, roots()[0], "other", "b.cpp"), "w").close()
        rc, out = self.check()
        self.assertEqual(1, rc)
        self.assertIn("`other/`", out)

    def test_a_missing_or_renamed_root_fails(self):
        for root in (roots()[0], roots()[-1], "host"):
            with self.subTest(root=root):
                moved = os.path.join(self.top, root + ".moved")
                shutil.move(os.path.join(self.top, root), moved)
                try:
                    rc, out = self.check()
                    self.assertEqual(1, rc)
                    self.assertIn(root, out)
                finally:
                    shutil.move(moved, os.path.join(self.top, root))


if __name__ == "__main__":
    unittest.main()
