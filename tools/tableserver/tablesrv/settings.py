"""Deployment settings, read from the [DEPLOY] section of the game's INI file
(Mrlk.ini) as the client reads them: the keys are 128-byte tables written as
256 hex digits."""

import os
import re

SECTION = "DEPLOY"
CHANNEL_KEY = "ChannelKey"
HALL_KEY = "HallKey"
ADVERT_KEY = "AdvertKey"
SITE_ROOT = "SiteRoot"
KEY_TABLE_BYTES = 128
KEY_HEX_DIGITS = 2 * KEY_TABLE_BYTES
# The ciphers are AES-128: they use a table's first 16 bytes.
KEY_CIPHER_BYTES = 16
MAX_INI_BYTES = 1 << 20

_HEX = re.compile(r"[0-9A-Fa-f]{%d}\Z" % KEY_HEX_DIGITS)


class SettingsError(Exception):
    pass


def _text(raw):
    if raw.startswith(b"\xef\xbb\xbf"):
        return raw[3:].decode("utf-8", "replace")
    return raw.decode("gbk", "replace")


def read_ini(path):
    """{section: {key: value}} with lower-case names; the first of two equal
    keys wins, values are trimmed and lose one pair of enclosing quotes,
    as the Windows profile functions read them."""
    with open(path, "rb") as f:
        raw = f.read(MAX_INI_BYTES + 1)
    if len(raw) > MAX_INI_BYTES:
        raise SettingsError("%s is larger than %d bytes" % (path, MAX_INI_BYTES))
    sections = {}
    current = None
    for line in _text(raw).splitlines():
        s = line.strip()
        if not s or s.startswith(";"):
            continue
        if s.startswith("["):
            end = s.find("]")
            name = s[1:end if end > 0 else len(s)].strip().lower()
            current = sections.setdefault(name, {})
            continue
        if current is None or "=" not in s:
            continue
        key, value = s.split("=", 1)
        value = value.strip()
        if len(value) >= 2 and value[0] == value[-1] and value[0] in "\"'":
            value = value[1:-1]
        current.setdefault(key.strip().lower(), value)
    return sections


def key_table(sections, name):
    """The 128-byte table of one key setting.  The value itself never goes
    into an error text."""
    value = sections.get(SECTION.lower(), {}).get(name.lower())
    if value is None:
        raise SettingsError("[%s] %s is missing" % (SECTION, name))
    table = bytes.fromhex(value) if _HEX.match(value) else b""
    # Zeros where the cipher reads are the placeholder of a key never set, as the client takes it.
    if not any(table[:KEY_CIPHER_BYTES]):
        raise SettingsError("[%s] %s must be %d hex digits, not zero in the first %d bytes"
                            % (SECTION, name, KEY_HEX_DIGITS, KEY_CIPHER_BYTES))
    return table


def load_channel_key(path):
    return key_table(read_ini(path), CHANNEL_KEY)


def deploy_section_text(site_root="http://127.0.0.1/"):
    """Text of a [DEPLOY] section with fresh random keys, for a test deployment."""
    lines = ["[%s]" % SECTION]
    for name in (CHANNEL_KEY, HALL_KEY, ADVERT_KEY):
        table = os.urandom(KEY_TABLE_BYTES)
        while not any(table[:KEY_CIPHER_BYTES]):
            table = os.urandom(KEY_TABLE_BYTES)
        lines.append("%s=%s" % (name, table.hex().upper()))
    lines.append("%s=%s" % (SITE_ROOT, site_root))
    return "\r\n".join(lines) + "\r\n"


def write_test_deploy(path, site_root="http://127.0.0.1/"):
    """Writes (or replaces) the [DEPLOY] section of an INI file, keeping the
    other sections' lines as they are."""
    kept = []
    if os.path.exists(path):
        with open(path, "rb") as f:
            skipping = False
            for line in f.read().splitlines():
                s = line.strip()
                if s.startswith(b"["):
                    skipping = s[1:].split(b"]")[0].strip().lower() == SECTION.lower().encode()
                if not skipping:
                    kept.append(line)
    body = b"\r\n".join(kept)
    if body:
        body += b"\r\n"
    with open(path, "wb") as f:
        f.write(body + deploy_section_text(site_root).encode("ascii"))
