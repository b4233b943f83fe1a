# Piped input and redirected output, as reduction programs are run.
. "$ROOT/tests/support/common.sh"
printf 'one\ntwo\nthree\nfour\nfive\nsix\nseven\nlast\n' | "$BIN/gate_caller" > out.txt
cat > want.txt <<'W'
caller read: one
library read: two
caller read: three
library read: four
caller read: five
library read: six
caller read: seven
 prompt>last
end of input: -1
W
check_file "shared units 5 and 6 keep program order" want.txt out.txt
finish
