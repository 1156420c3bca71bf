#!/usr/bin/env bash
# Makes the project's Wine prefix: code page 936, CJK fonts standing in for 宋体,
# no Mono/Gecko download, silent audio driver. Does nothing when the prefix is complete.
set -euo pipefail
export MRLK_WINEPREFIX=${1:?prefix folder}
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
export LC_ALL=zh_CN.UTF-8
STAMP=$WINEPREFIX/.mrlk-prefix-v1
[ -f "$STAMP" ] && exit 0

echo "[setup] making the Wine prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX"
# wineboot needs no display; keep it off any X server.
env -u DISPLAY timeout 300 $WINE wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

# Debian's Wine does not load fonts-wine by itself.
FONTS=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$FONTS"
cp -f /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$FONTS"/ 2>/dev/null || true

REG=$(mktemp --suffix=.reg)
/usr/bin/python3 - "$REG" <<'PY'
import struct, sys
def logfont(face, height=-12, charset=134):
    name = face.encode('utf-16-le').ljust(64, b'\0')
    b = struct.pack('<5l8B', height, 0, 0, 0, 400, 0, 0, 0, charset, 0, 0, 0, 0) + name
    return ','.join('%02x' % c for c in b)
sharp, plain = 'WenQuanYi Zen Hei Sharp', 'WenQuanYi Zen Hei'
lines = ['Windows Registry Editor Version 5.00', '',
         r'[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]']
for f in ('宋体', 'SimSun', '新宋体', 'NSimSun', '楷体_GB2312', '楷体', 'KaiTi', 'KaiTi_GB2312', 'MS Shell Dlg', 'MS Shell Dlg 2'):
    lines.append('"%s"="%s"' % (f, sharp))
for f in ('黑体', 'SimHei', '微软雅黑', 'Microsoft YaHei'):
    lines.append('"%s"="%s"' % (f, plain))
lines += ['', r'[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]']
for k in ('MenuFont', 'MessageFont', 'StatusFont', 'SmCaptionFont', 'CaptionFont', 'IconFont'):
    lines.append('"%s"=hex:%s' % (k, logfont('宋体')))
lines += ['', r'[HKEY_CURRENT_USER\Software\Wine\Drivers]', '"Audio"=""',
          '', r'[HKEY_CURRENT_USER\Software\Wine\MSHTML]', '"GeckoUrl"="http://127.0.0.1:1/"',
          '', r'[HKEY_CURRENT_USER\Software\Wine\Dotnet]', '"MonoUrl"="http://127.0.0.1:1/"',
          '', r'[HKEY_CURRENT_USER\Software\Wine\WineDbg]', '"ShowCrashDialog"=dword:00000000', '']
open(sys.argv[1], 'wb').write(('\ufeff' + '\r\n'.join(lines)).encode('utf-16-le'))
PY
env -u DISPLAY $WINE regedit /S "Z:${REG//\//\\}" >/dev/null 2>&1
env -u DISPLAY $WINE regsvr32 /s mshtml.dll >/dev/null 2>&1 || true
wineserver -w || true
rm -f "$REG"
touch "$STAMP"
