#!/usr/bin/env bash
# The folders of src/ are layers: a file includes only headers of its own
# folder or of the folders below it, and no two files include each other.
# Lists every include that breaks a rule and fails when there is one.
set -uo pipefail
cd "${1:?usage: layers_test.sh SOURCE_DIR}/src" || exit 1

layers=(system base raster effects shell config platform vorelscreen music show app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  own=${file%%/*}
  if [ -z "${rank[$own]+x}" ]; then
    echo "layers: $file is in no layer (add its folder to the list)"
    status=1
    continue
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    [ -n "${rank[$folder]+x}" ] || continue  # a header of another tree (mpegdll.h)
    echo "$file $included" >>"$edges"
    if [ "${rank[$folder]}" -gt "${rank[$own]}" ]; then
      echo "layers: $file includes $included, a layer above its own"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)

# Two headers that include each other.
while read -r a b; do
  if grep -qx "$b $a" "$edges"; then
    echo "layers: $a and $b include each other"
    status=1
  fi
done <"$edges"
[ $status -eq 0 ] && echo "layers: $(wc -l <"$edges") includes, none upward"
exit $status
