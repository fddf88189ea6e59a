"""Reading and writing GRIDLEX word files, the front-coded word files of crossword software,
on libgridlex: the same bytes and rules as the lexpak program.

    >>> import gridlex
    >>> gridlex.write("W5", ["crane", "crate", "zebra"], sort=True)
    3
    >>> list(gridlex.read("W5", match="CRA*"))
    ['CRANE', 'CRATE']
"""

from ._gridlex import Error, pack, read, write

__all__ = ["Error", "pack", "read", "write"]
