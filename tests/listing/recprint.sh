#!/bin/sh
# Stand-in print command: records each call and the file it was given.
for a; do last=$a; done
echo "call: $*" >> print.log
cat "$last" >> print.log
echo "printer: $last"
