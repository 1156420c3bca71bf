"""CRC-32 (reflected 0x04C11DB7, initial 0xFFFFFFFF, final complement), table driven."""

POLYNOMIAL = 0x04C11DB7


def _reverse_bits(value, width):
    out = 0
    for _ in range(width):
        out = (out << 1) | (value & 1)
        value >>= 1
    return out


def build_table():
    """256 entries of the reflected algorithm, built the long way round:
    reverse the index, run the normal-form shift register, reverse back."""
    table = []
    for i in range(256):
        reg = _reverse_bits(i, 8) << 24
        for _ in range(8):
            if reg & 0x80000000:
                reg = ((reg << 1) ^ POLYNOMIAL) & 0xFFFFFFFF
            else:
                reg = (reg << 1) & 0xFFFFFFFF
        table.append(_reverse_bits(reg, 32))
    return table


TABLE = build_table()


def update(running, data):
    t = TABLE
    for b in data:
        running = (running >> 8) ^ t[(running ^ b) & 0xFF]
    return running


def crc32(data):
    """0 for empty input, as the client's helper answers."""
    if not data:
        return 0
    return update(0xFFFFFFFF, data) ^ 0xFFFFFFFF
