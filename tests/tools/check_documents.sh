#!/usr/bin/env bash
# Opens every document that the Windows tests wrote with a real word processor: LibreOffice
# Writer, headless, with a private profile in the build folder, converts each one to text and to
# PDF, and the PDF to PNG pages (documents/png/) to look at. Each document's ".expect" file lists
# texts that its text must show, in that order: a line starting with "=" must be a whole line of
# the text, any other line a part of one; runs of blanks count as one blank.
#   check_documents.sh <folder of .rtf and .expect files>
set -uo pipefail
dir=$(cd "${1:?folder}" && pwd)
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is missing: run scripts/setup.sh"; exit 1; }
ls "$dir"/*.rtf >/dev/null 2>&1 || { echo "no documents in $dir"; exit 1; }
out="$dir/converted"
rm -rf "$out" "$dir/png"
mkdir -p "$out" "$dir/png"
profile="file://$dir/lo-profile"
for kind in "txt:Text (encoded):UTF8" pdf; do
  timeout 300 soffice -env:UserInstallation="$profile" --headless --norestore \
    --convert-to "$kind" --outdir "$out" "$dir"/*.rtf >/dev/null 2>&1 \
    || { echo "LibreOffice failed or took too long ($kind)"; exit 1; }
done
status=0
for rtf in "$dir"/*.rtf; do
  name=$(basename "$rtf" .rtf)
  pdftoppm -r 70 -png "$out/$name.pdf" "$dir/png/$name" || { echo "$name: no PDF"; status=1; }
  /usr/bin/python3 - "$out/$name.txt" "$dir/$name.expect" "$name" <<'PY' || status=1
import sys
text_path, expect_path, name = sys.argv[1:4]
import re
def norm(s):  # blanks as a reader lays them out are not compared: runs of them count as one
    return re.sub(r'\s+', ' ', s).strip()
lines = [norm(l) for l in open(text_path, encoding='utf-8-sig').read().splitlines()]
expects = [e for e in open(expect_path, encoding='utf-8').read().split('\n') if e]
at = 0
for e in expects:
    whole = e.startswith('=')
    want = norm(e[1:] if whole else e)
    for i in range(at, len(lines)):
        if (lines[i] == want) if whole else (want in lines[i]):
            at = i + 1
            break
    else:
        print(f"{name}: after line {at} no {'line' if whole else 'text'} {want!r}")
        print("\n".join(f"  {i}: {l}" for i, l in enumerate(lines) if l))
        sys.exit(1)
print(f"{name}: {len(expects)} texts found in order")
PY
done
exit $status
