#!/usr/bin/python3
"""The MIME types as desktops see them: `gio info` (GIO's guess from the name and the content, the
type file managers, viewers and thumbnail factories go by) over the private MIME database."""
import shutil
import subprocess
import unittest

from pixbuf_testing import SAMPLES, SET, output_folder

TEXT = b"GP notes\nsecond line\n"
# File name, where its bytes come from, the type it must have.
CASES = [
    ("picture.gpc", SAMPLES / "gp-sunset24.gpc", "image/x-gpc"),
    # KMLZ pictures are named .bmp: the content decides between the two types of that name.
    ("picture.bmp", SAMPLES / "lz-rings8.bmp", "image/x-kmlz"),
    ("windows.bmp", SET / "notours" / "plain.bmp", "image/bmp"),
    # Neither magic matches: the stronger glob.
    ("noise.bmp", SET / "notours" / "noise.bin", "image/bmp"),
    # The content alone, and the content against a name that says otherwise.
    ("picture", SAMPLES / "lz-tiles16.bmp", "image/x-kmlz"),
    ("gp-picture", SAMPLES / "gp-banner24-topdown.gpc", "image/x-gpc"),
    ("misnamed.bmp", SAMPLES / "gp-sunset24.gpc", "image/x-gpc"),
    # Text that starts with "GP" stays text, by its name or by its content.
    ("notes.txt", TEXT, "text/plain"),
    ("notes", TEXT, "text/plain"),
]


def content_type(path):
    info = subprocess.run(["gio", "info", "-a", "standard::content-type", str(path)],
                          capture_output=True, text=True, check=True).stdout
    return next(line.split("standard::content-type:")[1].strip() for line in info.splitlines()
                if "standard::content-type:" in line)


class MimeTypes(unittest.TestCase):
    def test_gio_gives_each_file_its_type(self):
        folder = output_folder("mime-types")
        for name, source, expected in CASES:
            with self.subTest(name):
                if isinstance(source, bytes):
                    (folder / name).write_bytes(source)
                else:
                    shutil.copyfile(source, folder / name)
                self.assertEqual(content_type(folder / name), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
