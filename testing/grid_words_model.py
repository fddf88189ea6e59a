#!/usr/bin/env python3
"""The model of packing with --letters for the end-to-end tests, by Python's own unicodedata
rather than the program's tables: prints, for each length N given, the words that a list
packed with --letters into a file of N-letter words unpacks to, in their order, each as a
line "N WORD".

Usage: grid_words_model.py LIST N[,N...] [--sort] [--min-score=M] [--default-score=D]"""

import functools
import re
import sys
import unicodedata

sys.dont_write_bytecode = True  # nothing written into the source tree
from letters_model import fold  # noqa: E402  (the one fold of both models)

SCORE = re.compile(r"[+-]?[0-9]{1,9}")


@functools.lru_cache(maxsize=None)
def letters(word):
    """The word's letters, or None when it gives no word."""
    folded = fold(word)
    return None if folded in ("-", "!") else folded


def tokens(text):
    """The runs of characters above the blank."""
    return re.findall(r"[^\x00-\x20]+", text)


def entry(line, first):
    """The line's word (characters) and its score, or None for either."""
    if first and line.startswith(b"\xef\xbb\xbf"):
        line = line[3:]
    text = None
    if not line.isascii():
        try:
            # Normalization form C, as the program reads a UTF-8 line; the letters come
            # from the canonical decomposition all the same.
            text = unicodedata.normalize("NFC", line.decode("utf-8"))
        except UnicodeDecodeError:
            text = None
    if text is None:
        text = line.decode("cp437")
    runs = tokens(text)
    if not runs:
        return None, None
    first_run = runs[0]
    if ";" in first_run:
        word, score = first_run.split(";", 1)
    else:
        word, score = first_run, runs[1] if len(runs) > 1 else ""
    return word, int(score) if SCORE.fullmatch(score) else None


def main():
    path, lengths = sys.argv[1], [int(n) for n in sys.argv[2].split(",")]
    options = dict(a[2:].split("=", 1) if "=" in a else (a[2:], "") for a in sys.argv[3:])
    minimum = int(options["min-score"]) if "min-score" in options else None
    default = int(options["default-score"]) if "default-score" in options else None
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    kept = {n: [] for n in lengths}
    for i, line in enumerate(lines):
        if line.endswith(b"\r"):
            line = line[:-1]
        word, score = entry(line, i == 0)
        if word is None:
            continue
        if minimum is not None:
            if score is None:
                score = default
            if score is None or score < minimum:
                continue
        word = letters(word)
        if word is None or len(word) not in kept:
            continue
        words = kept[len(word)]
        if not words or words[-1] != word:
            words.append(word)
    out = []
    for n in lengths:
        words = sorted(set(kept[n])) if "sort" in options else kept[n]
        out += ["%d %s\n" % (n, w) for w in words]
    sys.stdout.write("".join(out))


main()
