from typing import Any, Dict, Iterable, Iterator, Optional, Union

class Error(Exception):
    """A failed call of libgridlex: code is its gridlex_error, cause what the host said."""

    code: int
    cause: str

class Reader:
    def __init__(
        self,
        path: str,
        length: Optional[int] = None,
        filter: Optional[str] = None,
        match: Optional[str] = None,
        anagram: Optional[str] = None,
    ) -> None: ...
    def next_batch(self) -> bytes: ...

def read(
    path: str,
    length: Optional[int] = None,
    filter: Optional[str] = None,
    match: Optional[str] = None,
    anagram: Optional[str] = None,
) -> Iterator[str]:
    """The words of a GRIDLEX file, upper case, in the file's order: the length from the
    name's digits unless given; only those that begin with filter, match the shell pattern
    match, and are anagrams of anagram (? a blank tile)."""

def write(path: str, words: Iterable[str], length: Optional[int] = None, sort: bool = False) -> int:
    """Writes the words into a GRIDLEX file, all or nothing (a temporary file renamed over it),
    in their order or sorted and each once; returns how many were written."""

def pack(
    list_path: str,
    output: str,
    lengths: Optional[Iterable[int]] = None,
    add: Iterable[str] = (),
    exclude: Iterable[str] = (),
    letters: Union[None, bool, str] = None,
    phrases: bool = False,
    sort: bool = False,
    min_score: Optional[int] = None,
    default_score: Optional[int] = None,
    length: Optional[int] = None,
) -> Dict[str, Any]:
    """Packs a list as lexpak does (lengths a set of files, such as range(3, 16); letters True or a
    language such as 'de'); returns the report keyed by its labels ('lines read', 'kept', ...),
    with 'outputs' (each output's name, words and bytes) and 'warnings'."""
