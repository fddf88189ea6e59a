"""All the words of a plain list into a Python list of str: the peer of gridlex_read.py."""
import sys

words = open(sys.argv[1]).read().split()
assert len(words) == int(sys.argv[2])
