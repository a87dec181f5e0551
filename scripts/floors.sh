#!/usr/bin/env bash
# Prints every include under src/ that runs from a lower floor to a higher
# one, and every operating-system header included outside src/platform;
# fails when there is any. The floors, low to high:
floors=(platform core datafile game league terminal notes checkers players settings tools main)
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
exit "$status"
