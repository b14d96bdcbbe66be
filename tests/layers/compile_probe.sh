#!/bin/sh
# Compiles a probe's source with the command the build would run for it, but without ninja,
# which keeps one build log per folder: so the probes' tests can run side by side.
#   compile_probe.sh <ninja> <build folder> <object file of the probe>
set -eu
ninja="$1"
build="$2"
object="${3#"$build"/}"
cd "$build"
command="$("$ninja" -t commands -s "$object")"
exec sh -c "$command"
