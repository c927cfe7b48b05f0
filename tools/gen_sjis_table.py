#!/usr/bin/env python3
"""Generate src/catalogue/sjis_table.inc and src/catalogue/sjis_cp932_table.inc,
the Shift_JIS lookup tables used by SjisToUtf8.

sjis_table.inc, JIS X 0208:1990:

Source: glibc's published charmap /usr/share/i18n/charmaps/SHIFT_JIS.gz
(Debian package "locales", glibc 2.36; lines such as
`<U4E9C>  /x88/x9f  CJK ...`). Only two-byte codes under the 39 lead
bytes 0x81-0x84, 0x88-0x9F and 0xE0-0xEA are kept: that is JIS X
0208:1990 (rows 1-8 and 16-84). NEC row 13 (0x87), the user area
(0xF0-0xF9) and vendor extensions are left out of this table on purpose
(glibc's charmap contains none of them anyway; the cp932 table below
adds what Windows defines). Published
mappings disagree on a handful of codes; OVERRIDES pins those.

Re-run after changing this script (it writes next to itself, from any
working directory):

    python3 tools/gen_sjis_table.py [path/to/SHIFT_JIS.gz]

sjis_cp932_table.inc, what Windows code page 932 adds where the JIS table
has nothing: NEC row 13 (lead 0x87), the NEC-selected IBM extensions
(0xED, 0xEE), the IBM extensions (0xFA-0xFC) and half-width katakana
(single bytes 0xA1-0xDF). Source: Python's own cp932 codec
(`bytes([lead, trail]).decode("cp932")`). It is Microsoft's table and
comes with every Python 3, so the result does not depend on which glibc
or locales package the machine has; and the tests compare the converter
with glibc's iconv CP932, an implementation of its own, so the table and
its check do not share a source. Codes of the JIS table keep their JIS
characters (cp932 reads nine of them differently: 81 50, 81 5C, 81 60,
81 61, 81 7C, 81 8F, 81 91, 81 92 and 81 CA). Left out on purpose: the
user-defined area (0xF0-0xF9, private-use characters in cp932) and the
single bytes 0x80, 0xA0 and 0xFD-0xFF, which Python reads as U+0080 and
the private-use U+F8F0 to U+F8F3 and glibc's CP932 rejects.

The output depends only on the charmap, the Python version's cp932 codec
and this script. The script stops with an error if the character counts
come out different from JIS X 0208:1990 or from the cp932 extensions,
so a charmap that grew extensions or a codec that changed cannot slip
through.
"""

import gzip
import pathlib
import re
import sys
import unicodedata

DEFAULT_CHARMAP = "/usr/share/i18n/charmaps/SHIFT_JIS.gz"
SOURCE_DIR = pathlib.Path(__file__).resolve().parent.parent / "src/catalogue"
OUTPUT = SOURCE_DIR / "sjis_table.inc"
CP932_OUTPUT = SOURCE_DIR / "sjis_cp932_table.inc"

LEAD_BYTES = [*range(0x81, 0x85), *range(0x88, 0xA0), *range(0xE0, 0xEB)]
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFC

# Codes on which published Shift_JIS mappings disagree, pinned to the
# characters the player shows. Only 81 50, 81 5C and 81 8F differ from
# glibc; the rest are pinned so that another charmap cannot move them.
OVERRIDES = {
    (0x81, 0x50): 0x203E,  # overline (glibc: U+FFE3 fullwidth macron)
    (0x81, 0x5C): 0x2014,  # em dash (glibc: U+2015 horizontal bar)
    (0x81, 0x5F): 0xFF3C,  # fullwidth reverse solidus
    (0x81, 0x60): 0x301C,  # wave dash
    (0x81, 0x61): 0x2016,  # double vertical line
    (0x81, 0x7C): 0x2212,  # minus sign
    (0x81, 0x8F): 0x00A5,  # yen sign (glibc: U+FFE5 fullwidth yen)
    (0x81, 0x91): 0x00A2,  # cent sign
    (0x81, 0x92): 0x00A3,  # pound sign
    (0x81, 0xCA): 0x00AC,  # not sign
}

# Characters per JIS X 0208:1990 row (ku); row 15 and rows 9-14 are empty.
# Checking each row as well as the total catches a code missing in one
# row and an extra one in another.
ROW_SIZES = {1: 94, 2: 53, 3: 62, 4: 83, 5: 86, 6: 48, 7: 66, 8: 32,
             47: 51, 84: 6}
ROW_SIZES.update({ku: 94 for ku in range(16, 84) if ku != 47})
EXPECTED_TOTAL = 6879
EXPECTED_BY_LENGTH = {3: 6753, 2: 126}

# Where cp932 may add characters: every lead byte but the user-defined
# area. Which of them it fills is checked below.
CP932_CANDIDATE_LEADS = [lead for lead in [*range(0x81, 0xA0), *range(0xE0, 0xFD)]
                         if not 0xF0 <= lead <= 0xF9]
CP932_LEAD_BYTES = [0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC]
# Characters cp932 adds per lead byte: NEC row 13 (0x87 40-9C without the
# holes), NEC-selected IBM (ED 40 - EE EC, EE EF - EE FC), IBM (FA 40 -
# FC 4B). Nothing in the gaps of the JIS rows.
CP932_ADDED_PER_LEAD = {0x87: 83, 0xED: 188, 0xEE: 186, 0xFA: 188, 0xFB: 188, 0xFC: 12}
CP932_EXPECTED_BY_LENGTH = {3: 845}
# The extensions repeat characters: nine of NEC row 13 and FA 5B are in
# JIS X 0208 already (87 90 is 81 E0, ≒), and most NEC-selected IBM codes
# have an IBM twin.
CP932_EXPECTED_JIS_TWINS = 10
CP932_EXPECTED_DISTINCT = 457
HALF_WIDTH_FIRST, HALF_WIDTH_LAST = 0xA1, 0xDF  # U+FF61 to U+FF9F

LINE_RE = re.compile(r"<U([0-9A-Fa-f]{4,8})>\s+/x([0-9a-fA-F]{2})/x([0-9a-fA-F]{2})\s")


def fail(message):
    sys.exit(f"gen_sjis_table.py: {message}")


def jis_row(lead, trail):
    """JIS X 0208 row (ku) of a Shift_JIS code."""
    base = lead - 0x81 if lead <= 0x9F else lead - 0xC1
    return base * 2 + (1 if trail < 0x9F else 2)


def read_charmap(path):
    mapping = {}
    with gzip.open(path, "rt", encoding="ascii") as f:
        for line in f:
            m = LINE_RE.match(line)
            if not m:
                continue
            lead, trail = int(m[2], 16), int(m[3], 16)
            if lead not in LEAD_BYTES:
                continue
            if not TRAIL_FIRST <= trail <= TRAIL_LAST or trail == 0x7F:
                fail(f"unexpected code {lead:02X} {trail:02X} in {path}")
            if (lead, trail) in mapping:
                fail(f"code {lead:02X} {trail:02X} mapped twice in {path}")
            mapping[(lead, trail)] = int(m[1], 16)
    return mapping


def check(mapping):
    if len(mapping) != EXPECTED_TOTAL:
        fail(f"{len(mapping)} characters, expected {EXPECTED_TOTAL}")
    rows = {}
    for lead, trail in mapping:
        ku = jis_row(lead, trail)
        rows[ku] = rows.get(ku, 0) + 1
    if rows != ROW_SIZES:
        bad = sorted(k for k in rows.keys() | ROW_SIZES.keys()
                     if rows.get(k) != ROW_SIZES.get(k))
        fail(f"row sizes differ from JIS X 0208:1990 in rows {bad}")
    by_length = {}
    for cp in mapping.values():
        n = len(chr(cp).encode("utf-8"))
        by_length[n] = by_length.get(n, 0) + 1
    if by_length != EXPECTED_BY_LENGTH:
        fail(f"UTF-8 lengths {by_length}, expected {EXPECTED_BY_LENGTH}")
    if len(set(mapping.values())) != len(mapping):
        fail("two codes map to the same character")


def cell(cp):
    """A table entry: the UTF-8 bytes zero-padded to 3, and the character
    padded so the comment columns line up."""
    if cp is None:
        return "{0,0,0}", "  "
    b = chr(cp).encode("utf-8").ljust(3, b"\0")
    ch = chr(cp)
    return ("{" + ",".join(f"0x{x:02X}" if x else "0" for x in b) + "}",
            ch if unicodedata.east_asian_width(ch) in "WF" else ch + " ")


def render_rows(mapping, lead_bytes):
    out = []
    for lead in lead_bytes:
        out.append(f"{{  // lead 0x{lead:02X}")
        for start in range(TRAIL_FIRST, TRAIL_LAST + 1, 8):
            trails = range(start, min(start + 8, TRAIL_LAST + 1))
            cells, chars = zip(*(cell(mapping.get((lead, trail))) for trail in trails))
            comment = f"// {lead:02X}{start:02X} {''.join(chars)}".rstrip(" ")
            out.append("  " + ", ".join(cells) + ",  " + comment)
        out.append("},")
    return out


def render(mapping):
    out = [
        "// Generated by tools/gen_sjis_table.py from glibc's SHIFT_JIS charmap.",
        "// Do not edit; change the script and re-run it.",
        "//",
        "// Initializer of SjisRows[39][189][3]: one row per lead byte",
        "// (0x81-0x84, 0x88-0x9F, 0xE0-0xEA), one entry per trail byte",
        "// 0x40-0xFC, each the UTF-8 bytes zero-padded to 3; {0,0,0} = no character.",
        "// Line comments give the code of the first entry and the characters.",
    ]
    out += render_rows(mapping, LEAD_BYTES)
    return "\n".join(out) + "\n"


def render_cp932(added, half_width):
    out = [
        "// Generated by tools/gen_sjis_table.py from Python's cp932 codec.",
        "// Do not edit; change the script and re-run it.",
        "//",
        "// Definitions of SjisCp932Rows[6][189][3], the codes code page 932 adds",
        "// where SjisRows has none: one row per lead byte (0x87, 0xED, 0xEE,",
        "// 0xFA-0xFC), one entry per trail byte 0x40-0xFC, each the UTF-8 bytes",
        "// zero-padded to 3; {0,0,0} = no character. And of",
        "// SjisHalfWidthKatakana[63][3], the UTF-8 bytes of the single bytes",
        "// 0xA1-0xDF. Line comments give the code of the first entry and the",
        "// characters.",
        "",
        "constexpr unsigned char SjisCp932Rows[6][189][3] = {",
    ]
    out += render_rows(added, CP932_LEAD_BYTES)
    out += ["};", "", "constexpr unsigned char SjisHalfWidthKatakana[63][3] = {"]
    for start in range(HALF_WIDTH_FIRST, HALF_WIDTH_LAST + 1, 8):
        codes = range(start, min(start + 8, HALF_WIDTH_LAST + 1))
        cells, chars = zip(*(cell(half_width[b]) for b in codes))
        out.append("  " + ", ".join(cells) + ",  " + f"// {start:02X} {''.join(chars)}".rstrip(" "))
    out.append("};")
    return "\n".join(out) + "\n"


def cp932_char(code):
    """The one character cp932 reads from code, or None."""
    try:
        text = code.decode("cp932")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def read_cp932(jis):
    """The cp932 codes under CP932_CANDIDATE_LEADS that jis has no character
    for, and the half-width katakana."""
    added = {}
    for lead in CP932_CANDIDATE_LEADS:
        for trail in range(0x100):
            cp = cp932_char(bytes([lead, trail]))
            if cp is None:
                continue
            if not TRAIL_FIRST <= trail <= TRAIL_LAST or trail == 0x7F:
                fail(f"cp932 reads unexpected code {lead:02X} {trail:02X}")
            if (lead, trail) not in jis:
                added[(lead, trail)] = cp
    half_width = {b: cp932_char(bytes([b])) for b in range(HALF_WIDTH_FIRST, HALF_WIDTH_LAST + 1)}
    return added, half_width


def check_cp932(added, half_width, jis):
    per_lead = {}
    for lead, _ in added:
        per_lead[lead] = per_lead.get(lead, 0) + 1
    if per_lead != CP932_ADDED_PER_LEAD:
        fail(f"cp932 adds {sorted((f'{k:02X}', v) for k, v in per_lead.items())}, "
             f"expected {sorted((f'{k:02X}', v) for k, v in CP932_ADDED_PER_LEAD.items())}")
    by_length = {}
    for cp in added.values():
        if 0xE000 <= cp <= 0xF8FF:
            fail(f"cp932 gives private-use U+{cp:04X}")
        n = len(chr(cp).encode("utf-8"))
        by_length[n] = by_length.get(n, 0) + 1
    if by_length != CP932_EXPECTED_BY_LENGTH:
        fail(f"cp932 UTF-8 lengths {by_length}, expected {CP932_EXPECTED_BY_LENGTH}")
    jis_chars = set(jis.values())
    twins = sum(cp in jis_chars for cp in added.values())
    if twins != CP932_EXPECTED_JIS_TWINS:
        fail(f"{twins} cp932 characters are in JIS X 0208 too, expected {CP932_EXPECTED_JIS_TWINS}")
    if len(set(added.values())) != CP932_EXPECTED_DISTINCT:
        fail(f"{len(set(added.values()))} distinct cp932 characters, expected {CP932_EXPECTED_DISTINCT}")
    for b, cp in half_width.items():
        if cp != 0xFF61 + b - HALF_WIDTH_FIRST:
            fail(f"cp932 reads {b:02X} as {cp and f'U+{cp:04X}'}, expected U+{0xFF61 + b - HALF_WIDTH_FIRST:04X}")


def main():
    charmap = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_CHARMAP
    if not pathlib.Path(charmap).is_file():
        fail(f"{charmap} not found (on Debian and Ubuntu it comes with the locales package)")
    mapping = read_charmap(charmap)
    for code in OVERRIDES:
        if code not in mapping:
            fail(f"override {code[0]:02X} {code[1]:02X} is not a charmap code")
    mapping.update(OVERRIDES)
    check(mapping)
    added, half_width = read_cp932(mapping)
    check_cp932(added, half_width, mapping)
    OUTPUT.write_text(render(mapping), encoding="utf-8")
    print(f"wrote {OUTPUT} ({len(mapping)} characters)")
    CP932_OUTPUT.write_text(render_cp932(added, half_width), encoding="utf-8")
    print(f"wrote {CP932_OUTPUT} ({len(added)} two-byte characters, {len(half_width)} half-width katakana)")


if __name__ == "__main__":
    main()
