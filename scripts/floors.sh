#!/usr/bin/env bash
# Prints every include under src/ that runs from a lower floor to a higher
# one, and every operating-system header included outside src/platform;
# then, from the object files of a build (build/, or the directory that
# QUORVEL_BUILD names), every function or variable of the program that a
# floor's objects use and only a higher floor's objects define: a call back
# up that no include shows. Fails when there is any. Without a build the
# calls are not checked, and it says so. The floors, low to high:
floors=(platform core datafile game engine house league terminal session notes checkers players settings tools main)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank
for i in "${!floors[@]}"; do rank[${floors[$i]}]=$i; done

status=0
while IFS= read -r file; do
    folder=${file#src/}; folder=${folder%%/*}
    own=${rank[$folder]:-}
    if [ -z "$own" ]; then
        echo "$file: folder '$folder' is on no floor"; status=1; continue
    fi
    while IFS= read -r included; do
        target=${included%%/*}
        [ "$target" = "$included" ] && continue # a header beside the file
        up=${rank[$target]:-}
        if [ -z "$up" ]; then
            echo "$file includes $included: folder '$target' is on no floor"; status=1
        elif [ "$up" -gt "$own" ]; then
            echo "$file ($folder) includes $included ($target), a higher floor"; status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    if [ "$folder" != platform ] &&
        grep -nE '^#include <(unistd|fcntl|termios|poll|signal|pthread|dirent|dlfcn|pty|utmp|netdb|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+)\.h>' "$file" |
            sed "s|^|$file:|" | grep .; then
        echo "  (operating-system headers belong in src/platform)"; status=1
    fi
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

[ "$status" = 0 ] && echo "floors: every include points to its own floor or a lower one"

objects=${QUORVEL_BUILD:-build}/CMakeFiles/quorvel_core.dir/src
if [ ! -d "$objects" ]; then
    echo "floors: no object files in $objects, so the calls were not checked"
    exit "$status"
fi
# The program's own symbols (in namespace quorvel) by the floor whose
# objects define them; weak definitions (inline functions, templates) are
# everybody's.
declare -A defined_on
for i in "${!floors[@]}"; do
    [ -d "$objects/${floors[$i]}" ] || continue
    while read -r symbol; do
        defined_on[$symbol]=$i
    done < <(find "$objects/${floors[$i]}" -name '*.o' -exec nm -g --defined-only {} + |
                 awk 'NF == 3 && $2 ~ /^[TDBR]$/ && $3 ~ /7quorvel/ {print $3}')
done
calls=0
for i in "${!floors[@]}"; do
    [ -d "$objects/${floors[$i]}" ] || continue
    while IFS= read -r object; do
        while read -r symbol; do
            up=${defined_on[$symbol]:-}
            if [ -n "$up" ] && [ "$up" -gt "$i" ]; then
                echo "${object#"$objects"/} (${floors[$i]}) uses $(c++filt "$symbol"), defined on ${floors[$up]}, a higher floor"
                calls=1
            fi
        done < <(nm -u "$object" | awk '$2 ~ /7quorvel/ {print $2}')
    done < <(find "$objects/${floors[$i]}" -name '*.o' | sort)
done
[ "$calls" = 0 ] && echo "floors: no floor's objects use what only a higher floor defines"
[ "$calls" = 0 ] || status=1
exit "$status"
