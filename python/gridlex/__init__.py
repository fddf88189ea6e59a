"""Reading and writing GRIDLEX word files, the front-coded word files of crossword software,
on libgridlex: the same bytes and rules as the lexpak program.

    >>> import gridlex
    >>> gridlex.write("W5", ["crane", "crate", "zebra"], sort=True)
    3
    >>> list(gridlex.read("W5", match="CRA*"))
    ['CRANE', 'CRATE']
"""

from ._gridlex import Error, Reader, pack, write

__all__ = ["Error", "pack", "read", "write"]


def read(path, length=None, filter=None, match=None, anagram=None):
    """The words of a GRIDLEX file, upper case, in the file's order (an iterator of str): the
    length from the name's digits unless given; only those that begin with filter, match the
    shell pattern match, and are anagrams of anagram (? a blank tile). The file is opened at
    once, so that a file that cannot be read raises gridlex.Error here."""
    reader = Reader(path, length, filter, match, anagram)

    def words():
        while True:
            batch = reader.next_batch()
            if not batch:
                return
            # Each batch ends with a line feed: its last piece is empty.
            yield from batch.decode("utf-8").split("\n")[:-1]

    return words()
