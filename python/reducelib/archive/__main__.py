"""python3 -m reducelib.archive SRC DEST --to FORMAT [...]"""

import sys

from reducelib.archive import main

# The local cluster's workers import this module again: the run only here.
if __name__ == "__main__":
    sys.exit(main())
