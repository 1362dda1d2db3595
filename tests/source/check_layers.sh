#!/usr/bin/env bash
# The folders are layers, lowest first: a file includes headers of its own
# folder and lower ones only, platform/ none of the program's. The files that
# may still reach up are listed once, in the README's layer exceptions.
# Usage: check_layers.sh <source root>
set -u
root=${1:?source root}
cd "$root" || exit 2
layers=(platform core engine kit screens network settings)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# "- `file`..." lines between the README's markers.
declare -A allowed=()
while IFS= read -r f; do
    allowed[$f]=1
done < <(sed -n '/^<!-- layer exceptions -->/,/^<!-- end of layer exceptions -->/p' README.md \
         | sed -n 's/^- `\([^`]*\)`.*/\1/p')

status=0
declare -A reaching=()
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
    inc=${BASH_REMATCH[1]}
    to=${inc%%/*}
    [ "$to" != "$inc" ] && [ -n "${rank[$to]+x}" ] || continue
    from=${file%%/*}
    [ "${rank[$to]}" -gt "${rank[$from]}" ] || continue
    reaching[$file]=1
    if [ -z "${allowed[$file]+x}" ]; then
        echo "$file:$line: #include \"$inc\" reaches up from $from/ to $to/"
        status=1
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${layers[@]}")

for f in "${!allowed[@]}"; do
    if [ ! -e "$f" ]; then
        echo "note: $f is in the README's layer exceptions but does not exist"
    elif [ -z "${reaching[$f]+x}" ]; then
        echo "note: $f no longer includes upward; it may leave the README's layer exceptions"
    fi
done
if [ "$status" -ne 0 ]; then
    echo "includes against the layer order (platform, core, engine, kit, screens, network, settings);"
    echo "hand what is needed downward, or list the file in the README's layer exceptions"
    exit 1
fi
echo "every include follows the layer order (${#allowed[@]} listed exceptions)"
