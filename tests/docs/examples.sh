# Every example program of the reference manual is built against an
# installed tree through pkg-config (gfortran, or g++ for C++) and run, every example script runs the
# installed tools; its "! expect:" lines must be
# lines of what it writes. Every interface block of the manual is the
# module's own.
. "$ROOT/tests/support/common.sh"
P="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$P" > install.log || { echo "FAIL install"; cat install.log; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$(ls "$P"/lib*/pkgconfig/reducelib.pc)")
F=${RL_CALLER_FLAGS:-}
# giza keeps its fonts for the whole run.
export LSAN_OPTIONS="suppressions=$ROOT/tests/plot/giza.supp:print_suppressions=0"
/usr/bin/python3 "$SRC/extract.py" "$ROOT/docs/reference" "$ROOT/include/reducelib.f90" "$SCRATCH/ex" > extract.log
st=$?
grep -v '^example ' extract.log
[ $st -eq 0 ] || fails=$((fails+1))
for d in "$SCRATCH"/ex/*/; do
  name=$(basename "$d")
  ( cd "$d"
    if [ -f script.sh ]; then
      PATH="$P/bin:$PATH" bash script.sh > out.txt 2> err.txt < /dev/null
      rc=$?
    elif [ -f script.py ]; then
      pkg=$(find "$P" -path '*-packages/reducelib/__init__.py' | head -1)
      # The module is not built with the sanitizers: it would not load into python3.
      [ -z "$pkg" ] && [ -n "$F" ] && { echo "skip $name: no Python module in a sanitized build"; exit 0; }
      [ -n "$pkg" ] || { echo "FAIL $name: the Python module is not installed"; exit 1; }
      PYTHONPATH=$(dirname "$(dirname "$pkg")") /usr/bin/python3 script.py > out.txt 2> err.txt < /dev/null
      rc=$?
    else
      if [ -f prog.cpp ]; then
        g++ -std=c++20 $F -Wall prog.cpp -o prog $(pkg-config --cflags --libs reducelib) 2> build.log
      else
        gfortran $F -Wall prog.f90 -o prog $(pkg-config --cflags --libs reducelib) 2> build.log
      fi || { echo "FAIL $name: build"; cat build.log; exit 1; }
      while read -r s; do
        case "$s" in
          rawrun*) mkdir -p raw && "$BUILD/examples/demo_genrun" raw/ ${s#rawrun } > /dev/null ;;
          *) echo "FAIL $name: unknown setup $s"; exit 1 ;;
        esac
      done < setup
      env_args=(); while read -r e; do env_args+=("$e"); done < env
      PATH="$P/bin:$PATH" env "${env_args[@]}" ./prog < input > out.txt 2> err.txt
      rc=$?
    fi
    [ $rc -eq 0 ] || { echo "FAIL $name: exit status $rc"; cat out.txt err.txt; exit 1; }
    sed 's/ *$//' out.txt > out.trim
    missing=0
    while IFS= read -r want; do
      grep -qxF -- "$(printf '%s' "$want" | sed 's/ *$//')" out.trim || { echo "FAIL $name: no line [$want]"; missing=1; }
    done < expect
    [ $missing -eq 0 ] || { echo "--- output"; cat out.txt; exit 1; }
    [ -s expect ] || { echo "FAIL $name: expects nothing"; exit 1; }
    echo "ok   $name ($(wc -l < expect) lines checked)"
  ) || fails=$((fails+1))
done
finish
