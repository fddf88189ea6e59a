#!/usr/bin/env python3
"""The model of FoldToLetters for its test, by Python's own unicodedata rather than the
generated table: for every character Python's Unicode assigns (surrogates aside, which UTF-8
cannot carry), one line "XXXX RESULT" with the code in hex and RESULT the letters, "-" when
the character folds to nothing, or "!" when it is unusable. The model of whole runs
(testing/grid_words_model.py) takes its fold from here."""

import sys
import unicodedata

SPELLED = {
    "ß": "SS", "ẞ": "SS", "æ": "AE", "Æ": "AE", "œ": "OE", "Œ": "OE", "ø": "O", "Ø": "O",
    "ð": "D", "Ð": "D", "þ": "TH", "Þ": "TH", "ł": "L", "Ł": "L", "đ": "D", "Đ": "D",
    "ı": "I", "ĳ": "IJ", "Ĳ": "IJ",
}


def fold(text):
    """The letters of text, "-" when it folds to nothing, "!" when it holds an unusable character."""
    letters = ""
    for c in unicodedata.normalize("NFD", text):
        category = unicodedata.category(c)
        if category in ("Mn", "Mc", "Me"):
            continue
        if c in SPELLED:
            letters += SPELLED[c]
        elif "A" <= c <= "Z" or "a" <= c <= "z":
            letters += c.upper()
        elif category.startswith("P") or category in ("Zs", "Zl", "Zp", "Cf"):
            continue
        else:
            return "!"
    return letters or "-"


if __name__ == "__main__":
    out = []
    for code in range(sys.maxunicode + 1):
        character = chr(code)
        if unicodedata.category(character) not in ("Cn", "Cs"):
            out.append("%04X %s" % (code, fold(character)))
    sys.stdout.write("\n".join(out) + "\n")
