#!/usr/bin/env bash
# Runs the Windows program beside this command's name (NAME -> NAME.exe)
# under Wine, headless, with the compilers' runtime DLLs on its DLL path.
# A Windows console program ends its terminal lines with CR LF; the CR is
# taken off standard output and standard error here, so the Linux scripts
# compare what was said. Files the program writes are left as it wrote them.
set -o pipefail
here=$(dirname "$0")
exe="$here/$(basename "$0").exe"
wp=""
IFS=';' read -ra dirs <<< "${RL_WIN_DLL_DIRS:-}"
for d in "${dirs[@]}"; do wp="${wp:+$wp;}Z:${d//\//\\}"; done
export WINEPATH="$wp${WINEPATH:+;$WINEPATH}" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec 3>&2
wine "$exe" "$@" 2> >(tr -d '\r' >&3) | tr -d '\r'
rc=$?
wait $! 2>/dev/null
exit $rc
