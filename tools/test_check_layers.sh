#!/usr/bin/env bash
# The layer check on a small tree of its own: clean, it passes; with each wrong include
# planted in turn, it fails and names the file and line.
#   tools/test_check_layers.sh [path of check_layers.sh]
set -euo pipefail

check="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_layers.sh}"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A clean tree: every include goes down or sideways within a layer.
mkdir -p "$tree"/app/models "$tree"/app/shell/global "$tree"/platform/json "$tree"/service/lib
cat >"$tree/app/models/record.h" <<'SRC'
#pragma once
#include "models/record_table.h"
#include "platform/json/json_writer.h"
#include <QString>
// #include "shell/global/app_data.h"  (a comment is no include)
SRC
cat >"$tree/app/shell/global/app_data.h" <<'SRC'
#pragma once
#include "models/record.h"
#include <QWidget>
SRC
cat >"$tree/platform/json/json_writer.cpp" <<'SRC'
#include "platform/json/json_writer.h"
#include <nlohmann/json.hpp>
SRC
cat >"$tree/service/lib/service.cpp" <<'SRC'
#include "service/lib/service.h"
#include "platform/json/json_writer.h"
SRC

if ! out="$("$check" "$tree" 2>&1)"; then
  fail "the clean tree is refused: $out"
fi

# expect_refused <file> <include line> <text the report must hold>
expect_refused() {
  local file="$tree/$1" line="$2" expected="$3"
  cp "$file" "$file.orig"
  printf '%s\n' "$line" >>"$file"
  local out rc=0
  out="$("$check" "$tree" 2>&1)" || rc=$?
  if [ "$rc" -eq 0 ]; then
    fail "$1 with '$line' passes"
  elif ! grep -qF "$1:" <<<"$out" || ! grep -qF "$expected" <<<"$out"; then
    fail "$1 with '$line': the report does not name the file or the layer: $out"
  fi
  mv "$file.orig" "$file"
}

expect_refused app/models/record.h '#include "shell/global/app_data.h"' "the records include"
expect_refused app/models/record.h '#include "app/shell/global/app_data.h"' "the records include"
expect_refused app/models/record.h '  #  include <shell/utils/navigator.h>' "the records include"
expect_refused app/models/record.h '#include <QtWidgets/QWidget>' "Qt Gui or Widgets"
expect_refused app/models/record.h '#include "../shell/global/app_data.h"' "name the file from the repository root"
expect_refused platform/json/json_writer.cpp '#include "models/record.h"' "the platform layers include"
expect_refused platform/json/json_writer.cpp '#include "shell/global/app_data.h"' "the platform layers include"
expect_refused platform/json/json_writer.cpp '#include <QtGui/QColor>' "Qt Gui or Widgets"
expect_refused service/lib/service.cpp '#include "shell/global/app_data.h"' "the local service includes"
expect_refused service/lib/service.cpp '#include "app/models/record.h"' "the local service includes"

# Taken out again, the tree is clean once more.
if ! out="$("$check" "$tree" 2>&1)"; then
  fail "the restored tree is refused: $out"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks of the layer check failed" >&2
  exit 1
fi
echo "layer check: every planted include refused, the clean tree passed"
