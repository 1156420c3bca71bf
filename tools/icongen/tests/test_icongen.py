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
