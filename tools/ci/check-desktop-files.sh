#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators.
set -euo pipefail
cd "$(dirname "$0")/../.."
desktop-file-validate assets/desktop/de.brezelwerk.Zechbold.desktop
appstreamcli validate --no-net assets/desktop/de.brezelwerk.Zechbold.metainfo.xml
echo "desktop entry and metainfo: valid"
