#!/usr/bin/python3
"""The loader as GTK programs meet it: through GdkPixbuf itself, which finds it in the private loader
cache and picks it by the MIME type that GIO guesses from the private MIME database."""
import resource
import shlex
import shutil
import struct
import subprocess
import sys
import threading
import unittest
from pathlib import Path

from pixbuf_testing import (ENVIRONMENT, EXPECTED, FORMAT, LOADER, SAMPLES, SET, GdkPixbuf, GLib, difference,
                            output_folder, pictures, pixels, tool_pixels)

Error = GdkPixbuf.PixbufError
# What each kind of bad input of the picture set must give.
BAD_INPUTS = {"notours": Error.UNKNOWN_TYPE, "damaged": Error.CORRUPT_IMAGE, "toolarge": Error.INSUFFICIENT_MEMORY}


class Feed:
    """A GdkPixbufLoader fed a file in pieces of `step` bytes, recording what it signals and how many
    bytes it had been given when the size came."""

    def __init__(self, data, step, loader=None, size_only=False):
        self.loader = loader or GdkPixbuf.PixbufLoader()
        self.events = []
        self.given = 0
        self.size_at = None
        self.loader.connect("size-prepared", self.size_prepared, size_only)
        self.loader.connect("area-prepared", lambda _: self.events.append(("prepared",)))
        self.loader.connect("area-updated", lambda _, *area: self.events.append(("updated",) + tuple(area)))
        try:
            for at in range(0, len(data), step):
                self.given = min(at + step, len(data))
                self.loader.write(data[at:self.given])
        finally:
            self.loader.close()

    def size_prepared(self, loader, width, height, size_only):
        self.events.append(("size", width, height))
        self.size_at = self.given
        if size_only:
            loader.set_size(0, 0)


def whole_file(data, **options):
    return Feed(data, max(len(data), 1), GdkPixbuf.PixbufLoader.new_with_type(FORMAT), **options)


def one_byte_at_a_time(data, **options):
    # Chosen by type, as whole_file, so that the module gets every byte by itself from the first (a
    # loader left to guess gathers 4 KB before it chooses).
    return Feed(data, 1, GdkPixbuf.PixbufLoader.new_with_type(FORMAT), **options)


# Feeds standard input to the loader and prints the error code and message that writing it gives.
SHORT_OF_MEMORY = """
import sys
from pixbuf_testing import FORMAT, GdkPixbuf, GLib
loader = GdkPixbuf.PixbufLoader.new_with_type(FORMAT)
try:
    loader.write(sys.stdin.buffer.read())
except GLib.Error as error:
    print(error.code, error.message)
loader.close()
"""


def gp_header(width, height):
    """A GP picture's first bytes: "GP" and a 24-bit BITMAPINFOHEADER; its pixels are missing."""
    return b"GP" + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)


class Pictures(unittest.TestCase):
    def test_every_picture_gives_the_tools_pixels_however_it_is_fed(self):
        for picture, png in pictures():
            with self.subTest(picture.name):
                expected = tool_pixels(png)
                width, height = expected[:2]
                data = picture.read_bytes()
                self.assertIsNone(difference(pixels(GdkPixbuf.Pixbuf.new_from_file(str(picture))), expected),
                                  "from the file")
                whole = Feed(data, len(data))
                self.assertIsNone(difference(pixels(whole.loader.get_pixbuf()), expected), "the whole file")
                self.assertEqual(whole.loader.get_format().get_name(), FORMAT)
                # The size as soon as the header is read; then the picture, whole.
                signals = [("size", width, height), ("prepared",), ("updated", 0, 0, width, height)]
                self.assertEqual(whole.events, signals)
                single = one_byte_at_a_time(data)
                self.assertIsNone(difference(pixels(single.loader.get_pixbuf()), expected), "one byte at a time")
                self.assertEqual(single.events, signals)
                if picture.suffix == ".gpc":
                    self.assertEqual(single.size_at, 42, "a GP header is 42 bytes")
                else:
                    self.assertLess(single.size_at, len(data))

    def test_pictures_open_by_content_under_any_name(self):
        folder = output_folder("names")
        named = {"kmlz.bmp": "lz-rings8.bmp", "kmlz": "lz-tiles16.bmp", "gp.bmp": "gp-sunset24.gpc"}
        for name, sample in named.items():
            with self.subTest(name):
                shutil.copyfile(SAMPLES / sample, folder / name)
                self.assertEqual(GdkPixbuf.Pixbuf.get_file_info(str(folder / name))[0].get_name(), FORMAT)
                self.assertIsNone(difference(pixels(GdkPixbuf.Pixbuf.new_from_file(str(folder / name))),
                                             tool_pixels(EXPECTED / "samples" / (Path(sample).stem + ".png"))))

    def test_a_windows_bitmap_still_goes_to_the_bmp_loader(self):
        bitmap = SET / "notours" / "plain.bmp"
        self.assertEqual(GdkPixbuf.Pixbuf.get_file_info(str(bitmap))[0].get_name(), "bmp")
        self.assertEqual(GdkPixbuf.Pixbuf.new_from_file(str(bitmap)).get_width(), 2)

    def test_two_threads_load_at_once(self):
        work = [(picture, tool_pixels(png)) for picture, png in pictures()[:6]]
        failures = []

        def load(order):
            for _ in range(30):
                for picture, expected in order:
                    try:
                        if pixels(GdkPixbuf.Pixbuf.new_from_file(str(picture))) != expected:
                            failures.append(picture.name + ": other pixels")
                    except GLib.Error as error:
                        failures.append(picture.name + ": " + error.message)

        threads = [threading.Thread(target=load, args=(order,)) for order in (work, work[::-1])]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])


class SizeOnly(unittest.TestCase):
    def test_file_info_gives_the_size(self):
        for picture, png in pictures():
            with self.subTest(picture.name):
                found, width, height = GdkPixbuf.Pixbuf.get_file_info(str(picture))
                self.assertEqual((found.get_name(), width, height), (FORMAT,) + tool_pixels(png)[:2])
        # 12000 x 9000: 324 MB of rows that are not there.
        huge = output_folder("size-only") / "huge.gpc"
        huge.write_bytes(gp_header(12000, 9000))
        found, width, height = GdkPixbuf.Pixbuf.get_file_info(str(huge))
        self.assertEqual((found.get_name(), width, height), (FORMAT, 12000, 9000))

    def test_a_size_of_nothing_asked_for_stops_the_load_without_an_error(self):
        # As gdk_pixbuf_get_file_info asks: the size, then 0 x 0. Nothing is decoded or made.
        for data in (gp_header(3000, 2000), (SAMPLES / "lz-rings8.bmp").read_bytes()):
            for feed in (whole_file, one_byte_at_a_time):
                load = feed(data, size_only=True)
                self.assertEqual([event[0] for event in load.events], ["size"])
                self.assertIsNone(load.loader.get_pixbuf())


class BadInputs(unittest.TestCase):
    def assert_refused(self, code, action):
        with self.assertRaises(GLib.Error) as refused:
            action()
        self.assertEqual((refused.exception.domain, refused.exception.code),
                         (GLib.quark_to_string(GdkPixbuf.pixbuf_error_quark()), int(code)), refused.exception.message)
        # The entry point's reason, not GdkPixbuf's stand-in for a loader that gave none.
        self.assertIn("picture", refused.exception.message)
        return refused.exception.message

    def test_every_bad_input_gives_its_error(self):
        for kind, code in BAD_INPUTS.items():
            for bad in sorted((SET / kind).iterdir()):
                with self.subTest(bad.name):
                    data = bad.read_bytes()
                    whole = self.assert_refused(code, lambda: whole_file(data))
                    single = self.assert_refused(code, lambda: one_byte_at_a_time(data))
                    self.assertEqual(single, whole)
                    if kind != "notours":
                        # Ours by their signature: GdkPixbuf chooses this loader by itself.
                        from_file = self.assert_refused(code, lambda: GdkPixbuf.Pixbuf.new_from_file(str(bad)))
                        self.assertTrue(from_file.endswith(whole), from_file)

    def test_a_picture_larger_than_the_memory_there_is_fails_as_its_header_is_read(self):
        # 24000 x 29000, within the decoders' limits: 2 GB of pixbuf for a process that may have 1 GB.
        # The loader makes the pixbuf as soon as it knows the size, so the header alone fails.
        child = subprocess.run(
            [sys.executable, "-c", SHORT_OF_MEMORY], input=gp_header(24000, 29000), capture_output=True,
            cwd=Path(__file__).parent, preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30)))
        self.assertEqual(child.stdout.decode().splitlines(),
                         ["%d there is not enough memory for a picture of 24000 x 29000 pixels"
                          % Error.INSUFFICIENT_MEMORY], child.stderr.decode())


class Module(unittest.TestCase):
    def test_gdk_pixbuf_lists_the_format_thread_safe_without_a_writer(self):
        found = [f for f in GdkPixbuf.Pixbuf.get_formats() if f.get_name() == FORMAT]
        self.assertEqual(len(found), 1)
        self.assertEqual(found[0].get_mime_types(), ["image/x-gpc", "image/x-kmlz"])
        self.assertEqual(found[0].get_extensions(), ["gpc", "bmp"])
        self.assertFalse(found[0].is_writable())
        self.assertFalse(found[0].is_scalable())
        # The flags, as the loader cache holds them: GDK_PIXBUF_FORMAT_THREADSAFE (4) alone.
        cache = [shlex.split(line) for line in (ENVIRONMENT / "loaders.cache").read_text().splitlines()
                 if line and not line.startswith("#")]
        entry = cache[cache.index([LOADER]) + 1]
        self.assertEqual(entry[:2], [FORMAT, "4"])

    def test_only_the_module_entry_points_are_exported(self):
        symbols = subprocess.run(["nm", "-D", "--defined-only", LOADER], capture_output=True, text=True, check=True)
        self.assertEqual(sorted(line.split()[-1] for line in symbols.stdout.splitlines()), ["fill_info", "fill_vtable"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
