"""All the words of a GRIDLEX file into a Python list of str (bench/run_library)."""
import sys

import gridlex

words = list(gridlex.read(sys.argv[1]))
assert len(words) == int(sys.argv[2])
