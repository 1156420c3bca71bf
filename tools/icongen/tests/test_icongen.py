import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import icongen  # noqa: E402


def test_face_button_icon_is_one_16_pixel_image_with_a_mask(tmp_path):
    icongen.write_icons(str(tmp_path))
    data = (tmp_path / icongen.FACE_BUTTON).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind, count) == (0, 1, 1)
    width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    assert (width, height, planes, bits, offset) == (16, 16, 1, 32, 22)
    assert offset + size == len(data)
    header = struct.unpack_from("<IiiHH", data, offset)
    assert header == (40, 16, 32, 1, 32)
    # the corner is transparent (mask bit set), the centre is the yellow face
    mask = data[offset + 40 + 16 * 16 * 4:]
    top_row = 15 * 4   # rows are stored bottom first, 4 bytes each
    assert mask[top_row] & 0x80
    centre = offset + 40 + (7 * 16 + 7) * 4
    b, g, r, a = data[centre:centre + 4]
    assert a == 255 and r > 200 and g > 150 and b < 100


def test_writing_twice_keeps_the_file(tmp_path):
    icongen.write_icons(str(tmp_path))
    path = tmp_path / icongen.FACE_BUTTON
    stamp = os.stat(path).st_mtime_ns
    icongen.write_icons(str(tmp_path))
    assert os.stat(path).st_mtime_ns == stamp


def test_program_icon_holds_a_32_and_a_16_pixel_tile(tmp_path):
    icongen.write_icons(str(tmp_path))
    data = (tmp_path / icongen.PROGRAM_ICON).read_bytes()
    assert struct.unpack_from("<HHH", data, 0) == (0, 1, 2)
    end = 6 + 2 * 16
    for i, expected in enumerate((32, 16)):
        width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        assert (width, height, planes, bits) == (expected, expected, 1, 32)
        assert offset == end
        end = offset + size
        # the red stroke of 中 runs through the middle column, two thirds down
        x, y = expected // 2, expected * 2 // 3
        pixel = offset + 40 + ((expected - 1 - y) * expected + x) * 4
        b, g, r, a = data[pixel:pixel + 4]
        assert a == 255 and r > 150 and g < 80 and b < 80
    assert end == len(data)


def test_portrait_bitmap_is_a_figure_on_a_light_ground(tmp_path):
    icongen.write_icons(str(tmp_path))
    data = (tmp_path / icongen.PORTRAIT_BITMAP).read_bytes()
    assert data[:2] == b"BM"
    assert struct.unpack_from("<I", data, 2)[0] == len(data)
    bits_at = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    assert (width, height, planes, bits) == (32, 32, 1, 24)
    stride = (width * 3 + 3) // 4 * 4

    def rgb(x, y):  # y from the top; rows are stored bottom first
        at = bits_at + (height - 1 - y) * stride + x * 3
        b, g, r = data[at:at + 3]
        return (r, g, b)

    assert rgb(0, 0) == icongen.PORTRAIT_GROUND
    assert rgb(16, 11) == icongen.PORTRAIT_FIGURE  # the head
    assert rgb(16, 30) == icongen.PORTRAIT_FIGURE  # the shoulders
