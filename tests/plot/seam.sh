# The recording layer works as a link seam only if every cpg* routine that
# the library calls is bound to the test program's own definition, and
# none is left to giza's library at run time.
. "$ROOT/tests/support/common.sh"
used=$(nm -A "$BUILD/libreducelib.a" 2>/dev/null | awk '$2 == "U" && $3 ~ /^cpg/ {print $3}' | sort -u)
check_eq "the library calls PGPLOT" yes "$([ -n "$used" ] && echo yes || echo no)"
for exe in plot_test plot_caller; do
  defined=$(nm "$BIN/$exe" | awk '$2 == "T" && $3 ~ /^cpg/ {print $3}' | sort -u)
  missing=$(comm -23 <(echo "$used") <(echo "$defined") | tr '\n' ' ')
  check_eq "$exe defines every cpg* the library calls" "" "$missing"
  check_eq "$exe leaves no cpg* to the dynamic linker" "" \
    "$(nm -D --undefined-only "$BIN/$exe" | awk '$2 ~ /^cpg/ {print $2}' | tr '\n' ' ')"
done
finish
