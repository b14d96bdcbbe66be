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

# put <file> <text>: a file of the tree
put() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s\n' "$2" >"$tree/$1"
}

# Qt's class headers, as the check reads them.
for h in QtCore/QString QtCore/QTimer QtGui/QImage QtGui/QColor QtGui/QtGui QtWidgets/QWidget \
         QtWidgets/QPushButton QtWidgets/QtWidgets QtPrintSupport/QPrinter QtSvg/QSvgRenderer; do
  put "qt/$h" "// $h"
done
export NV_QT_HEADERS="$tree/qt"

# A clean tree: every include goes down a floor or sideways within one.
put app/models/record.h '#pragma once
#include "models/record_table.h"
#include "platform/json/json_writer.h"
#include <QString>
// #include "shell/global/app_data.h"  (a comment is no include)'
put app/shell/global/app_data.h '#pragma once
#include "models/record.h"
#include "shell/l10n/app_localizations.h"
#include <QTimer>'
put app/shell/api/call_api.cpp '#include "shell/api/call_api.h"
#include "shell/global/app_data.h"
#include "platform/timing/time_scale.h"'
put app/shell/global/dialogs/alert_dialog.cpp '#include "shell/global/dialogs/alert_dialog.h"
#include "shell/global/app_data.h"
#include "shell/utils/navigator.h"
#include <QPushButton>'
put app/shell/utils/navigator.h '#pragma once
#include "platform/timing/time_scale.h"
#include <QWidget>'
put app/sync/core/offline_sync.h '#pragma once
#include "shell/api/call_api.h"
#include "models/record.h"'
put app/pos/core/basket.cpp '#include "pos/core/basket.h"
#include "sync/core/offline_sync.h"
#include "printing/core/payment_link.h"
#include "shell/global/app_data.h"
#include <QString>'
put app/pos/core/CMakeLists.txt 'nv_component(nv_pos_core SOURCES basket.cpp LIBS nv_shell_global Qt6::Core)'
put app/printing/core/test_page.cpp '#include "printing/core/test_page.h"
#include <QImage>'
put app/printing/core/CMakeLists.txt 'nv_component(nv_printing_core SOURCES test_page.cpp LIBS Qt6::Core)
target_link_libraries(nv_printing_core PRIVATE Qt6::Gui)'
put app/pos/pos_screen.cpp '#include "pos/pos_screen.h"
#include "pos/core/basket.h"
#include "printing/printer_list.h"
#include "sync/offline_sales_screen.h"
#include "shell/global/dialogs/alert_dialog.h"
#include <QWidget>'
put app/home/main_screen.cpp '#include "home/main_screen.h"
#include "home/bottom_bar.h"
#include "pos/pos_screen.h"
#include "sync/core/offline_sync.h"
#include "home/my_app.h"'
put app/home/my_app.cpp '#include "home/my_app.h"
#include "home/main_screen.h"
#include "user_screens/login_screen.h"'
put app/home/main.cpp '#include "home/my_app.h"'
put platform/json/json_writer.cpp '#include "platform/json/json_writer.h"
#include <nlohmann/json.hpp>'
put service/lib/service.cpp '#include "service/lib/service.h"
#include "platform/json/json_writer.h"'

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
    fail "$1 with '$line': the report does not name the file or the floor: $out"
  fi
  mv "$file.orig" "$file"
}

# The records.
expect_refused app/models/record.h '#include "shell/global/app_data.h"' "the records include"
expect_refused app/models/record.h '#include "app/shell/global/app_data.h"' "the records include"
expect_refused app/models/record.h '  #  include <shell/utils/navigator.h>' "the records include"
expect_refused app/models/record.h '#include "pos/core/basket.h"' "the records include"
expect_refused app/models/record.h '#include <QtWidgets/QWidget>' "Qt Gui or Widgets"
expect_refused app/models/record.h '#include <QColor>' "Qt Gui or Widgets"
expect_refused app/models/record.h '#include "../shell/global/app_data.h"' "name the file from the repository root"

# Shell's kit: no feature, no home file; its program state and client without widgets.
expect_refused app/shell/utils/navigator.h '#include "pos/pos_screen.h"' "shell's kit includes a feature folder"
expect_refused app/shell/global/dialogs/alert_dialog.cpp '#include "sync/core/offline_sync.h"' "shell's kit includes a feature folder"
expect_refused app/shell/global/app_data.h '#include "home/main_screen.h"' "shell's kit includes a home file"
expect_refused app/shell/utils/navigator.h '#include "home/my_app.h"' "shell's kit includes a home file"
expect_refused app/shell/global/app_data.h '#include "shell/utils/navigator.h"' "the program state and client include the kit's widgets"
expect_refused app/shell/api/call_api.cpp '#include "shell/global/dialogs/alert_dialog.h"' "the program state and client include the kit's widgets"
expect_refused app/shell/global/app_data.h '#include <QWidget>' "the program state and client include Qt Gui or Widgets"
expect_refused app/shell/api/call_api.cpp '#include <QImage>' "the program state and client include Qt Gui or Widgets"

# A core: no screen or widget header, no Qt Widgets, Qt Gui only where it draws.
expect_refused app/pos/core/basket.cpp '#include "pos/pos_screen.h"' "a core includes a screen or widget header"
expect_refused app/pos/core/basket.cpp '#include "sync/offline_sales_screen.h"' "a core includes a screen or widget header"
expect_refused app/sync/core/offline_sync.h '#include "shell/global/dialogs/alert_dialog.h"' "a core includes a screen or widget header"
expect_refused app/pos/core/basket.cpp '#include "home/main_screen.h"' "a core includes a home file"
expect_refused app/pos/core/basket.cpp '#include <QWidget>' "a core includes Qt Widgets"
expect_refused app/printing/core/test_page.cpp '#include <QPrinter>' "a core includes Qt Widgets"
expect_refused app/pos/core/basket.cpp '#include <QImage>' "a core that does not draw includes Qt Gui"
expect_refused app/sync/core/offline_sync.h '#include <QSvgRenderer>' "a core that does not draw includes Qt Gui"
expect_refused app/printing/core/test_page.cpp '#include <QtGui/QImage>' "through a module path"

# A feature: no home file.
expect_refused app/pos/pos_screen.cpp '#include "home/main_screen.h"' "a feature includes a home file"
expect_refused app/pos/core/basket.cpp '#include "home/my_app.h"' "a core includes a home file"

# Outside app/.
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
