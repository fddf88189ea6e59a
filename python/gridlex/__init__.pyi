from typing import Iterable, Iterator, Optional

class Error(Exception):
    """A failed call of libgridlex: code is its gridlex_error, cause what the host said."""

    code: int
    cause: str

class Reader(Iterator[str]):
    def __iter__(self) -> "Reader": ...
    def __next__(self) -> str: ...

def read(
    path: str,
    length: Optional[int] = None,
    filter: Optional[str] = None,
    match: Optional[str] = None,
    anagram: Optional[str] = None,
) -> Reader:
    """The words of a GRIDLEX file, upper case, in the file's order: the length from the
    name's digits unless given; only those that begin with filter, match the shell pattern
    match, and are anagrams of anagram (? a blank tile)."""

def write(path: str, words: Iterable[str], length: Optional[int] = None, sort: bool = False) -> int:
    """Writes the words into a GRIDLEX file, all or nothing (a temporary file renamed over it),
    in their order or sorted and each once; returns how many were written."""
