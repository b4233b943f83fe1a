# Every man page formats without a warning, is installed compressed, and
# every installed tool has one.
. "$ROOT/tests/support/common.sh"
for page in "$ROOT"/man/*.[13]; do
  check_eq "groff $(basename "$page")" "" "$(groff -man -ww -z "$page" 2>&1)"
done
P="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$P" > install.log || { echo "FAIL install"; cat install.log; exit 1; }
for page in "$ROOT"/man/*.[13]; do
  name=$(basename "$page"); sect=${name##*.}
  # The converter's page is installed with the converter.
  [ "$name" = sasconv.1 ] && [ ! -e "$P/bin/sasconv" ] && continue
  inst="$P/share/man/man$sect/$name.gz"
  if [ -f "$inst" ] && zcat "$inst" | cmp -s - "$page"; then echo "ok   installed $name.gz"
  else echo "FAIL installed $name.gz"; fails=$((fails+1)); fi
done
for tool in "$P"/bin/*; do
  t=$(basename "$tool")
  if [ -e "$P/share/man/man1/$t.1.gz" ] && zcat "$P/share/man/man1/$t.1.gz" | grep -q '^\.TH'; then echo "ok   man page of $t"
  else echo "FAIL no man page for $t"; fails=$((fails+1)); fi
done
check_eq "reducelib(3) installed" "yes" "$([ -f "$P/share/man/man3/reducelib.3.gz" ] && echo yes)"
finish
