"""The README, the reference manual and the man pages give the same names:
the routines (the interface module's), and for each environment variable the
routines that read it."""

import re
import sys
from pathlib import Path

ROOT = Path(sys.argv[1])
fails = 0


def check(what, got, want):
    global fails
    if got == want:
        print("ok   " + what)
    else:
        print("FAIL %s: got %s, want %s" % (what, sorted(got), sorted(want)))
        fails += 1


module = set(re.findall(r"^ *subroutine (\w+)\(", (ROOT / "include/reducelib.f90").read_text(), re.M))


def env_table(md):
    """Variable -> the routines its "Read by" cell names (in backticks)."""
    got = {}
    for line in md.read_text().split("\n"):
        c = [x.strip() for x in line.strip().strip("|").split("|")]
        if len(c) == 4 and re.fullmatch(r"`?[A-Z_]+`?", c[0]) and c[0].strip("`") != "Variable":
            got[c[0].strip("`")] = set(re.findall(r"`(\w+)`", c[1])) & module
    return got


def man_env(page):
    """Variable -> the routines reducelib(3) names in its ENVIRONMENT entry."""
    text = page.read_text()
    body = text.split(".SH ENVIRONMENT", 1)[1].split("\n.SH ", 1)[0]
    got = {}
    for entry in body.split(".TP\n")[1:]:
        lines = entry.split("\n")
        var = lines[0].split()[1]
        bold = re.findall(r"^\.(?:B|BR|BI|RB) (.*)$", "\n".join(lines[1:]), re.M)
        got[var] = set(re.findall(r"\w+", " ".join(bold))) & module
    return got


manual = env_table(ROOT / "docs/reference/index.md")
readme = env_table(ROOT / "README.md")
man3 = man_env(ROOT / "man/reducelib.3")
check("variables: README and the manual", set(readme), set(manual))
check("variables: reducelib(3) and the manual", set(man3), set(manual))
for var, readers in sorted(manual.items()):
    check(var + ": read by, README", readme.get(var, set()), readers)
    check(var + ": read by, reducelib(3)", man3.get(var, set()), readers)
    # Each reader's own page says it reads the variable.
    for r in sorted(readers):
        page = (ROOT / "man" / (r + ".3")).read_text()
        check("%s(3) names %s" % (r, var), var.replace("_", "\\_") in page or var in page, True)

# The routines: the manual's index (its page table and its routine table),
# the man pages and reducelib(3).
index = (ROOT / "docs/reference/index.md").read_text()
pages_table = set()
routine_table = set()
for line in index.split("\n"):
    c = [x.strip() for x in line.strip().strip("|").split("|")]
    if len(c) == 2 and c[0].startswith("[") and ".md)" in c[0] and "Python" not in c[0] \
            and "C++" not in c[0] and "sasconv" not in c[0] and "Tools" not in c[0]:
        pages_table |= set(re.findall(r"`(\w+)`", c[1]))
    if len(c) == 2 and re.fullmatch(r"`\w+`", c[0]):
        routine_table.add(c[0].strip("`"))
check("routines: the manual's page table", pages_table, module)
check("routines: the manual's routine table", routine_table, module)
check("routines: man pages", {p.stem for p in (ROOT / "man").glob("*.3")} - {"reducelib"}, module)
check("routines: listed by reducelib(3)",
      set(re.findall(r"^\.BR (\w+) \(3\)", (ROOT / "man/reducelib.3").read_text(), re.M)), module)
print("%d failed" % fails)
sys.exit(1 if fails else 0)
