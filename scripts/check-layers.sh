#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, from the
# top down; a file may include its own layer and those below it. The two programs share only
# wire/ and schema/: nothing under server/ includes client/ or platform/, and nothing under
# client/ or platform/ includes server/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
layers="client/session client/admin client/reports client/hr client/production client/documents client/masterdata
client/data platform/widgets platform/office platform/dataset platform/remote server/app server/service
server/storage wire schema"
git ls-files '*.cpp' '*.h' | xargs grep -H '^#include "' | awk -v layers="$layers" '
  BEGIN { n = split(layers, L, /[ \n]+/) }
  function layer(p,   i) { for (i = 1; i <= n; i++) if (index(p, L[i] "/") == 1) return i; return 0 }
  function side(p) { if (p ~ /^server\//) return "server"; if (p ~ /^(client|platform)\//) return "client"; return "shared" }
  {
    file = $0; sub(/:.*/, "", file)
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    own = layer(file); target = layer(inc)
    if (!own || !target) next
    fs = side(file); ts = side(inc)
    if (target < own || (fs != "shared" && ts != "shared" && fs != ts)) {
      print "layering: " file " includes " inc; bad = 1
    }
  }
  END { if (bad) exit 1; print "layers: no include points up" }'
