#!/usr/bin/env python3
"""The model of FoldToLetters for its test, by Python's own unicodedata rather than the
generated tables.

With no argument: for every character Python's Unicode assigns (surrogates aside, which UTF-8
cannot carry), one line "XXXX RESULT" with the code in hex and RESULT the letters, "-" when
the character folds to nothing, or "!" when it is unusable. The model of whole runs
(testing/grid_words_model.py) takes its fold from here.

With --language L (de, es, sv, fi, or none for no language): words folded for a grid of that
language, one a line, "utf8 WORD NFD RESULT" for a UTF-8 word and "cp437 WORD - RESULT" for a
word of code page 437 bytes. WORD is the word's bytes in hex; NFD is the hex of its UTF-8
normalization form D, or "-" when that is the word itself, and it must fold as the word does;
RESULT is as above, with a kept letter's byte (80h and up) written \\xHH. The words: every
character alone, every code page 437 byte alone, and each language letter's base and mark with
marks before, between and after them. With --words FILE (and --encoding, UTF-8 unless told),
the file's words instead, a line each."""

import argparse
import sys
import unicodedata

SPELLED = {
    "ß": "SS", "ẞ": "SS", "æ": "AE", "Æ": "AE", "œ": "OE", "Œ": "OE", "ø": "O", "Ø": "O",
    "ð": "D", "Ð": "D", "þ": "TH", "Þ": "TH", "ł": "L", "Ł": "L", "đ": "D", "Đ": "D",
    "ı": "I", "ĳ": "IJ", "Ĳ": "IJ",
}


def kept(letters):
    """Letters a grid keeps as letters of their own: each is the code page 437 byte of its
    capital (as a character of that code)."""
    return {c: chr(c.upper().encode("cp437")[0]) for c in letters}


# What each language makes of its letters, in form C.
LANGUAGE_LETTERS = {
    "none": {},
    "de": {"ä": "AE", "ö": "OE", "ü": "UE", "Ä": "AE", "Ö": "OE", "Ü": "UE"},
    "es": kept("ñÑ"),
    "sv": kept("åäöÅÄÖ"),
    "fi": kept("åäöÅÄÖ"),
}


def plain_letters(text):
    """The letters of text with no language, or None when it holds an unusable character."""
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
            return None
    return letters


def fold(text, language="none"):
    """The letters of text, "-" when it folds to nothing, "!" when it holds an unusable
    character. With a language, text is taken in form C and the language's letters go first."""
    own = LANGUAGE_LETTERS[language]
    if not own:
        letters = plain_letters(text)
    else:
        letters = ""
        for c in unicodedata.normalize("NFC", text):
            if c in own:
                letters += own[c]
                continue
            rest = plain_letters(c)
            if rest is None:
                return "!"
            letters += rest
    if letters is None:
        return "!"
    return "".join(c if c < "\x80" else "\\x%02X" % ord(c) for c in letters) or "-"


def assigned(code):
    return unicodedata.category(chr(code)) not in ("Cn", "Cs")


def composition_words(language, marks):
    """Each letter of the language (every one for none) as its base and mark, with a mark or
    two before, between and after them, and precomposed with marks after it."""
    letters = LANGUAGE_LETTERS[language] or {c: "" for table in LANGUAGE_LETTERS.values() for c in table}
    decomposed = {}
    for code in range(sys.maxunicode + 1):
        if assigned(code):
            decomposed.setdefault(unicodedata.normalize("NFD", chr(code)), []).append(chr(code))
    # Beside every mark alone, pairs from a few: the marks that compose with the base or the
    # letter, and one of several other classes (0 among them: a starter) and marks that decompose.
    few = {"\u0334", "\u034F", "\u0903", "\u0345", "\u035C", "\u035D", "\u05B0", "\u0F71", "\u0316",
           "\u0327", "\u031B", "\u0340", "\u0341", "\u0343", "\u0344", "\u0F73"}
    words = []
    for letter in sorted(letters):
        nfd = unicodedata.normalize("NFD", letter)
        base, mark = nfd[0], nfd[1:]
        precomposed = decomposed[nfd]  # the letter, and the Ångström sign for Å
        composing = {m for m in marks if len(unicodedata.normalize("NFC", base + m)) == 1
                     or len(unicodedata.normalize("NFC", letter + m)) == 1}
        for m in marks:
            words += [base + m + mark, base + mark + m, m + base + mark]
            words += [p + m for p in precomposed]
        pairs = sorted(few | composing)
        for m in pairs:
            for n in pairs:
                words += [base + m + n + mark, base + mark + m + n, base + m + mark + n]
                words += [p + m + n for p in precomposed]
    return words


def line(word, language):
    nfd = unicodedata.normalize("NFD", word)
    return "utf8 %s %s %s" % (word.encode("utf-8").hex().upper(),
                              "-" if nfd == word else nfd.encode("utf-8").hex().upper(),
                              fold(word, language))


def sweep(language):
    out = []
    marks = []
    for code in range(sys.maxunicode + 1):
        if assigned(code):
            out.append(line(chr(code), language))
            if unicodedata.category(chr(code)).startswith("M"):
                marks.append(chr(code))
    for word in composition_words(language, marks):
        out.append(line(word, language))
    for byte in range(256):
        out.append("cp437 %02X - %s" % (byte, fold(bytes([byte]).decode("cp437"), language)))
    return out


def main():
    parser = argparse.ArgumentParser(description="The model of FoldToLetters.")
    parser.add_argument("--language", choices=sorted(LANGUAGE_LETTERS))
    parser.add_argument("--words", help="a word list to fold, a word a line")
    parser.add_argument("--encoding", default="utf-8")
    args = parser.parse_args()
    if args.language is None:
        out = ["%04X %s" % (code, fold(chr(code))) for code in range(sys.maxunicode + 1) if assigned(code)]
    elif args.words:
        with open(args.words, encoding=args.encoding) as words:
            out = [line(word, args.language) for word in words.read().split("\n") if word]
    else:
        out = sweep(args.language)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
