#!/usr/bin/env bash
# Runs the Windows program beside this command's name (NAME -> NAME.exe)
# under Wine, headless, with the compilers' runtime DLLs on its DLL path
# (RL_WIN_DLL_DIRS, folders separated by ':').
# A Windows console program ends its terminal lines with CR LF; the CR is
# taken off standard output and standard error here, so the Linux scripts
# compare what was said. Files the program writes keep their CR LF, unless
# RL_WIN_LF_FILES is set: then the files below the test's scratch folder
# (or the current one) that the run wrote get LF line ends after it, for scripts that look at their
# content with Linux tools (exchange.sh checks the CR LF files themselves).
set -o pipefail
# A write past a file size limit (ulimit -f) fails as on a full disk, as
# the Linux callers arrange for themselves (nofsz): Windows has no signal
# for it, and Wine would end the program on it.
trap "" XFSZ
here=$(dirname "$0")
exe="$here/$(basename "$0").exe"
wp=""
IFS=':' read -ra dirs <<< "${RL_WIN_DLL_DIRS:-}"
for d in "${dirs[@]}"; do wp="${wp:+$wp;}Z:${d//\//\\}"; done
export WINEPATH="$wp${WINEPATH:+;$WINEPATH}" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The server, and the prefix's services that the first program starts, keep
# that program's pipes open, and a caller waiting for their end would wait
# for ever: when no server runs, one is started here (lingering a minute)
# and the services brought up by a program without pipes, under a lock.
(
  flock 9
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"${WINEPREFIX:-$HOME/.wine}.start-lock"
if [ -n "${RL_WIN_LF_FILES:-}" ]; then
  mark=$(mktemp); touch "$mark"
fi
{ wine "$exe" "$@" 2>&1 1>&4 4>&- | stdbuf -o0 tr -d '\r' >&2; } 4>&1 | stdbuf -o0 tr -d '\r'
rc=$?
if [ -n "${RL_WIN_LF_FILES:-}" ]; then
  find "${SCRATCH:-.}" -maxdepth 4 -type f -newer "$mark" -exec sed -i 's/\r$//' {} +
  rm -f "$mark"
fi
exit $rc
