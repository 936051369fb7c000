#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, as
# written and, given a build directory, as installed from it.
#   tools/ci/check-desktop-files.sh [build-dir]
set -euo pipefail
build=${1:+$(cd "$1" && pwd)}
cd "$(dirname "$0")/../.."
app_id=de.brezelwerk.Zechbold
desktop-file-validate assets/desktop/$app_id.desktop
if [ -n "$build" ]; then
    # Installed under another prefix than the build was configured with, as
    # cpack installs under /usr whatever the build's: the entry follows.
    installed=$(mktemp -d)
    trap 'rm -rf "$installed"' EXIT
    prefix=/opt/zechbold-check
    DESTDIR=$installed cmake --install "$build" --prefix $prefix >/dev/null
    entry=$installed$prefix/share/applications/$app_id.desktop
    desktop-file-validate "$entry"
    grep -qx "Exec=$prefix/games/zechbold" "$entry" \
        || { echo "the installed desktop entry does not start $prefix/games/zechbold" >&2; exit 1; }
    [ -x "$installed$prefix/games/zechbold" ] || { echo "no game in $prefix/games" >&2; exit 1; }
fi
# Its one pedantic remark, the capital letter in the established id, stays.
appstreamcli validate --pedantic --no-net assets/desktop/$app_id.metainfo.xml
echo "desktop entry and metainfo: valid"
