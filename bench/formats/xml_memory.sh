#!/usr/bin/env bash
# Peak memory of the canSAS XML reader on a generated file of MB megabytes
# (default 50), beside the floor of holding the file's bytes:
#   bench/formats/xml_memory.sh [MB] [BUILD]
# XML_MEMORY_PEER may name another xml_memory (built from an older tree, say)
# to run on the same file in the same run.
set -euo pipefail
mb=${1:-50}
build=${2:-build}
tool="$build/bench/formats/xml_memory"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$tool" write "$dir/big.xml" "$mb"
"$tool" slurp "$dir/big.xml"
"$tool" read "$dir/big.xml"
if [ -n "${XML_MEMORY_PEER:-}" ]; then
  echo "peer: $XML_MEMORY_PEER"
  "$XML_MEMORY_PEER" read "$dir/big.xml"
fi
