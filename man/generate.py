#!/usr/bin/python3
"""The section-3 man page of every routine, made from the reference manual.

    man/generate.py            writes man/<routine>.3 and the routine list of reducelib.3
    man/generate.py --check    says which pages differ from what the manual makes (exit 1)

The routines and their calling sequences are those of the interface module
(include/reducelib.f90); the one-line summaries come from the routine table of
docs/reference/index.md; everything else from the manual page that names the
routine in its title: the introduction, the sections that name the routine,
and the page's sections on arguments, shared blocks, messages and the
example. So the manual and the pages cannot drift: a test runs --check.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MANUAL = ROOT / "docs" / "reference"
MODULE = ROOT / "include" / "reducelib.f90"
MAN = ROOT / "man"
BEGIN, END = ".\\\" routines: made by man/generate.py", ".\\\" end of routines"


# ---------------------------------------------------------------- inline text

def escape(s):
    """Text as roff reads it literally (backslashes, a leading dot or quote)."""
    s = s.replace("\\", "\\e").replace("-", "\\-")
    s = "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in s)
    return "\\&" + s if s[:1] in (".", "'") else s


def inline(s):
    """Markdown of one line as roff: `code` bold, links as their text."""
    s = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", s)
    s = re.sub(r"\*\*([^*]+)\*\*", r"`\1`", s)
    out, parts = [], re.split(r"(`[^`]*`)", s)
    for p in parts:
        if p.startswith("`") and p.endswith("`") and len(p) >= 2:
            out.append("\\fB" + escape(p[1:-1]).replace("\\&", "") + "\\fR")
        else:
            out.append(escape(p).replace("\\&", ""))
    text = "".join(out)
    return "\\&" + text if text[:1] in (".", "'") else text


def cells(row):
    return [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", row.strip().strip("|"))]


# ---------------------------------------------------------------- markdown blocks

def roff(lines):
    """Markdown body lines (no headings of level 1 or 2) as roff lines."""
    out, k = [], 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("```"):
            k += 1
            code = []
            while k < len(lines) and not lines[k].startswith("```"):
                code.append(lines[k])
                k += 1
            k += 1
            out += [".PP", ".nf", ".RS 4"] + [escape(c) if c else "" for c in code] + [".RE", ".fi"]
            continue
        if line.startswith("### "):
            out += [".SS " + inline(line[4:].strip())]
        elif line.startswith("|"):
            rows = []
            while k < len(lines) and lines[k].startswith("|"):
                rows.append(cells(lines[k]))
                k += 1
            head, body = rows[0], [r for r in rows[2:]]
            for r in body:
                out += [".TP", inline(r[0]) if r[0] else "\\&"]
                first = True
                for h, c in zip(head[1:], r[1:]):
                    if not c:
                        continue
                    if not first:
                        out.append(".br")
                    out.append("\\fI" + inline(h) + "\\fR: " + inline(c) if h else inline(c))
                    first = False
            continue
        elif re.match(r"^(\s*)([-*]|\d+\.) ", line):
            m = re.match(r"^(\s*)([-*]|\d+\.) (.*)", line)
            mark = "\\(bu" if m.group(2) in "-*" else m.group(2)
            item = [m.group(3)]
            k += 1
            while k < len(lines) and lines[k].startswith("  ") and lines[k].strip():
                item.append(lines[k].strip())
                k += 1
            out += [".IP " + mark + " 4", inline(" ".join(item))]
            continue
        elif not line.strip():
            pass
        else:
            para = [line.strip()]
            k += 1
            while (k < len(lines) and lines[k].strip() and not lines[k].startswith(("```", "|", "#"))
                   and not re.match(r"^(\s*)([-*]|\d+\.) ", lines[k])):
                para.append(lines[k].strip())
                k += 1
            out += [".PP", inline(" ".join(para))]
            continue
        k += 1
    return out


# ---------------------------------------------------------------- sources

def plain(decl):
    """A declaration of the module as the manual writes it (default kinds)."""
    return decl.replace("integer(int32)", "integer").replace("real(real32)", "real")


def module_routines():
    """Each routine of the interface module: its name, arguments, calling line and declarations."""
    routines = {}
    for m in re.finditer(r"^ *subroutine (\w+)\(([^)]*)\)\n(.*?)^ *end subroutine",
                         MODULE.read_text(), re.M | re.S):
        args = [a.strip() for a in m.group(2).replace("&", "").split(",") if a.strip()]
        decls = [plain(l.strip()) for l in m.group(3).split("\n")
                 if l.strip() and not l.strip().startswith(("!", "import"))]
        routines[m.group(1)] = (args, "subroutine %s(%s)" % (m.group(1), ", ".join(args)), decls)
    return routines


def summaries():
    """Routine -> one line, from the routine table of the manual's index."""
    got = {}
    for line in (MANUAL / "index.md").read_text().split("\n"):
        c = cells(line) if line.startswith("| `") else []
        if len(c) == 2 and re.fullmatch(r"`\w+`", c[0]):
            got[c[0].strip("`")] = c[1]
    return got


def pages():
    """Manual page -> (title, its routines, intro lines, [(heading, lines)])."""
    out = {}
    for p in sorted(MANUAL.glob("*.md")):
        lines = p.read_text().split("\n")
        if not lines[0].startswith("# "):
            continue
        title = lines[0][2:]
        names = re.findall(r"`(\w+)`", title.split(":", 1)[-1])
        sections, intro, cur = [], [], None
        for l in lines[1:]:
            if l.startswith("## "):
                cur = (l[3:].strip(), [])
                sections.append(cur)
            elif cur is None:
                intro.append(l)
            else:
                cur[1].append(l)
        out[p.name] = (title, names, intro, sections)
    return out


def block_names():
    names = set()
    for inc in (ROOT / "include").glob("reducelib_*.inc"):
        names.update(re.findall(r"common\s*/(\w+)/", inc.read_text(), re.I))
    return names


def without_interface(lines):
    """Lines without the fortran interface blocks (the synopsis gives them)."""
    out, skip = [], False
    for l in lines:
        if l.startswith("```fortran") and not skip:
            skip = True
            continue
        if skip:
            if l.startswith("```"):
                skip = False
            continue
        out.append(l)
    return out


def interface_of(lines, name):
    """The manual's own interface block of a routine (the lines of its subroutine)."""
    text = "\n".join(lines)
    m = re.search(r"^ *subroutine %s\((?:[^)]|\n)*\)\n.*?^ *end subroutine" % name, text, re.M | re.S)
    if not m:
        return None
    body = [plain(l) for l in m.group(0).split("\n") if not l.strip().startswith(("import", "!"))]
    return " ".join(" ".join(body).replace("&", " ").split())


# ---------------------------------------------------------------- one page

def kind_of(heading):
    h = heading.lower()
    if h.startswith("example"):
        return "EXAMPLE"
    if "shared blocks" in h:
        return "SHARED BLOCKS"
    if h.startswith("messages"):
        return "STATUS AND MESSAGES"
    if h.startswith("environment"):
        return "ENVIRONMENT"
    if h.startswith("arguments"):
        return "ARGUMENTS"
    return "DESCRIPTION"


def argument_rows(name, args, texts):
    """Argument -> the manual's table row about it (the other cells, with their headers)."""
    rows = {}
    for lines in texts:
        head = None
        for l in lines:
            if not l.startswith("|"):
                head = None
                continue
            c = cells(l)
            if head is None:
                head = c
                continue
            if set("".join(c)) <= set("-: "):
                continue
            for a in args:
                if "`%s`" % a in c[:2] and a not in rows:
                    rows[a] = [(h, v) for h, v in zip(head, c) if v and v != "`%s`" % a
                               and h not in ("#", "Argument")]
    return rows


def page_of(name, args, head, decls, summary, page, siblings, blocks, th):
    title, names, intro, sections = page
    own = [(h, l) for h, l in sections if re.search(r"`%s\b" % name, h)]
    shared = [(h, l) for h, l in sections
              if not re.findall(r"`(\w+)\b", h) or not set(re.findall(r"`(\w+)\b", h)) & set(names)]
    by = {}
    for h, l in shared:
        by.setdefault(kind_of(h), []).append((h, l))
    out = ['.\\" Made by man/generate.py from docs/reference: edit the manual, then run it.',
           th.replace("REDUCELIB", name.upper()),
           ".SH NAME", "%s \\- %s" % (name, inline(summary)),
           ".SH SYNOPSIS", ".nf", ".B use reducelib", ".PP", escape(head)]
    out += ["    " + escape(d) for d in decls] + ["end subroutine", ".fi"]

    out += [".SH DESCRIPTION"] + roff(without_interface(intro))
    for h, l in own:
        if kind_of(h) in ("DESCRIPTION", "ARGUMENTS"):
            out += [".SS " + inline(h)] + roff(l)
    for h, l in by.get("DESCRIPTION", []):
        out += [".SS " + inline(h)] + roff(l)

    out += [".SH ARGUMENTS"]
    rows = argument_rows(name, args, [intro] + [l for _, l in sections])
    if not args:
        out += ["None."]
    for a in args:
        decl = next((d.split("::")[0].strip() for d in decls
                     if re.search(r"::.*\b%s\b" % a, d)), "")
        out += [".TP", "\\fB%s\\fR" % a, inline(decl)]
        for h, v in rows.get(a, []):
            out += [".br", ("\\fI" + inline(h) + "\\fR: " if h else "") + inline(v)]
    for h, l in by.get("ARGUMENTS", []):
        out += [".PP"] + roff(l)

    out += [".SH STATUS AND MESSAGES"]
    if "ierr" in args:
        out += [".PP", "The status comes back in \\fBierr\\fR (see ARGUMENTS)."]
    else:
        out += [".PP", "No status argument."]
    msgs = by.get("STATUS AND MESSAGES", []) + [(h, l) for h, l in own if kind_of(h) == "STATUS AND MESSAGES"]
    for h, l in msgs:
        out += roff(l)
    if not msgs:
        out += ["What it writes on the terminal, if anything, is given under DESCRIPTION."]

    out += [".SH SHARED BLOCKS"]
    for h, l in by.get("SHARED BLOCKS", []):
        out += roff(l)
    mine = "\n".join(intro + sum([l for _, l in own], []))
    named = sorted(b for b in blocks if re.search(r"`%s`" % b, mine))
    if named:
        out += [".PP", "Named for this routine: " + ", ".join("\\fB%s\\fR" % b for b in named) + "."]
    elif not by.get("SHARED BLOCKS"):
        out += [".PP", "The manual names no shared block for this routine."]

    for h, l in by.get("ENVIRONMENT", []):
        out += [".SH ENVIRONMENT"] + roff(l)
    for h, l in by.get("EXAMPLE", []):
        out += [".SH EXAMPLE"] + roff(l)
    out += [".SH SEE ALSO"]
    refs = ["reducelib"] + [s for s in siblings if s != name]
    out += [".BR %s (3)%s" % (r, "," if k + 1 < len(refs) else "") for k, r in enumerate(refs)]
    return "\n".join(out) + "\n"


def routine_list(routines, summary):
    """The block of reducelib.3 that lists every routine's page."""
    out = [BEGIN, ".SH ROUTINES",
           "Each routine has its own page in section 3 (\\fBman qcurv\\fR, \\fBman 3 detmap\\fR, ...):"]
    for r in routines:
        out += [".TP", ".BR %s (3)" % r, inline(summary[r])]
    return out + [END]


def made():
    """File name -> the text the manual makes."""
    routines = module_routines()
    summary = summaries()
    book = pages()
    blocks = block_names()
    ref = (MAN / "reducelib.3").read_text()
    th = next(l for l in ref.split("\n") if l.startswith(".TH "))
    problems, files = [], {}
    for name, (args, head, decls) in routines.items():
        page = next((p for p in book.values() if name in p[1]), None)
        if page is None or name not in summary:
            problems.append("%s: no manual page names it in its title, or no line in the routine "
                            "table of index.md" % name)
            continue
        theirs = interface_of(page[2] + sum([l for _, l in page[3]], []), name)
        if theirs is not None and theirs != interface_of(MODULE.read_text().split("\n"), name):
            problems.append("%s: the manual's calling sequence differs from include/reducelib.f90" % name)
        files[name + ".3"] = page_of(name, args, head, decls, summary[name], page, page[1], blocks, th)
    extra = sorted(set(summary) - set(routines))
    if extra:
        problems.append("routine table of index.md names routines the module lacks: " + ", ".join(extra))
    lines = ref.split("\n")
    if BEGIN in lines:
        a, b = lines.index(BEGIN), lines.index(END)
        lines[a:b + 1] = routine_list(list(routines), summary)
    else:
        at = next(k for k, l in enumerate(lines) if l.startswith(".SH LINKING"))
        lines[at:at] = routine_list(list(routines), summary)
    files["reducelib.3"] = "\n".join(lines)
    return files, problems


def main():
    check = "--check" in sys.argv[1:]
    files, problems = made()
    for name, text in sorted(files.items()):
        path = MAN / name
        old = path.read_text() if path.exists() else None
        if old != text:
            if check:
                problems.append("man/%s differs from what the manual makes: run man/generate.py" % name)
            else:
                path.write_text(text)
    for p in problems:
        print("generate.py: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
