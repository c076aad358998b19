#!/usr/bin/env bash
# Fails when a library includes a header of a library above it, or cantrel includes the player.
set -u
cd "$(dirname "$0")/.." || exit 2
# Lowest first.
order=(platform database engine state interpreter scenes)
status=0
for ((i = 0; i < ${#order[@]}; i++)); do
    low=${order[i]}
    for ((j = i + 1; j < ${#order[@]}; j++)); do
        high=${order[j]}
        hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$high/" "$low" --include='*.h' --include='*.cpp')
        if [ -n "$hits" ]; then
            printf '%s includes %s, which stands above it:\n%s\n' "$low" "$high" "$hits" >&2
            status=1
        fi
    done
done
players=$(IFS='|'; echo "${order[*]}")
hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($players)/" cantrel --include='*.h' --include='*.cpp')
if [ -n "$hits" ]; then
    printf 'cantrel includes the player:\n%s\n' "$hits" >&2
    status=1
fi
exit $status
