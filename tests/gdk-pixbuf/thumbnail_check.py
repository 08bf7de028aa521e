"""Whether a thumbnail shows a picture: the size a thumbnailer of that size gives, and about the
pixels of the tool's PNG of the picture scaled to it."""
import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

# The mean difference, over every channel of every pixel, below which the thumbnail is the picture:
# scaling alone gives a few levels, a wrong picture, a flipped one or swapped channels far more.
MEAN_DIFFERENCE = 8


def mean_difference(a, b):
    """The mean difference of the red, green and blue of two pixbufs of one size."""
    da, db = a.read_pixel_bytes().get_data(), b.read_pixel_bytes().get_data()
    total = 0
    for y in range(a.get_height()):
        for x in range(a.get_width()):
            at = y * a.get_rowstride() + x * a.get_n_channels()
            bt = y * b.get_rowstride() + x * b.get_n_channels()
            total += sum(abs(da[at + c] - db[bt + c]) for c in range(3))
    return total / (a.get_width() * a.get_height() * 3)


def thumbnail_problem(thumbnail, tool_png, size):
    """What is wrong with a thumbnail of at most size x size of the picture the tool wrote as
    tool_png, or None."""
    picture = GdkPixbuf.Pixbuf.new_from_file(str(tool_png))
    width, height = thumbnail.get_width(), thumbnail.get_height()
    # The longer side at the size, the other in the picture's proportion, give or take rounding.
    scale = size / max(picture.get_width(), picture.get_height())
    if (max(width, height) != size or abs(width - picture.get_width() * scale) > 1 or
            abs(height - picture.get_height() * scale) > 1):
        return "a thumbnail of %d x %d for a picture of %d x %d" % (width, height, picture.get_width(),
                                                                  picture.get_height())
    difference = mean_difference(thumbnail, picture.scale_simple(width, height, GdkPixbuf.InterpType.BILINEAR))
    if difference > MEAN_DIFFERENCE:
        return "the thumbnail differs from the picture (mean difference %.1f)" % difference
    return None
