#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Windows program's file properties, as Windows reads them from its version resource (the
# tests' file_properties.exe, under Wine): product, version, description and name, and the
# UTF-8 active code page of its manifest.
#   file_properties.sh RUNNER file_properties.exe PROGRAM.exe VERSION DESCRIPTION
set -euo pipefail
runner=$1 tool=$2 program=$3 version=$4 description=$5
name=$(basename "$program" .exe)
IFS=. read -r major minor patch <<<"$version"
windows_path() { printf 'Z:%s' "$(realpath "$1")" | tr / '\\'; }
properties=$("$runner" "$tool" "$(windows_path "$program")" | tr -d '\r')
expected="FixedFileVersion: $major.$minor.$patch.0
FixedProductVersion: $major.$minor.$patch.0
ProductName: peltrax
ProductVersion: $version
FileDescription: $description
FileVersion: $version
OriginalFilename: $name.exe
InternalName: $name
CompanyName: the peltrax developers
LegalCopyright: Copyright (c) 2026 the peltrax developers, MIT licence
activeCodePage: UTF-8"
if [ "$properties" != "$expected" ]; then
    echo "$name.exe shows:"; echo "$properties"
    echo "expected:"; echo "$expected"
    exit 1
fi
echo "$name.exe: peltrax $version, \"$description\", activeCodePage UTF-8"
