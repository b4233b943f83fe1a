# The viewer form: SAS_RESOLUTION read at the first call, its message on
# unit 16 (fort.16 when the program has not connected it), once.
. "$ROOT/tests/support/common.sh"
raw='  580.0000  540.0000   10.0000   10.0000  730.0000  740.0000'
msg() {
  printf ' Resolution data from environment variable \n'
  printf ' SAS_RESOLUTION contains %-59.59s\n' "$1"
  printf ' Source_x_mm Source_y_mm Sample_x_mm Sample_y_mm %%Dlambda/lambda collimation_m\n\n'
}
# case NAME VALUE ("unset" for none) EXPECTED-ENTRIES MESSAGE(yes/no)
run_case() {
  mkdir "$1" && cd "$1"
  if [ "$2" == unset ]; then "$BIN/res_repar_caller" viewer > got.txt
  else SAS_RESOLUTION="$2" "$BIN/res_repar_caller" viewer > got.txt; fi
  printf '%s\n%s\n' "$3" "$3" > want.txt
  check_file "$1: entries 7, 13-17 on both calls" want.txt got.txt
  if [ "$4" == yes ]; then
    msg "$2" > want16.txt
    check_file "$1: message in fort.16, once" want16.txt fort.16
  else
    check_eq "$1: no message" "no fort.16" "$([ -e fort.16 ] && echo fort.16 present || echo no fort.16)"
  fi
  cd ..
}
run_case unset unset "$raw" no
run_case blank '   ' "$raw" no
run_case all_six '1,2,3,4,5,6' '    6.0000    5.0000    1.0000    2.0000    3.0000    4.0000' yes
run_case sample_x_only '-1,-1,0.5' '  580.0000  540.0000   10.0000   10.0000    0.5000  740.0000' yes
run_case two_blank_separated '2.5 3.5' '  580.0000  540.0000    2.5000    3.5000  730.0000  740.0000' yes
run_case none_given '-1' "$raw" no
run_case not_numbers 'abc' "$raw" no
run_case zero_counts '0' '  580.0000  540.0000    0.0000   10.0000  730.0000  740.0000' yes
# Cut to 60 characters: the 9 in column 67 is never seen.
run_case cut_at_60 "1$(printf '%65s' '')9" '  580.0000  540.0000    1.0000   10.0000  730.0000  740.0000' yes
finish
