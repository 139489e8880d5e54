#!/usr/bin/env bash
# Starts the program of build/test-san (or ZV_PROGRAM) with a home whose Documents hold two
# linked pages and a picture, which the file browser of the first start shows. For
# tools/user_script with tests/user/html_page.txt (see there).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
export HOME=/tmp/zv-html-home
rm -rf "$HOME"
mkdir -p "$HOME/Documents"
cat >"$HOME/Documents/Welcome.html" <<'PAGE'
<html><head><title>Welcome</title></head><body>
<h1>Welcome to the stage</h1>
<p>This page is <b>local</b>: its <i>style</i> and pictures come from its own folder.</p>
<ul><li>First step</li><li>Second step</li></ul>
<p><a href="Second.html">Go to the second page</a></p>
<p><img src="red.png" width="60" height="30"></p>
</body></html>
PAGE
cat >"$HOME/Documents/Second.html" <<'PAGE'
<html><body style="background:#eef"><h2>The second page</h2><p>Reached by a link.</p></body></html>
PAGE
convert -size 60x30 xc:'#cc2222' "$HOME/Documents/red.png" 2>/dev/null || true
exec "${ZV_PROGRAM:-$root/build/test-san/zelvatrope}" "$@"
