import configparser
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import skingen  # noqa: E402


def test_bmp_layout_bottom_up_and_padded():
    # 3x2, top row red, bottom row blue: rows are stored bottom first, BGR, padded to 12 bytes
    data = skingen.bmp_bytes(3, 2, lambda x, y: (255, 0, 0) if y == 0 else (0, 0, 255))
    assert data[:2] == b"BM"
    size, offset = struct.unpack_from("<I", data, 2)[0], struct.unpack_from("<I", data, 10)[0]
    assert size == len(data) and offset == 54
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    assert (width, height, planes, bits) == (3, 2, 1, 24)
    bottom = bytes((255, 0, 0)) * 3 + b"\0" * 3
    top = bytes((0, 0, 255)) * 3 + b"\0" * 3
    assert data[54:] == bottom + top


def test_skins_name_every_bitmap_they_ship(tmp_path):
    skingen.write_skins(str(tmp_path))
    for folder, name, _, _ in skingen.SKINS:
        ini_path = tmp_path / folder / "skin.ini"
        cfg = configparser.ConfigParser(interpolation=None)
        cfg.optionxform = str
        cfg.read_string(ini_path.read_bytes().decode("gbk"))
        assert cfg["SKIN"]["Name"] == name
        for key in ("SplitterVerBK", "SplitterHorBK", "OperateBK", "TableCloth", "CommDlgBK"):
            assert (tmp_path / folder / cfg["BitmapResource"][key]).read_bytes()[:2] == b"BM"
        assert cfg["SPLITTER"]["VerWidth"] == "8"
        assert len(cfg["FRAMECOLOR"]["LeftOut"].split()) == 3
        assert (tmp_path / folder / "skin.ico").read_bytes()[:6] == struct.pack("<HHH", 0, 1, 1)


def test_operate_buttons_have_pictures_of_the_button_size(tmp_path):
    skingen.write_skins(str(tmp_path))
    for folder, _, _, _ in skingen.SKINS:
        cfg = configparser.ConfigParser(interpolation=None)
        cfg.optionxform = str
        cfg.read_string((tmp_path / folder / "skin.ini").read_bytes().decode("gbk"))
        size = (int(cfg["DLGBAR"]["BTNWidth"]), int(cfg["DLGBAR"]["BTNHeight"]))
        images = []
        for button in (1001, 1002, 1003, 1004):
            data = (tmp_path / folder / cfg["BitmapResource"]["Button%d" % button]).read_bytes()
            assert data[:2] == b"BM"
            assert struct.unpack_from("<ii", data, 18) == size
            images.append(data[54:])
        assert len(set(images)) == 4   # each button its own sign
