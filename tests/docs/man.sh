# Every man page formats without a warning, is installed compressed, and
# every installed tool has one; the routines' pages are what the manual
# makes, reducelib(3) lists them and the tools, and man finds each one in the
# installed tree.
. "$ROOT/tests/support/common.sh"
check_eq "routine pages made from the manual" "" "$(/usr/bin/python3 "$ROOT/man/generate.py" --check 2>&1)"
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
see_also=$(sed -n '/^\.SH SEE ALSO/,$p' "$ROOT/man/reducelib.3")
for page in "$ROOT"/man/*.[13] tickwait_ms.1; do
  name=$(basename "$page"); sect=${name##*.}; name=${name%.*}
  [ "$name" = reducelib ] && continue
  if [ "$sect" = 3 ]; then
    listed=$(grep -cx "\.BR $name (3)" "$ROOT/man/reducelib.3")
    check_eq "reducelib(3) lists $name(3)" 1 "$listed"
    # man as a user types it, from the installed tree.
    got=$(MANPATH="$P/share/man" MANWIDTH=80 man "$name" 2>&1 | grep -c '^SYNOPSIS\|^ARGUMENTS\|^STATUS AND MESSAGES\|^SHARED BLOCKS\|^SEE ALSO')
    check_eq "man $name: its sections" 5 "$got"
  else
    check_eq "reducelib(3) SEE ALSO names $name(1)" yes \
      "$(grep -q "^\.BR $name (1)" <<< "$see_also" && echo yes)"
  fi
done
finish
