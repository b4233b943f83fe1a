# resview: the twelve lines, with and without SAS_RESOLUTION, and the
# message that the viewer form of repar leaves in fort.16.
. "$ROOT/tests/support/common.sh"
R="$BUILD/tools/resview/resview"
lines() { local i=6; for v in "$@"; do printf '%6d%10.3f\n' $i "$v"; i=$((i+1)); done; }
message() {
  printf '%s\n' " Resolution data from environment variable " \
    "$(printf ' SAS_RESOLUTION contains %-59s' "$1")" \
    " Source_x_mm Source_y_mm Sample_x_mm Sample_y_mm %Dlambda/lambda collimation_m" ""
}
#  SAS_RESOLUTION (- unset) | values of entries 6 to 17 | message written
while IFS='|' read -r env values msg; do
  rm -f fort.16
  if [ "$env" = - ]; then env -u SAS_RESOLUTION "$R" > out 2> err; rc=$?
  else SAS_RESOLUTION="$env" "$R" > out 2> err; rc=$?; fi
  lines $values > want
  check_file "resview [$env]: twelve lines" want out
  check_eq "resview [$env]: status, no message on the terminal" "0 " "$rc $(cat err)"
  if [ "$msg" = yes ]; then
    message "$env" > want16
    check_file "resview [$env]: message in fort.16" want16 fort.16
  else
    check_eq "resview [$env]: no fort.16" no "$([ -e fort.16 ] && echo yes || echo no)"
  fi
done <<'T'
-|530 580 1 0 50 180 0 540 10 10 730 740|no
1,2,3,4,5,6|530 6 1 0 50 180 0 5 1 2 3 4|yes
-1,-1,0.5|530 580 1 0 50 180 0 540 10 10 0.5 740|yes
7 8|530 580 1 0 50 180 0 540 7 8 730 740|yes
   |530 580 1 0 50 180 0 540 10 10 730 740|no
abc|530 580 1 0 50 180 0 540 10 10 730 740|no
T
finish
