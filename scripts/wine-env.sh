# Sourced: prepares and exports the Wine environment of a Windows build folder.
#   . scripts/wine-env.sh <build-folder>
# Makes the prefix once (<build-folder>/wineprefix), reuses it afterwards, and starts a private
# Xvfb display when none is set. Everything Wine writes stays inside the build folder.
# korvell_wine_end ends what this started (see there).
_wine_build=$(cd "${1:?build folder}" && pwd)
export WINEPREFIX="$_wine_build/wineprefix"
# This machine's kernel runs no 32-bit Linux binaries, so 32-bit Wine cannot start here: the
# tests run the 64-bit Windows build under the 64-bit loader.
export WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64
export KORVELL_WINE=/usr/lib/wine/wine64
export WINEDEBUG=-all
# The program's users run a Russian Windows: Wine takes the user's locale (the date picker's
# calendar, the buttons of the system's boxes, the ANSI code page 1251) from the Unix locale,
# which scripts/setup.sh generates.
export LANG=ru_RU.UTF-8
export LC_ALL=ru_RU.UTF-8
# No debugger on a crash: the process ends at once (and its test fails) instead of waiting.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export HOME="$_wine_build/home"
mkdir -p "$HOME"
# Wine also takes the machine's own fonts through fontconfig. Newer Liberation fonts (2.x, which
# LibreOffice brings in) carry mark-positioning tables on which Wine's text shaping crashes
# inside edit controls, so the tests see only the fonts they are made for: Liberation 1.x in
# place of Arial, Times New Roman and Courier New, and DejaVu.
cat > "$_wine_build/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$_wine_build/fontconfig-cache</cachedir>
</fontconfig>
FONTS
export FONTCONFIG_FILE="$_wine_build/fonts.conf"

if [ -z "${DISPLAY:-}" ]; then
  for _n in $(seq 91 140); do
    if [ ! -e "/tmp/.X11-unix/X$_n" ] && [ ! -e "/tmp/.X$_n-lock" ]; then
      Xvfb ":$_n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
      echo $! > "$_wine_build/xvfb.pid"
      KORVELL_OWN_XVFB="$_wine_build/xvfb.pid"
      export DISPLAY=":$_n"
      for _i in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$_n" ] && break; sleep 0.1; done
      break
    fi
  done
fi

if [ ! -f "$WINEPREFIX/.korvell-ready" ]; then
  rm -rf "$WINEPREFIX"
  "$KORVELL_WINE" wineboot -i >/dev/null 2>&1
  wineserver -w
  # Without a window manager Wine otherwise waits per window and draws no frames.
  "$KORVELL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  for _f in "Arial:Liberation Sans" "Times New Roman:Liberation Serif" "Courier New:Liberation Mono" \
            "Times:Liberation Serif"; do
    "$KORVELL_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${_f%%:*}" /t REG_SZ /d "${_f#*:}" /f \
      >/dev/null 2>&1
  done
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -f /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  cp -f /usr/share/fonts/truetype/liberation/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -w
  touch "$WINEPREFIX/.korvell-ready"
fi
unset _wine_build _n _i _f

# Ends the Wine server of the prefix and the private display, when this shell started one. With
# "always", the Wine server ends also when the display was there before (a script that ran the
# server for its whole run); without it a caller that runs under someone else's display (a test
# under scripts/test.sh) leaves that caller's server alone.
korvell_wine_end() {
  if [ "${1:-}" = always ] || [ -n "${KORVELL_OWN_XVFB:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${KORVELL_OWN_XVFB:-}" ]; then
    kill "$(cat "$KORVELL_OWN_XVFB")" 2>/dev/null || true
    rm -f "$KORVELL_OWN_XVFB"
    unset KORVELL_OWN_XVFB
  fi
}
