#!/usr/bin/env bash
# Fails when a file under src/ includes a folder of a higher layer, or when a widget (toolkit/,
# panels/, screens/) includes the wire protocol or the network: widgets reach the server only
# through the request functions of api/. The order is the one docs/architecture.md gives.
set -euo pipefail
cd "$(dirname "$0")/../src"

layers="core store platform services model wire net api toolkit panels screens app"

find . -type f \( -name '*.h' -o -name '*.cpp' \) | sort | sed 's|^\./||' |
    xargs awk -v layers="$layers" '
    BEGIN {
        n = split(layers, order, " ")
        for (i = 1; i <= n; ++i) rank[order[i]] = i
        widget["toolkit"] = widget["panels"] = widget["screens"] = 1
        problems = 0
    }
    FNR == 1 {
        ++files
        split(FILENAME, parts, "/")
        own = parts[1]
        if (!(own in rank)) {
            print "src/" FILENAME ": folder src/" own " is in no layer"
            ++problems
        }
    }
    /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
        if (!(own in rank)) next
        target = $0
        sub(/^[^"]*"/, "", target)
        sub(/\/.*/, "", target)
        if (!(target in rank)) next
        where = "src/" FILENAME ":" FNR
        if (rank[target] > rank[own]) {
            print where ": " own "/ includes " target "/, a higher layer"
            ++problems
        } else if ((own in widget) && (target == "net" || target == "wire")) {
            print where ": " own "/ is widgets and includes " target "/"
            ++problems
        }
    }
    END {
        print "layers: " files " files, " problems " problems"
        exit problems > 0
    }'
