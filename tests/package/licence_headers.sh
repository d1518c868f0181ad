#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, build and script file of the project names its licence in its first lines, so a file
# copied out of the tree still says under which terms it may be used. Lists the files that do not.
set -euo pipefail
src=${1:?usage: licence_headers.sh SOURCE_DIR}
cd "$src"
missing=0
while IFS= read -r -d '' f; do
    if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "no licence line: $f"
        missing=$((missing + 1))
    fi
done < <(find . \( -path './build*' -o -path './.git' -o -path './tests/fuzz/corpus' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' -o -name '*.sh' \
       -o -name '*.py' -o -name '*.js' -o -name '*.css' -o -name '*.html' -o -path './.ci/run' \) -print0)
[ "$missing" -eq 0 ] || { echo "$missing files without the licence line" >&2; exit 1; }
echo "every source file names its licence"
