#!/bin/bash
# The modules in octave-cli under a limit on its address space (ulimit -v,
# in a subshell): the limit is what out_of_memory.m uses once its inputs are
# made, measured by a first run, plus half an output. Each module then
# raises <module>:outOfMemory instead of Octave's own allocation error.
#
#   out_of_memory.sh <octave-cli> <module dir> <directory of out_of_memory.m>
set -u
octave=$1
module_dir=$2
script_dir=$3
run=("$octave" --no-gui --norc --no-window-system --path "$module_dir" "$script_dir/out_of_memory.m")

vm=$("${run[@]}" 2>&1 | sed -n 's/^VM \([0-9][0-9]*\)$/\1/p')
if [[ -z "$vm" ]]; then
    echo "FAIL: no address space from the first run"
    "${run[@]}"
    exit 1
fi
limit=$((vm + 16 * 1024))   # kB: half an output of 32 MiB
echo "address space in use: $vm kB; limit: $limit kB"
(ulimit -v "$limit" && exec "${run[@]}" limited) 2>&1
