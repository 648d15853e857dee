#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the tests' own
examples: the string literals of the test files that feed the same parsers, and the
tests' fixture files. Run it again after the tests gain examples; commit the result.
Each seed is named after a hash of its bytes, so a rerun only adds what is new."""

import hashlib
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TESTS = ROOT / "tests"
CORPUS = ROOT / "fuzz" / "corpus"
# What an identifier between two literals stands for (a card id, a name).
PLACEHOLDER = "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"
MAX_SEED = 4096

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "a": "\a",
                  "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n in "uU":
            width = 4 if n == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif n == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif n in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
        else:
            out.append(SIMPLE_ESCAPES.get(n, n))
            i += 2
    return "".join(out)


TOKEN = re.compile(
    r'(?P<comment>//[^\n]*|/\*.*?\*/)'
    r'|(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<raw>.*?)\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?P<plain>(?:[^"\\\n]|\\.)*)"'
    r"|'(?:[^'\\\n]|\\.)*'"
    r'|(?P<ident>[A-Za-z_][A-Za-z_0-9:]*)'
    r'|(?P<punct>[^\sA-Za-z_0-9])', re.S)


def tokens(source):
    for m in TOKEN.finditer(source):
        if m.group("comment"):
            continue
        if m.group("raw") is not None:
            yield "str", m.group("raw")
        elif m.group("plain") is not None:
            yield "str", unescape(m.group("plain"))
        elif m.group("ident"):
            yield "ident", m.group("ident")
        elif m.group("punct"):
            yield "punct", m.group("punct")


def literals(source):
    """The text of every string expression: adjacent literals joined, and literals
    joined by `+ name +` with the name taken as the placeholder."""
    toks = list(tokens(source)) if isinstance(source, str) else source
    found = []
    i = 0
    while i < len(toks):
        if toks[i][0] != "str":
            i += 1
            continue
        text = toks[i][1]
        i += 1
        while i < len(toks):
            kind, value = toks[i]
            if kind == "str":
                text += value
                i += 1
            elif kind == "punct" and value == "+" and i + 1 < len(toks):
                after = toks[i + 1]
                if after[0] == "str":
                    text += after[1]
                    i += 2
                elif (after[0] == "ident" and i + 2 < len(toks) and toks[i + 2] == ("punct", "+")
                      and i + 3 < len(toks) and toks[i + 3][0] == "str"):
                    text += PLACEHOLDER + toks[i + 3][1]
                    i += 4
                elif (after[0] == "ident" and i + 3 < len(toks) and toks[i + 2] == ("punct", "(")
                      and toks[i + 3][0] == "str"):
                    text += toks[i + 3][1]
                    i += 4
                else:
                    break
            else:
                break
        found.append(text)
    return found


def statements(source):
    """The tokens of each QTest::newRow statement, up to its closing semicolon."""
    toks = list(tokens(source))
    for i, (kind, value) in enumerate(toks):
        if kind != "ident" or value not in ("QTest::newRow", "QTest::addRow"):
            continue
        depth = 0
        for j in range(i + 1, len(toks)):
            if toks[j][0] == "punct":
                if toks[j][1] in "({":
                    depth += 1
                elif toks[j][1] in ")}":
                    depth -= 1
                elif toks[j][1] == ";" and depth == 0:
                    yield toks[i + 1:j]
                    break


def rows(source):
    """For each QTest::newRow statement, its literals after the row's name."""
    for statement in statements(source):
        yield literals(statement)[1:]


def first_list(statement):
    """The literals of the first brace group in a newRow statement."""
    depth = 0
    for i, token in enumerate(statement):
        if token == ("punct", "{"):
            for j in range(i + 1, len(statement)):
                if statement[j] == ("punct", "}"):
                    return literals(statement[i + 1:j])
            return []
    return []


def read(path):
    return (TESTS / path).read_text(encoding="utf-8")


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    written = 0
    for seed in seeds:
        data = seed.encode("utf-8", "surrogatepass") if isinstance(seed, str) else seed
        if not data or len(data) > MAX_SEED:
            continue
        name = hashlib.sha1(data).hexdigest()[:16]
        path = folder / name
        if not path.exists():
            path.write_bytes(data)
            written += 1
    print(f"{target}: {written} new, {len(list(folder.iterdir()))} in all")


def json_like(texts):
    return [t for t in texts if t.lstrip()[:1] in ("{", "[")]


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


def main():
    companion = []
    for name in ("companion/tst_messages.cpp", "companion/tst_staterecords.cpp", "companion/tst_linkserver.cpp",
                 "app/tst_companionhandler.cpp"):
        if (TESTS / name).exists():
            companion += json_like(literals(read(name)))
    write("fuzz_companion_messages", companion)

    # Companion messages as the network brings them: framed, several in a row; the
    # first byte picks the cut and a limit above the frames' size (see the target).
    framed = []
    encoded = [c.encode("utf-8", "surrogatepass") for c in companion]
    for i, payload in enumerate(encoded):
        chooser = bytes([0xF0 | (i % 13)])
        framed.append(chooser + frame(payload) + frame(encoded[(i + 1) % len(encoded)]))
    framed.append(bytes([0x05]) + frame(b"x" * 200))  # over the limit
    framed.append(bytes([0xF1]) + frame(b"") + frame(b"{}")[:3])  # empty frame, then a cut header
    write("fuzz_frame_reader", framed)

    service = []
    for path in sorted((TESTS / "service").glob("tst_*.cpp")):
        service += json_like(literals(path.read_text(encoding="utf-8")))
    write("fuzz_service_replies", service)

    cards = [p.read_bytes() for p in sorted((TESTS / "history" / "fixtures").glob("*.json"))]
    cards += json_like(literals(read("history/tst_card.cpp")))
    if (TESTS / "history/tst_cardstore.cpp").exists():
        cards += json_like(literals(read("history/tst_cardstore.cpp")))
    write("fuzz_card_file", cards)

    # Markdown and marker inputs: the target's first byte picks UTF-8 (even).
    markdown = []
    for row in rows(read("balloon/tst_markdownparser.cpp")):
        markdown += row[:1]
    markdown = [b"\0" + t.encode("utf-8", "surrogatepass") for t in markdown]
    markdown += [b"\0" + p.read_bytes() for p in sorted((TESTS / "balloon" / "fixtures" / "answers").glob("*.md"))]
    write("fuzz_markdown", markdown)

    pieces = []
    for statement in statements(read("engines/tst_markerfilter.cpp")):
        row = first_list(statement)
        if row:
            pieces.append(b"\0" + b"\xff".join(p.encode("utf-8", "surrogatepass") for p in row))
    write("fuzz_marker_filter", pieces)

    filing = []
    for name in ("engines/tst_topicfiling.cpp", "app/tst_topicfiling.cpp"):
        for row in rows(read(name)):
            filing += [t for t in row[:1] if ":" in t]
    write("fuzz_topic_filing", filing)

    entries = []
    for name in ("platform/tst_desktopentry.cpp", "platform/tst_networkaddress.cpp"):
        entries += [t for t in literals(read(name)) if "\n" in t or "=" in t]
    write("fuzz_desktop_entry", entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
