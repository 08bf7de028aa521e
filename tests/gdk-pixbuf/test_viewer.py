#!/usr/bin/python3
"""A real viewer: Eye of GNOME, under a virtual X server, opens a .gpc and a KMLZ picture named .bmp
(through the private loader cache and MIME database), and screenshots show both pictures.

The two pictures are made of four flat quarters, so that however the viewer scales them the middle
of each quarter keeps its colour exactly: a screenshot shows a picture when each quarter's colour,
as the tool converts it, covers an area of the screen, in the picture's arrangement (upright, not
mirrored). The viewer runs once, as a slide show, which moves from the first picture to the second
by itself; the screenshots that show them are kept in the test's output folder."""
import json
import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

from pixbuf_testing import TOOL, GdkPixbuf, output_folder, pixel

WIDTH, HEIGHT = 64, 48
# Each picture's quarters, top left, top right, bottom left, bottom right: colours no other picture
# and no part of the viewer shows.
PICTURES = {
    "gp-quarters.gpc": ["gpc", [(200, 40, 40), (40, 160, 60), (50, 70, 190), (230, 200, 40)]],
    "lz-quarters.bmp": ["kmlz", [(250, 130, 20), (20, 200, 200), (150, 40, 170), (120, 120, 120)]],
}
SCREEN = "-screen 0 1024x768x24"
SECONDS = 60
# Screen pixels of a quarter's colour, of every second pixel of every second row, for it to count
# as shown: a quarter shown at its own size (32 x 24) has 192 of them.
AREA = 150


def make_picture(path, kind, colours, folder):
    """Packs a picture of four flat quarters with the tool, as a user would."""
    picture = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, False, 8, WIDTH, HEIGHT)
    for quarter, (red, green, blue) in enumerate(colours):
        x, y = quarter % 2 * WIDTH // 2, quarter // 2 * HEIGHT // 2
        picture.new_subpixbuf(x, y, WIDTH // 2, HEIGHT // 2).fill(red << 24 | green << 16 | blue << 8 | 0xFF)
    png = folder / (path.stem + "-drawn.png")
    picture.savev(str(png), "png", [], [])
    depth = ["--depth", "8"] if kind == "kmlz" else []
    subprocess.run([TOOL, "pack", "--to", kind] + depth + ["--force", str(png), str(path)], check=True)


def quarter_colours(png):
    """The colour in the middle of each quarter of the tool's conversion."""
    picture = GdkPixbuf.Pixbuf.new_from_file(str(png))
    return [pixel(picture, x * WIDTH // 2 + WIDTH // 4, y * HEIGHT // 2 + HEIGHT // 4) for y in (0, 1) for x in (0, 1)]


def colour_areas(screenshot):
    """For each colour on a screenshot: how many sampled pixels have it, and their summed x and y."""
    data = screenshot.read_pixel_bytes().get_data()
    channels, stride = screenshot.get_n_channels(), screenshot.get_rowstride()
    areas = {}
    for y in range(0, screenshot.get_height(), 2):
        row = data[y * stride:y * stride + screenshot.get_width() * channels]
        for x in range(0, screenshot.get_width(), 2):
            colour = row[x * channels:x * channels + 3]
            count, sum_x, sum_y = areas.get(colour, (0, 0, 0))
            areas[colour] = (count + 1, sum_x + x, sum_y + y)
    return areas


def shows(areas, colours):
    """Whether a screenshot's colour areas show a picture of these quarters, upright."""
    centres = []
    for colour in colours:
        count, sum_x, sum_y = areas.get(bytes(colour), (0, 0, 0))
        if count < AREA:
            return False
        centres.append((sum_x / count, sum_y / count))
    (top_left, top_right, bottom_left, bottom_right) = centres
    return (top_left[0] < top_right[0] and bottom_left[0] < bottom_right[0] and
            top_left[1] < bottom_left[1] and top_right[1] < bottom_right[1])


def watch(folder, pictures):
    """Under the X server: runs the viewer over the pictures and takes screenshots until each
    picture has been seen, keeping the one that shows it. Writes what it saw to seen.json."""
    pictures = json.loads(pictures)
    home = folder / "home"
    environment = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                       XDG_CACHE_HOME=str(home / ".cache"), XDG_DATA_HOME=str(home / ".local/share"),
                       GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    with open(folder / "eog.log", "w") as log:
        viewer = subprocess.Popen(["eog", "--slide-show"] + [str(folder / name) for name in pictures],
                                  env=environment, stdout=log, stderr=subprocess.STDOUT)
    seen = {}
    deadline = time.monotonic() + SECONDS
    screen = folder / "screen.png"
    try:
        while len(seen) < len(pictures) and time.monotonic() < deadline and viewer.poll() is None:
            time.sleep(0.5)
            subprocess.run(["import", "-window", "root", str(screen)], check=True)
            areas = colour_areas(GdkPixbuf.Pixbuf.new_from_file(str(screen)))
            for name, colours in pictures.items():
                if name not in seen and shows(areas, colours):
                    seen[name] = str(folder / ("screen-" + name + ".png"))
                    screen.rename(seen[name])
                    break
    finally:
        viewer.terminate()
        viewer.wait()
    (folder / "seen.json").write_text(json.dumps(seen))


class Viewer(unittest.TestCase):
    def test_eye_of_gnome_shows_both_pictures(self):
        folder = output_folder("viewer")
        pictures = {}
        for name, (kind, colours) in PICTURES.items():
            make_picture(folder / name, kind, colours, folder)
        converted = folder / "converted"
        subprocess.run([TOOL, "convert", "-o", str(converted)] + [str(folder / name) for name in PICTURES],
                       check=True, stdout=subprocess.DEVNULL)
        for name, (_, colours) in PICTURES.items():
            pictures[name] = quarter_colours(converted / (Path(name).stem + ".png"))
            self.assertEqual(pictures[name], colours, "the tool's conversion of " + name)

        # The X server, a session bus for the viewer, and the watch; their messages go to a log.
        with open(folder / "session.log", "w") as log:
            session = subprocess.run(["xvfb-run", "-a", "-s", SCREEN, "dbus-run-session", "--", sys.executable,
                                      os.path.abspath(__file__), "--watch", str(folder), json.dumps(pictures)],
                                     stdout=log, stderr=subprocess.STDOUT)
        self.assertEqual(session.returncode, 0, "see %s" % (folder / "session.log"))
        seen = json.loads((folder / "seen.json").read_text())
        self.assertEqual(sorted(seen), sorted(PICTURES), "see the last screenshot, %s" % (folder / "screen.png"))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--watch"]:
        watch(Path(sys.argv[2]), sys.argv[3])
    else:
        unittest.main(verbosity=2)
