#!/usr/bin/env bash
# The subsystem folders stand in layers: a file may include its own folder and the folders below it,
# never one above. Prints every include that breaks the order and fails when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers=(core kernels files textformats binding datasets rawdata instrument mapping runfile gateways)
bad=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  dir=${layers[$i]}
  [ -d "$root/$dir" ] || continue
  allowed=" ${layers[*]:0:$((i + 1))} "
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    if [[ " ${layers[*]} " == *" $target "* && "$allowed" != *" $target "* ]]; then
      echo "${file#"$root"/}: includes $target/, which stands above $dir/"
      bad=1
    fi
  done < <(grep -HE '^#include "[a-z_]+/' "$root/$dir"/*.cpp "$root/$dir"/*.hpp 2>/dev/null || true)
done
if [ "$bad" -eq 0 ]; then echo "layers: every include stands on its own folder or one below"; fi
exit "$bad"
