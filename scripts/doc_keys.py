#!/usr/bin/env python3
"""Writes the key tables of README.md and the KEYS section of docs/rolvane.1 from
docs/keys.txt, so that the two never tell different stories.

    python3 scripts/doc_keys.py [ROOT]          rewrite both
    python3 scripts/doc_keys.py --check [ROOT]  exit 1, naming the file, when either is
                                                not what docs/keys.txt makes
"""
import sys
from pathlib import Path

README_BEGIN = "<!-- keys: made from docs/keys.txt by scripts/doc_keys.py -->"
README_END = "<!-- end of keys -->"
MAN_BEGIN = '.\\" keys: made from docs/keys.txt by scripts/doc_keys.py'
MAN_END = '.\\" end of keys'


def read_screens(path):
    """[(screen, [(keys, what)])] in the order of the file."""
    screens = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("# "):
            continue
        if line.startswith("## "):
            screens.append((line[3:].strip(), []))
            continue
        keys, bar, what = line.partition(" | ")
        if not bar or not screens or not keys.strip() or not what.strip():
            sys.exit(f"{path}:{number}: expected '## SCREEN' or 'KEYS | WHAT THEY DO'")
        screens[-1][1].append((keys.strip(), what.strip()))
    return screens


def markdown(screens):
    out = []
    for screen, rows in screens:
        if out:
            out.append("")
        out.append(f"| Key | {screen} |")
        out.append("|---|---|")
        out.extend(f"| {keys} | {what.replace('|', '&#124;')} |" for keys, what in rows)
    return out


def roff_text(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def roff(screens):
    out = []
    for screen, rows in screens:
        out.append(".SS " + roff_text(screen))
        for keys, what in rows:
            out += [".TP", ".B " + roff_text(keys), roff_text(what)]
    return out


def replaced(text, begin, end, lines, name):
    start, stop = text.find(begin), text.find(end)
    if start < 0 or stop < start:
        sys.exit(f"{name}: the markers '{begin}' and '{end}' are missing")
    return text[: start + len(begin)] + "\n" + "\n".join(lines) + "\n" + text[stop:]


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent)
    screens = read_screens(root / "docs" / "keys.txt")
    stale = []
    for name, begin, end, lines in (
        ("README.md", README_BEGIN, README_END, markdown(screens)),
        ("docs/rolvane.1", MAN_BEGIN, MAN_END, roff(screens)),
    ):
        path = root / name
        text = path.read_text(encoding="utf-8")
        new = replaced(text, begin, end, lines, name)
        if new == text:
            continue
        if check:
            stale.append(name)
        else:
            path.write_text(new, encoding="utf-8")
    if stale:
        print("not made from docs/keys.txt (run python3 scripts/doc_keys.py): " + ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
