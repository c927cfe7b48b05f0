"""Renders pages of the catalogue listing in the site's own HTML layout.

The catalogue site lists pieces in a table, one cell per line, in Shift_JIS.
Both the test fixtures and the local copy of the site are made with these
functions, so they agree on the layout the program reads.
"""

from dataclasses import dataclass

TABLE_START = '<TABLE border="1" cellspacing="2" cellpadding="2">'
ENCODING = "shift_jis"


@dataclass
class Row:
    star: str  # "★", "☆" or "\u3000" (ideographic space: no star)
    title: str
    author: str
    date: str  # as the site writes it, e.g. "2008/1/5"
    time: str
    member: str
    size: str  # e.g. "12,345"
    link: str  # the ranking link, ending in "=<number>"
    file: str  # the archive's file name
    css_class: str = "l3"


HEADER_ROW = [
    '<TR class="l1">',
    '<TH nowrap>&nbsp;</TH>',
    '<TH nowrap><P align="center">Title</P></TH>',
    '<TH nowrap><P align="center">Author</P></TH>',
    '<TH nowrap><P align="center">Date</P></TH>',
    '<TH nowrap><P align="center">Time</P></TH>',
    '<TH nowrap><P align="center">Mem.</P></TH>',
    '<TH nowrap><P align="right">Size</P></TH>',
    '<TH nowrap><P align="center">DL</P></TH>',
    "</TR>",
]


def row_lines(row: Row) -> list[str]:
    """The lines of one data row."""
    return [
        f'<TR class="{row.css_class}">',
        f'<TD nowrap align="left"><FONT size="-1" color="#a8a8a8">{row.star}</FONT></TD>',
        f"<TD><CENTER>{row.title}</CENTER></TD>",
        f'<TD nowrap><P align="center">{row.author}</P></TD>',
        f'<TD nowrap><P align="center">{row.date}</P></TD>',
        f'<TD nowrap><P align="center">{row.time}</P></TD>',
        f'<TD nowrap><P align="center">{row.member}</P></TD>',
        f'<TD nowrap><P align="right">{row.size} bytes</P></TD>',
        f'<TD nowrap><P align="center"><A href="{row.link}">',
        f"      {row.file}</A></P></TD>",
        "</TR>",
    ]


def page_lines(title: str, body_rows: list[list[str]], next_link: str | None) -> list[str]:
    """A whole listing page: header row, the data rows, then the page links."""
    lines = [
        "<HTML>",
        "<HEAD>",
        '<META http-equiv="Content-Type" content="text/html; charset=Shift_JIS">',
        f"<TITLE>{title}</TITLE>",
        "</HEAD>",
        '<BODY bgcolor="#ffffff">',
        f"<H2>{title}</H2>",
        TABLE_START,
        *HEADER_ROW,
    ]
    for rows in body_rows:
        lines.extend(rows)
    lines.append("</TABLE>")
    if next_link is not None:
        lines.append(f'<P><A href="{next_link}">NEXT&gt;&gt;</A></P>')
    lines += ["</BODY>", "</HTML>"]
    return lines


def encode_page(lines: list[str], newline: str = "\r\n") -> bytes:
    return (newline.join(lines) + newline).encode(ENCODING)
