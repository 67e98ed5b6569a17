#!/usr/bin/env bash
# Seeds for the screen and font source readers: the tree's own sources of the
# kind the target reads (by its name).   bash source_seeds.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
corpus="$2"
case "$(basename "$corpus")" in
  screen_source_fuzz) kind=screen ;;
  font_source_fuzz) kind=font ;;
  *) echo "source_seeds.sh: no sources for $(basename "$corpus")" >&2; exit 1 ;;
esac
for f in "$root"/appgen/assets/*."$kind" "$root"/loader/assets/*."$kind" "$root"/dos/assets/*."$kind" \
         "$root"/tools/assetc/tests/data/*."$kind"; do
  [ -e "$f" ] && cp "$f" "$corpus/$(basename "$(dirname "$f")")-$(basename "$f")"
done
