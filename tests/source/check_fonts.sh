#!/usr/bin/env bash
# Every font of the program comes from KitFont (kit/kitfont.*): the device's
# family mapped to an installed face, sizes in pixels. A font made any other
# way falls back to another face and grows with the display's density, which
# the screenshots at 72 dpi do not show. Usage: check_fonts.sh <source root>
set -u
root=${1:?source root}
cd "$root" || exit 2
folders=(platform core engine kit screens network settings)
# A font built by hand, resized or re-familied, or set through a style sheet.
pattern='QFont[[:space:]]*[({]|QFont[[:space:]]+(m_)?[a-z][A-Za-z0-9_]*[[:space:]]*[({]|setPointSize|setPixelSize|setFamily|setFamilies|font(-size|-family|-weight)?:'
found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" | grep -v '^kit/kitfont\.cpp:')
if [ -n "$found" ]; then
    echo "fonts made outside KitFont (use KitFont from kit/kitfont.h):"
    echo "$found"
    exit 1
fi
echo "every font comes from KitFont"
