#!/usr/bin/env python3
"""The model of packing several lists in layers for the end-to-end tests, apart from the
program's own line rules: the lists read in turn, the first list that gives a word deciding it,
exclusion lists, phrases and the letters of a grid's language. Prints, for each length N given,
the words the outputs hold, in their order, each as a line "N WORD" (WORD the hex of its code
page 437 bytes), and then the report's classes, a line "CLASS: COUNT" each.

Usage: layers_model.py N[,N...] [options] LIST [LIST ...]
options: --letters[=LANG] --phrases --sort --min-score=M --default-score=D --exclude=PATH
(the first LIST is the first list, the others are added with --add, in that order)."""

import re
import sys
import unicodedata

sys.dont_write_bytecode = True  # nothing written into the source tree
from letters_model import fold  # noqa: E402  (the one fold of the models)

SCORE = re.compile(r"[+-]?[0-9]{1,9}")
# The eight accented small letters of code page 437 and their capitals.
UPPER = {0x91: 0x92, 0x87: 0x80, 0x82: 0x90, 0x86: 0x8F, 0x84: 0x8E, 0x94: 0x99, 0x81: 0x9A, 0xA4: 0xA5}
SPACES = ("Zs", "Zl", "Zp")


def lines_of(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def decode(line):
    """The line's text, and whether it was UTF-8 (then in form C)."""
    if not line.isascii():
        try:
            return unicodedata.normalize("NFC", line.decode("utf-8")), True
        except UnicodeDecodeError:
            pass
    return line.decode("cp437"), False


def blank(c, utf8, phrases):
    return c <= " " or (phrases and utf8 and unicodedata.category(c) in SPACES)


def entry(line, first, phrases):
    """The line's word (text), its score or None, and whether it was UTF-8."""
    if first and line.startswith(b"\xef\xbb\xbf"):
        line = line[3:]
    text, utf8 = decode(line)
    if phrases:
        cut = min([i for i, c in enumerate(text) if c in ";\t"] + [len(text)])
        word = "".join(c for c in text[:cut] if not blank(c, utf8, True))
        score = ""
        if cut < len(text):
            after = text[cut + 1:].lstrip("".join(chr(i) for i in range(33)))
            score = re.match(r"[^\x00-\x20;]*", after).group(0)
    else:
        runs = re.findall(r"[^\x00-\x20]+", text)
        if not runs:
            return "", None, utf8
        if ";" in runs[0]:
            word, score = runs[0].split(";", 1)
        else:
            word, score = runs[0], runs[1] if len(runs) > 1 else ""
    return word, int(score) if SCORE.fullmatch(score) else None, utf8


def word_bytes(word, letters, language):
    """The word's code page 437 bytes upper-cased, "" for no word, or None when unusable."""
    if letters:
        folded = fold(word, language)
        if folded == "!":
            return None
        if folded == "-":
            return ""
        # A kept letter comes as \\xHH, its code page 437 byte.
        folded = re.sub(r"\\x([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), folded)
        return bytes(ord(c) for c in folded)
    try:
        raw = word.encode("cp437")
    except UnicodeEncodeError:
        return None
    return bytes(b - 32 if 0x61 <= b <= 0x7A else UPPER.get(b, b) for b in raw)


def main():
    lengths = [int(n) for n in sys.argv[1].split(",")]
    options, lists, excluded_lists = {}, [], []
    for argument in sys.argv[2:]:
        if argument.startswith("--exclude="):
            excluded_lists.append(argument.split("=", 1)[1])
        elif argument.startswith("--"):
            name, _, value = argument[2:].partition("=")
            options[name] = value
        else:
            lists.append(argument)
    letters = "letters" in options
    language = options.get("letters") or "none"
    phrases = "phrases" in options
    minimum = int(options["min-score"]) if "min-score" in options else None
    default = int(options["default-score"]) if "default-score" in options else None
    layered = len(lists) > 1
    ordered = not layered and "sort" not in options

    def rule_word(line, first):
        """(class, word bytes, passed): class is the class of a line with no word, else None."""
        word, score, _ = entry(line, first, phrases)
        if word == "":
            return "no word", None, False
        taken = word_bytes(word, letters, language)
        if taken is None:
            return "unusable character", None, False
        if taken == b"":
            return "no word", None, False
        if minimum is None:
            return None, taken, True
        if score is None:
            score = default
        if score is None:
            return "no score", taken, False
        return (None if score >= minimum else "below the minimum score"), taken, score >= minimum

    excluded = set()
    for path in excluded_lists:
        for i, line in enumerate(lines_of(path)):
            word, score, _ = entry(line, i == 0, phrases)
            taken = word_bytes(word, letters, language) if word else None
            if taken:
                excluded.add(taken)

    counts = {}
    count = lambda name: counts.__setitem__(name, counts.get(name, 0) + 1)  # noqa: E731
    decided = {}  # word -> [list, kept]
    ordered_words = {n: [] for n in lengths}
    held = {n: set() for n in lengths}
    read = 0
    for index, path in enumerate(lists):
        for i, line in enumerate(lines_of(path)):
            read += 1
            kind, word, passed = rule_word(line, i == 0)
            if word is not None and len(word) in lengths and layered:
                decision = decided.setdefault(word, [index, False])
                if passed and word not in excluded:
                    if decision[0] < index:
                        count("given by an earlier list")
                    elif decision[1]:
                        count("repeated")
                    else:
                        decision[1] = True
                        count("kept")
                    continue
            if kind is not None:
                count(kind)
            elif len(word) not in lengths:
                count("other lengths")
            elif word in excluded:
                count("excluded")
            elif layered:
                pass
            elif ordered:
                words = ordered_words[len(word)]
                if words and words[-1] == word:
                    count("repeated")
                else:
                    words.append(word)
                    count("kept")
            else:
                count("repeated" if word in held[len(word)] else "kept")
                held[len(word)].add(word)
    out = []
    for n in lengths:
        if layered:
            words = sorted(w for w, (_, kept) in decided.items() if kept and len(w) == n)
        elif ordered:
            words = ordered_words[n]
        else:
            words = sorted(held[n])
        out += ["%d %s\n" % (n, w.hex()) for w in words]
    counts["lines read"] = read
    # The classes of several lists and exclusion lists stand only where they can hold a line.
    layers = ("given by an earlier list", "excluded") if layered or excluded_lists else ()
    for name in ("lines read", "kept", "repeated") + layers + ("other lengths", "below the minimum score", "no score",
                                                               "unusable character", "no word"):
        out.append("%s: %d\n" % (name, counts.get(name, 0)))
    sys.stdout.write("".join(out))


main()
