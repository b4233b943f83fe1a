"""ORSO exports against the ORSO header schema.

  orso_header.py TF_TOOL STANDARDS SCRATCH

The header of the sample curve's export, SANS and reflectometry, is loaded
with PyYAML and validated with jsonschema against
STANDARDS/refl_header.schema.json (YAML's date-times are ISO 8601 texts in
JSON); its dates are ISO 8601. A header with a fault planted is refused by
the same check. Exits 77 (skipped) when the schema is not there.
"""
import copy
import datetime
import json
import os
import re
import subprocess
import sys

import jsonschema
import yaml

TOOL, STANDARDS, SCRATCH = sys.argv[1:4]
SCHEMA = os.path.join(STANDARDS, "refl_header.schema.json")
if not os.path.exists(SCHEMA):
    print(f"skipped: {SCHEMA} is not there")
    sys.exit(77)
os.makedirs(SCRATCH, exist_ok=True)
schema = json.load(open(SCHEMA))
validator = jsonschema.validators.validator_for(schema)(schema)
ISO = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})?$")

fails = 0


def check(what, ok, detail=""):
    global fails
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + str(detail)))
    fails += 0 if ok else 1


def as_json(v):
    """The header as JSON holds it: date-times as ISO 8601 texts."""
    if isinstance(v, dict):
        return {k: as_json(x) for k, x in v.items()}
    if isinstance(v, list):
        return [as_json(x) for x in v]
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    return v


def problems(header):
    return [f"{list(e.path)}: {e.message[:200]}" for e in validator.iter_errors(header)]


for mode in ("sans", "refl"):
    ort = os.path.join(SCRATCH, mode + ".ort")
    if os.path.exists(ort):
        os.remove(ort)
    r = subprocess.run([TOOL, "sample", "orso", ort, mode], capture_output=True, text=True)
    check(mode + ": written", r.returncode == 0, r.stderr)
    head = [l[2:] for l in open(ort, encoding="utf-8").read().splitlines()[1:] if l.startswith("# ")]
    header = as_json(yaml.safe_load("\n".join(l for l in head if not l.startswith("# "))))
    found = problems(header)
    check(mode + ": header valid against the ORSO schema", not found, "\n  ".join(found))
    for where in (("data_source", "experiment", "start_date"), ("reduction", "timestamp")):
        v = header
        for k in where:
            v = v[k]
        check(mode + ": " + ".".join(where) + " ISO 8601", isinstance(v, str) and ISO.match(v), v)
    # The check refuses what the schema forbids.
    for what, plant in (("first column not Qz", lambda h: h["columns"][0].update(name="Q")),
                        ("Qz in 1/A", lambda h: h["columns"][0].update(unit="1/A")),
                        ("no reduction software", lambda h: h["reduction"].pop("software")),
                        ("a date that is a number", lambda h: h["data_source"]["experiment"].update(start_date=2009))):
        bad = copy.deepcopy(header)
        plant(bad)
        check(f"{mode}: planted fault refused: {what}", problems(bad) != [])

if fails:
    print(f"{fails} failed")
    sys.exit(1)
print("all passed")
