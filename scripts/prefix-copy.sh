# Sourced: clone_prefix FROM TO makes a private copy of a Wine prefix. It
# hard-links the prefix's program files (DLLs, executables, fonts, code
# pages: Wine only reads them) and copies everything else (registry, INI
# files), so a run on the copy changes nothing in the original.
clone_prefix() { # from to
  local from=$1 to=$2 f
  cp -a --link "$from" "$to" || return 1
  rm -f "$to/wineserver"
  # break the links of everything that is not a program file
  while IFS= read -r -d '' f; do
    cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f" || return 1
  done < <(find "$to" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
             -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.tlb' -o -iname '*.ds' \
             -o -iname '*.ax' -o -iname '*.nls' -o -iname '*.ttf' -o -iname '*.ttc' -o -iname '*.fon' \
             -o -iname '*.msstyles' \) -print0)
}
