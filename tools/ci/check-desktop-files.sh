#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, as
# written and, given a build directory, as installed.
#   tools/ci/check-desktop-files.sh [build-dir]
set -euo pipefail
build=${1:+$(cd "$1" && pwd)}
cd "$(dirname "$0")/../.."
app_id=de.brezelwerk.Zechbold
desktop-file-validate assets/desktop/$app_id.desktop
if [ -n "$build" ]; then
    desktop-file-validate "$build/assets/$app_id.desktop"
fi
# Its one pedantic remark, the capital letter in the established id, stays.
appstreamcli validate --pedantic --no-net assets/desktop/$app_id.metainfo.xml
echo "desktop entry and metainfo: valid"
