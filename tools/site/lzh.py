"""Writes LZH archives with level 0, 1 or 2 headers, stored (-lh0-, -lz4-)
or compressed (-lh5-, -lzs-).

Enough of the format for the local copy of the site and for test fixtures:
names are raw bytes (Shift_JIS on the site), folders use the separator each
header level defines. The -lh5- compressor is greedy LZSS over the 8 KiB
window with one candidate per hash, then the static-Huffman blocks; it aims
at speed in pure Python, not at the best ratio.
"""

import heapq
import struct
import time
from collections import Counter

_CRC_TABLE = []
for _n in range(256):
    _c = _n
    for _ in range(8):
        _c = (_c >> 1) ^ 0xA001 if _c & 1 else _c >> 1
    _CRC_TABLE.append(_c)


def crc16(data: bytes, crc: int = 0) -> int:
    """The CRC-16 of LHA (the ARC polynomial, reflected, starting at 0)."""
    for b in data:
        crc = (crc >> 8) ^ _CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


def _dos_time(t: float) -> int:
    lt = time.gmtime(t)
    date = ((lt.tm_year - 1980) << 9) | (lt.tm_mon << 5) | lt.tm_mday
    clock = (lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec // 2)
    return (date << 16) | clock


def _ext(kind: int, data: bytes) -> bytes:
    """One extended header without its trailing next-size field."""
    return bytes([kind]) + data


def _chain(exts: list[bytes]) -> bytes:
    """Extended headers, each followed by the size of the next (0 ends)."""
    out = b""
    sizes = [len(e) + 2 for e in exts[1:]] + [0]
    for e, nxt in zip(exts, sizes):
        out += e + struct.pack("<H", nxt)
    return out


# -lh5-: LZSS over an 8 KiB window, then blocks of static-Huffman codes.
_WINDOW = 8192
_MIN_MATCH = 3
_MAX_MATCH = 256
_NC = 256 + _MAX_MATCH - _MIN_MATCH + 1  # literals, then match lengths
_NT = 19  # the code-length codes: 0-2 runs of zeros, 3-18 lengths 1-16
_NP = 14  # position codes: the bit length of the distance - 1
_MAX_BITS = 16
_BLOCK_CODES = 0xFFFF  # the block size field is 16 bits


def _lz_tokens(data: bytes) -> tuple[list[int], list[int]]:
    """Greedy parse: c codes (byte, or 253 + length) and each match's distance - 1.

    Only the position where a token starts is hashed, which keeps the loop to
    one step a token instead of one a byte.
    """
    codes: list[int] = []
    dists: list[int] = []
    last: dict[bytes, int] = {}
    n = len(data)
    pos = 0
    from_bytes = int.from_bytes
    add_code = codes.append
    add_dist = dists.append
    while pos < n - 2:
        key = data[pos:pos + 3]
        cand = last.get(key, -_WINDOW - 1)
        last[key] = pos
        if pos - cand <= _WINDOW:
            end = min(_MAX_MATCH, n - pos)
            diff = from_bytes(data[pos:pos + end], "big") ^ from_bytes(data[cand:cand + end], "big")
            length = end - (diff.bit_length() + 7) // 8
            add_code(length + 256 - _MIN_MATCH)
            add_dist(pos - cand - 1)
            pos += length
        else:
            add_code(data[pos])
            pos += 1
    codes.extend(data[pos:])
    return codes, dists


def _code_lengths(freq: list[int]) -> list[int]:
    """Huffman code lengths, none longer than 16 bits, for two or more used symbols."""
    lengths = [0] * len(freq)
    used = [i for i, f in enumerate(freq) if f]
    heap = [(freq[i], i, [i]) for i in used]
    heapq.heapify(heap)
    tie = len(freq)
    while len(heap) > 1:
        f1, _, s1 = heapq.heappop(heap)
        f2, _, s2 = heapq.heappop(heap)
        for i in s1:
            lengths[i] += 1
        for i in s2:
            lengths[i] += 1
        heapq.heappush(heap, (f1 + f2, tie, s1 + s2))
        tie += 1
    if max(lengths) <= _MAX_BITS:
        return lengths
    # Too deep: clamp, then move codes down until the lengths fit a prefix
    # code again, keeping the shortest codes for the most frequent symbols.
    count = [0] * (_MAX_BITS + 1)
    for i in used:
        count[min(lengths[i], _MAX_BITS)] += 1
    total = sum(count[b] << (_MAX_BITS - b) for b in range(1, _MAX_BITS + 1))
    while total > 1 << _MAX_BITS:
        count[_MAX_BITS] -= 1
        for b in range(_MAX_BITS - 1, 0, -1):
            if count[b]:
                count[b] -= 1
                count[b + 1] += 2
                break
        total -= 1
    order = sorted(used, key=lambda i: (-freq[i], i))
    k = 0
    for b in range(1, _MAX_BITS + 1):
        for _ in range(count[b]):
            lengths[order[k]] = b
            k += 1
    return lengths


def _code_strings(lengths: list[int]) -> list[str]:
    """The canonical codes as strings of '0' and '1' (shorter codes first, then by symbol)."""
    count = [0] * (_MAX_BITS + 2)
    for b in lengths:
        count[b] += 1
    count[0] = 0
    start = [0] * (_MAX_BITS + 2)
    for b in range(1, _MAX_BITS + 1):
        start[b + 1] = (start[b] + count[b]) << 1
    out = []
    for b in lengths:
        if b:
            out.append(format(start[b], f"0{b}b"))
            start[b] += 1
        else:
            out.append("")
    return out


def _trimmed(lengths: list[int]) -> int:
    """How many lengths remain once the trailing zeros are cut."""
    n = len(lengths)
    while n and lengths[n - 1] == 0:
        n -= 1
    return n


def _pt_table(lengths: list[int], nbit: int, special: int) -> str:
    """A code-length table of the T or P kind."""
    n = _trimmed(lengths)
    out = [format(n, f"0{nbit}b")]
    i = 0
    while i < n:
        k = lengths[i]
        i += 1
        out.append(format(k, "03b") if k <= 6 else "1" * (k - 4) + "0")
        if i == special:
            j = i
            while j < min(6, n) and lengths[j] == 0:
                j += 1
            out.append(format(j - i, "02b"))
            i = j
    return "".join(out)


def _two_or_more(freq: list[int]) -> list[int]:
    """freq with unused symbols counted once until two are used.

    The format's one-symbol tables (a count of 0, then the symbol) would do,
    but libarchive 3.6 fails on a block whose T table is one, so every table
    here gets two symbols at least.
    """
    freq = list(freq)
    for i in range(len(freq)):
        if sum(1 for f in freq if f) >= 2:
            break
        if not freq[i]:
            freq[i] = 1
    return freq


def _c_length_runs(c_len: list[int]) -> list[tuple[int, int, int]]:
    """The C table's lengths as (T symbol, extra bits, extra value) triples."""
    n = _trimmed(c_len)
    runs = []
    i = 0
    while i < n:
        k = c_len[i]
        i += 1
        if k:
            runs.append((k + 2, 0, 0))
            continue
        count = 1
        while i < n and c_len[i] == 0:
            i += 1
            count += 1
        if count <= 2:
            runs.extend([(0, 0, 0)] * count)
        elif count <= 18:
            runs.append((1, 4, count - 3))
        elif count == 19:
            runs.append((0, 0, 0))
            runs.append((1, 4, 15))
        else:
            runs.append((2, 9, count - 20))
    return runs


def _block(codes: list[int], dists: list[int]) -> str:
    """One block as a bit string: size, the three tables, then the codes."""
    c_freq = [0] * _NC
    for c, f in Counter(codes).items():
        c_freq[c] = f
    p_freq = [0] * _NP
    for b, f in Counter(d.bit_length() for d in dists).items():
        p_freq[b] = f
    c_len = _code_lengths(_two_or_more(c_freq))
    p_len = _code_lengths(_two_or_more(p_freq))
    runs = _c_length_runs(c_len)
    t_freq = [0] * _NT
    for sym, _, _ in runs:
        t_freq[sym] += 1
    t_len = _code_lengths(_two_or_more(t_freq))
    t_code = _code_strings(t_len)

    out = [format(len(codes), "016b"), _pt_table(t_len, 5, 3), format(_trimmed(c_len), "09b")]
    for sym, nbits, value in runs:
        out.append(t_code[sym])
        if nbits:
            out.append(format(value, f"0{nbits}b"))
    out.append(_pt_table(p_len, 4, -1))

    c_code = _code_strings(c_len)
    p_code = _code_strings(p_len)
    # Each distance's code and extra bits, made once per distinct distance.
    p_str = {}
    for d in set(dists):
        b = d.bit_length()
        p_str[d] = p_code[b] + (format(d - (1 << (b - 1)), f"0{b - 1}b") if b > 1 else "")
    emit = out.append
    next_dist = iter(dists).__next__
    for c in codes:
        emit(c_code[c])
        if c > 255:
            emit(p_str[next_dist()])
    return "".join(out)


def compress_lh5(data: bytes) -> bytes:
    """The -lh5- compressed form of data."""
    if not data:
        return b""
    codes, dists = _lz_tokens(data)
    bits = []
    d = 0
    for start in range(0, len(codes), _BLOCK_CODES):
        block = codes[start:start + _BLOCK_CODES]
        matches = sum(1 for c in block if c > 255)
        bits.append(_block(block, dists[d:d + matches]))
        d += matches
    text = "".join(bits)
    text += "0" * (-len(text) % 8)
    return int(text, 2).to_bytes(len(text) // 8, "big")


# -lzs- (LArc): one flag bit, then a literal byte or a match: an 11-bit
# position in a 2 KiB ring buffer that starts filled with blanks, written
# from 17 bytes before its end, and a 4-bit length - 2. Bits go out from the
# highest down.
_LZS_RING = 2048
_LZS_START = _LZS_RING - 17
_LZS_MAX_MATCH = 17


def compress_lzs(data: bytes) -> bytes:
    """-lzs- data for data: greedy matches of 3 to 17 bytes within the ring."""
    out = bytearray()
    acc = 0
    nbits = 0

    def put(value: int, width: int) -> None:
        nonlocal acc, nbits
        acc = (acc << width) | value
        nbits += width
        while nbits >= 8:
            nbits -= 8
            out.append((acc >> nbits) & 0xFF)
        acc &= (1 << nbits) - 1

    heads: dict[bytes, list[int]] = {}
    i = 0
    n = len(data)
    while i < n:
        best_len, best_pos = 0, 0
        if i + 3 <= n:
            for j in reversed(heads.get(data[i:i + 3], [])[-16:]):
                if i - j > _LZS_RING - _LZS_MAX_MATCH:
                    break
                k = 0
                while k < _LZS_MAX_MATCH and i + k < n and data[j + k] == data[i + k]:
                    k += 1
                if k > best_len:
                    best_len, best_pos = k, j
        step = best_len if best_len >= 3 else 1
        if best_len >= 3:
            put(0, 1)
            put((_LZS_START + best_pos) % _LZS_RING, 11)
            put(best_len - 2, 4)
        else:
            put(1, 1)
            put(data[i], 8)
        for k in range(i, i + step):
            if k + 3 <= n:
                heads.setdefault(data[k:k + 3], []).append(k)
        i += step
    if nbits:
        put(0, 8 - nbits)
    return bytes(out)


def entry(name: bytes, data: bytes, level: int = 0, method: bytes = b"-lh0-",
          packed: bytes | None = None, mtime: float = 1230768000.0, crc: int | None = None,
          folder: bytes = b"", mode: int | None = None, size: int | None = None) -> bytes:
    """One archive member: header and data.

    name: the file name; folder: its folder ("a/b"), written as the level
    defines. With method -lh5- the data is compressed. packed replaces the
    stored or compressed data and size the original size (to make damaged
    entries); crc replaces the data's CRC. mode adds the UNIX mode extension:
    with 0o120777 and a name "link|target", LHa for UNIX's symbolic link.
    """
    if packed is not None:
        body = packed
    elif method == b"-lh5-":
        body = compress_lh5(data)
    elif method == b"-lzs-":
        body = compress_lzs(data)
    else:
        body = data  # -lh0-, -lz4- and -lhd- store it as it is
    file_crc = crc16(data) if crc is None else crc
    orig = len(data) if size is None else size
    if level == 0:
        path = (folder.replace(b"/", b"\\") + b"\\" if folder else b"") + name
        rest = (method + struct.pack("<IIIBBB", len(body), orig, _dos_time(mtime), 0x20, 0, len(path))
                + path + struct.pack("<H", file_crc))
        if mode is not None:  # LHa for UNIX's fixed-size extension
            rest += b"U\x00" + struct.pack("<IHHH", int(mtime), mode, 0, 0)
        return bytes([len(rest), sum(rest) & 0xFF]) + rest + body
    if level == 1:
        exts = []
        if folder:
            exts.append(_ext(0x02, folder.replace(b"/", b"\xff") + b"\xff"))
        if mode is not None:
            exts.append(_ext(0x50, struct.pack("<H", mode)))
        chain = _chain(exts)
        first = len(exts[0]) + 2 if exts else 0
        rest = (method + struct.pack("<IIIBBB", len(body) + len(chain), orig, _dos_time(mtime), 0x20, 1,
                                     len(name))
                + name + struct.pack("<H", file_crc) + b"U" + struct.pack("<H", first))
        return bytes([len(rest), sum(rest) & 0xFF]) + rest + chain + body
    if level == 2:
        exts = [_ext(0x00, b"\x00\x00"), _ext(0x01, name)]
        if folder:
            exts.append(_ext(0x02, folder.replace(b"/", b"\xff") + b"\xff"))
        if mode is not None:
            exts.append(_ext(0x50, struct.pack("<H", mode)))
        chain = _chain(exts)
        size = 26 + len(chain)
        pad = b""
        if size & 0xFF == 0:  # a first byte of 0 would read as the end of the archive
            pad = b"\x00"
            size += 1
        head = bytearray(struct.pack("<H", size) + method
                         + struct.pack("<IIIBBHB", len(body), orig, int(mtime), 0x20, 2, file_crc, ord("U"))
                         + struct.pack("<H", len(exts[0]) + 2) + chain + pad)
        header_crc = crc16(bytes(head))
        head[27:29] = struct.pack("<H", header_crc)  # the common header's CRC field
        return bytes(head) + body
    raise ValueError(f"header level {level}")


def archive(entries: list[bytes]) -> bytes:
    """Members followed by the end-of-archive byte."""
    return b"".join(entries) + b"\x00"
