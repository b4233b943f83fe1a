"""Takes the Fortran blocks out of the reference manual.

Every ```fortran block of docs/reference/*.md is either a complete program
(its first statement is PROGRAM) or an interface block (INTERFACE). Programs
are written to OUT/<page>-<n>/prog.f90 with their directives (comment lines
"! input: ...", "! env: NAME=VALUE", "! expect: ...", "! setup: ...") in
separate files, for examples.sh to build and run. Interface blocks are
compared with the module: each routine's declarations, with the kinds of
the module written as default integer and real, must be the module's.
A ```cpp block with "int main" is a C++ program (OUT/<page>-cpp<n>/prog.cpp,
directives as "// expect: ..."). A ```sh block with "# expect:" lines is a script run with the installed
tools first on PATH (OUT/<page>-sh<n>/script.sh), a ```python block with
them a script run by /usr/bin/python3 with the installed module
(OUT/<page>-py<n>/script.py). Every page but the index
has an example. Prints one line per finding; exit status 1 when any is a failure.
"""
import pathlib
import re
import sys

ref, module, out = (pathlib.Path(a) for a in sys.argv[1:4])
fails = 0


def say(ok, text):
    global fails
    print(("ok   " if ok else "FAIL ") + text)
    fails += 0 if ok else 1


def routines(text):
    """name -> normalised declaration lines of each subroutine interface."""
    found = {}
    for m in re.finditer(r"^\s*subroutine\s+(\w+)\s*\((.*?)^\s*end subroutine", text, re.M | re.S | re.I):
        lines = []
        for line in ("subroutine " + m.group(1) + "(" + m.group(2)).splitlines():
            line = line.split("!")[0].strip()
            if not line or line.lower().startswith("import"):
                continue
            line = re.sub(r"integer\(int32\)", "integer", line, flags=re.I)
            line = re.sub(r"real\(real32\)", "real", line, flags=re.I)
            lines.append(re.sub(r"\s+", " ", line.lower()))
        found[m.group(1).lower()] = " ".join(lines).replace("& ", "")
    return found


def example(name, file, block, comment, keys=("input", "env", "expect", "setup")):
    """Writes one example and its directives (lines "<comment> <key>: ...")."""
    d = out / name
    d.mkdir(parents=True, exist_ok=True)
    (d / file).write_text(block)
    for key in keys:
        vals = [m.group(1) for m in re.finditer(rf"^\s*{comment} {key}: ?(.*)$", block, re.M)]
        (d / key).write_text("".join(v + "\n" for v in vals))
    print(f"example {name}")


declared = routines(module.read_text())
documented = {}
for page in sorted(ref.glob("*.md")):
    text = page.read_text()
    programs = 0
    for n, block in enumerate(re.findall(r"^```fortran[^\n]*\n(.*?)^```", text, re.M | re.S), 1):
        code = [l for l in block.splitlines() if l.strip() and not l.strip().startswith("!")]
        first = code[0].strip().lower() if code else ""
        where = f"{page.name} block {n}"
        if first.startswith("program"):
            example(f"{page.stem}-{n}", "prog.f90", block, "!")
            programs += 1
        elif first.startswith("interface"):
            for name, decl in routines(block).items():
                documented.setdefault(name, []).append(page.name)
                say(declared.get(name) == decl, f"{where}: interface of {name} is the module's")
        else:
            say(False, f"{where}: neither a program nor an interface block")
    for n, block in enumerate(re.findall(r"^```cpp\n(.*?)^```", text, re.M | re.S), 1):
        if "int main" in block:
            example(f"{page.stem}-cpp{n}", "prog.cpp", block, "//")
            programs += 1
    for n, block in enumerate(re.findall(r"^```python\n(.*?)^```", text, re.M | re.S), 1):
        if "# expect:" in block:
            example(f"{page.stem}-py{n}", "script.py", block, "#", keys=("expect",))
            programs += 1
    for n, block in enumerate(re.findall(r"^```sh\n(.*?)^```", text, re.M | re.S), 1):
        if "# expect:" in block:
            example(f"{page.stem}-sh{n}", "script.sh", block, "#", keys=("expect",))
            programs += 1
    if page.name != "index.md" or programs:
        say(programs > 0, f"{page.name} has an example")
for name in sorted(declared):
    say(name in documented, f"{name} documented")
for name, pages in sorted(documented.items()):
    say(len(pages) == 1, f"{name} documented once ({', '.join(pages)})")
sys.exit(1 if fails else 0)
