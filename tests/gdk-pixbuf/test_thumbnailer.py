#!/usr/bin/python3
"""gdk-pixbuf-thumbnailer, as the thumbnailer entry runs it (`-s %s %u %o`), over the private loader
cache and MIME database: thumbnails of a .gpc and of a KMLZ picture named .bmp."""
import shutil
import subprocess
import unittest
from pathlib import Path

from pixbuf_testing import EXPECTED, SAMPLES, GdkPixbuf, output_folder
from thumbnail_check import thumbnail_problem

# The picture, the name it is thumbnailed under, and the size asked for.
CASES = [("gp-sunset24.gpc", "sunset.gpc", 128), ("lz-rings8.bmp", "rings.bmp", 128),
         ("lz-banner8-topdown.bmp", "banner.bmp", 32)]


class Thumbnailer(unittest.TestCase):
    def test_thumbnails_show_the_pictures(self):
        folder = output_folder("thumbnailer")
        for sample, name, size in CASES:
            with self.subTest(name):
                shutil.copyfile(SAMPLES / sample, folder / name)
                thumbnail = folder / (name + ".png")
                subprocess.run(["/usr/bin/gdk-pixbuf-thumbnailer", "-s", str(size), (folder / name).as_uri(),
                                str(thumbnail)], check=True)
                problem = thumbnail_problem(GdkPixbuf.Pixbuf.new_from_file(str(thumbnail)),
                                            EXPECTED / "samples" / (Path(sample).stem + ".png"), size)
                self.assertIsNone(problem)


if __name__ == "__main__":
    unittest.main(verbosity=2)
