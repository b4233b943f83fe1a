#!/usr/bin/env bash
# The text formats against SasView, lxml, PyYAML and a gfortran caller of
# qcurv (clients.py says what is checked).
source "$ROOT/tests/support/common.sh"
unset SAS_MODE SAS_DEBUG SAS_EXTRA_G
/usr/bin/python3 "$SRC/clients.py" "$BIN" "$SCRATCH" </dev/null
