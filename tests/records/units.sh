# The engine on the caller's units (see units_caller.f90).
. "$ROOT/tests/support/common.sh"
printf '   12   34\n 1.500E+00\n\n  2.25 junk\nlast line\n' | "$BIN/units_caller" > out.txt
check_file "library file layouts: engine bytes = runtime bytes" runtime.txt engine.txt
check_eq "layouts hold all records" 44 "$(wc -l < engine.txt)"
cat > want.txt <<'W'
 Q   >typed
 engine read    12    34  0
 caller read   1.500
 engine list   2.250  0
 caller read last line
 engine at end -1
 engine last record 1    56     7  0
 caller last record 1    56     7  0
 engine last record 2    56     0  1
 caller last record 2    56     0  0
W
check_file "prompt, then unit 5 taken in turn" want.txt out.txt
finish
