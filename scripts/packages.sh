# SPDX-License-Identifier: MIT
# Sourced by the scripts in this folder: makes sure Debian packages are installed.
#
# require_packages PACKAGE... installs what is missing when run as root (apt-get update first,
# once), and otherwise says exactly what to install and fails.
require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "installing: ${missing[*]}"
        if [ -z "${PELTRAX_APT_UPDATED:-}" ]; then
            apt-get update -qq >/dev/null
            PELTRAX_APT_UPDATED=1
        fi
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
        return
    fi
    echo "missing packages: ${missing[*]}"
    echo "install them with: sudo apt-get install ${missing[*]}"
    return 1
}
