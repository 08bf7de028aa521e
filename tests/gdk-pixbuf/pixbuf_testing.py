"""What the GdkPixbuf tests share: the folders that prepare-environment made, GdkPixbuf itself (which
reads the private loader cache and MIME database that the test's environment names; import it from
here, which asks for its version), pictures to compare and the output folder of each test."""
import os
import shutil
from pathlib import Path

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402,F401 (GLib for the tests)

ENVIRONMENT = Path(os.environ["ORVANE_GDK_TEST_ENV"])
SAMPLES = Path(os.environ["ORVANE_SAMPLES"])
TOOL = os.environ["ORVANE_TOOL"]
LOADER = os.environ["ORVANE_PIXBUF_LOADER"]
SET = ENVIRONMENT / "set"
EXPECTED = ENVIRONMENT / "expected"
# What the loader's format is called in GdkPixbuf.
FORMAT = "orvane"


def output_folder(name):
    """An empty folder for what a test leaves to look at afterwards."""
    folder = Path(os.environ["ORVANE_TEST_OUTPUT"]) / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def pictures():
    """Every picture the loader must show (the samples and the picture set's pictures), each with
    the PNG that `orvane convert` wrote of it."""
    found = [(path, EXPECTED / "samples" / (path.stem + ".png")) for path in sorted(SAMPLES.iterdir())]
    found += [(path, EXPECTED / "set" / (path.stem + ".png")) for path in sorted((SET / "picture").iterdir())]
    return found


def pixels(pixbuf):
    """A pixbuf as its size, layout and rows without their padding: equal for equal pictures."""
    width, height = pixbuf.get_width(), pixbuf.get_height()
    data = pixbuf.read_pixel_bytes().get_data()
    stride = pixbuf.get_rowstride()
    row = width * pixbuf.get_n_channels()
    rows = b"".join(data[y * stride:y * stride + row] for y in range(height))
    return width, height, pixbuf.get_n_channels(), pixbuf.get_has_alpha(), rows


def difference(actual, expected):
    """None when two pictures, as pixels() gives them, are equal; else where they first differ."""
    if actual[:4] != expected[:4]:
        return "%d x %d, %d channels, alpha %s instead of %d x %d, %d channels, alpha %s" % (actual[:4] + expected[:4])
    if actual[4] == expected[4]:
        return None
    at = next(i for i, (a, b) in enumerate(zip(actual[4], expected[4])) if a != b)
    width, channels = actual[0], actual[2]
    start = at - at % channels
    return "pixel (%d, %d) is %s instead of %s" % (start // channels % width, start // channels // width,
                                                   tuple(actual[4][start:start + channels]),
                                                   tuple(expected[4][start:start + channels]))


def tool_pixels(png):
    """The pixels of a PNG that the tool wrote."""
    return pixels(GdkPixbuf.Pixbuf.new_from_file(str(png)))


def pixel(pixbuf, x, y):
    """The red, green and blue of one pixel."""
    data = pixbuf.read_pixel_bytes().get_data()
    at = y * pixbuf.get_rowstride() + x * pixbuf.get_n_channels()
    return tuple(data[at:at + 3])
