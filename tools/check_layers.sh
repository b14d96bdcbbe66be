#!/usr/bin/env bash
# Fails on an include that crosses a floor the wrong way. app/ is built in floors, each
# including only the floors below it:
#   home      home/: the program's start, the route table, the splash screen and the main
#             frame with its boards; the only files that know every screen; nothing else
#             includes them
#   features  the subsystem folders (pos/, printing/, ...): their screens, and in <folder>/core/
#             their classes without widgets. A core includes no screen header (of any folder),
#             nothing of the kit's widgets, no Qt Widgets header, and no Qt Gui header unless
#             it draws (its CMakeLists.txt links Qt6::Gui)
#   kit       shell/; its program state and client (shell/global/*, shell/api/,
#             shell/l10n/) include neither the kit's widgets (shell/utils/, shell/global/dialogs/,
#             shell/global/controls/) nor Qt Gui or Widgets
#   records   models/, which includes no other folder of app/
# platform/ and service/ include nothing of app/. No file of them reaches Qt Gui or Widgets
# through a module path (<QtWidgets/QWidget>), and none includes through "..".
#   tools/check_layers.sh [ROOT]     (ROOT: the repository, by default this script's)
# The Qt class headers come from the installed Qt (NV_QT_HEADERS names another folder).
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

qt_headers="${NV_QT_HEADERS:-}"
if [ -z "$qt_headers" ]; then
  for d in /usr/include/*/qt6 /usr/include/qt6 /usr/local/include/qt6; do
    if [ -d "$d/QtWidgets" ]; then qt_headers="$d"; break; fi
  done
fi
if [ -z "$qt_headers" ] || [ ! -d "$qt_headers/QtWidgets" ]; then
  echo "Layer check: Qt's headers were not found (install qt6-base-dev, or set NV_QT_HEADERS)" >&2
  exit 2
fi

# Qt modules by what a core may use of them.
widget_modules=(QtWidgets QtPrintSupport QtCharts QtSvgWidgets QtPdfWidgets QtOpenGLWidgets)
gui_modules=(QtGui QtSvg QtPdf QtOpenGL)

# Class header -> "widgets" or "gui".
declare -A qt_kind=()
for m in "${gui_modules[@]}"; do
  [ -d "$qt_headers/$m" ] || continue
  for f in "$qt_headers/$m"/Q*; do
    [[ "$f" != *.h ]] && qt_kind["${f##*/}"]=gui
  done
done
for m in "${widget_modules[@]}"; do
  [ -d "$qt_headers/$m" ] || continue
  for f in "$qt_headers/$m"/Q*; do
    [[ "$f" != *.h ]] && qt_kind["${f##*/}"]=widgets
  done
done
module_pattern="^($(IFS='|'; echo "${widget_modules[*]}|${gui_modules[*]}"))/"

# The folders of app/, as an include names them: "shell/..." or "app/shell/...".
declare -A app_dir=()
for d in app/*/; do
  [ -d "$d" ] && app_dir["$(basename "$d")"]=1
done

status=0
report() {  # file:line  message
  printf '%s: %s\n' "$1" "$2" >&2
  status=1
}

# The floor of a file of app/, by its path below app/, into $floor:
#   home | kit-core | kit-ui | records | core:<folder> | feature:<folder> | other
floor_of() {
  case "$1" in
    home/*) floor=home ;;
    shell/api/*|shell/l10n/*) floor=kit-core ;;
    shell/global/*/*) floor=kit-ui ;;
    shell/global/*) floor=kit-core ;;
    shell/*) floor=kit-ui ;;
    models/*) floor=records ;;
    assets/*) floor=other ;;
    */core/*) floor="core:${1%%/*}" ;;
    */*) floor="feature:${1%%/*}" ;;
    *) floor=other ;;
  esac
}

# A core draws when its own CMakeLists.txt links Qt Gui.
declare -A draws=()
core_draws() {  # folder
  if [ -z "${draws[$1]:-}" ]; then
    if grep -qE 'Qt6::Gui\b' "app/$1/core/CMakeLists.txt" 2>/dev/null; then draws[$1]=yes; else draws[$1]=no; fi
  fi
  [ "${draws[$1]}" = yes ]
}

# check_app_include <file below app/> <file:line> <included name>
check_app_include() {
  local file="$1" where="$2" name="$3"
  local from to="" qt="" floor
  floor_of "$file"
  from="$floor"
  local target="${name#app/}"
  if [[ "$target" == */* ]] && [ -n "${app_dir[${target%%/*}]:-}" ]; then
    floor_of "$target"
    to="$floor"
  elif [[ "$name" =~ $module_pattern ]]; then
    qt="module"
  elif [[ "$name" != */* ]]; then
    qt="${qt_kind[$name]:-}"
  fi

  if [ "$qt" = module ]; then
    report "$where" "includes Qt Gui or Widgets through a module path; name the class header"
    return
  fi
  case "$from" in
    records)
      if [ -n "$to" ] && [ "$to" != records ]; then
        report "$where" "the records include the application above them"
      elif [ -n "$qt" ]; then
        report "$where" "the records include Qt Gui or Widgets, which they do not link"
      fi ;;
    kit-core|kit-ui)
      case "$to" in
        home) report "$where" "shell's kit includes a home file" ;;
        core:*|feature:*) report "$where" "shell's kit includes a feature folder" ;;
        kit-ui)
          if [ "$from" = kit-core ]; then
            report "$where" "the program state and client include the kit's widgets"
          fi ;;
      esac
      if [ "$from" = kit-core ] && [ -n "$qt" ]; then
        report "$where" "the program state and client include Qt Gui or Widgets, which they do not link"
      fi ;;
    core:*)
      case "$to" in
        home) report "$where" "a core includes a home file" ;;
        feature:*|kit-ui) report "$where" "a core includes a screen or widget header" ;;
      esac
      if [ "$qt" = widgets ]; then
        report "$where" "a core includes Qt Widgets, which it does not link"
      elif [ "$qt" = gui ] && ! core_draws "${from#core:}"; then
        report "$where" "a core that does not draw includes Qt Gui"
      fi ;;
    feature:*)
      if [ "$to" = home ]; then
        report "$where" "a feature includes a home file"
      fi ;;
  esac
  return 0
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
sources=(--include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc')

if [ -d app ]; then
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    where="$file:${rest%%:*}"
    text="${rest#*:}"
    [[ "$text" =~ $include_re ]] || continue
    check_app_include "${file#app/}" "$where" "${BASH_REMATCH[1]}"
  done < <(grep -rnE "${sources[@]}" "$include_re" app || true)
fi

# check_outside <folder> <message> : a folder outside app/ that includes nothing of it
check_outside() {
  local dir="$1" message="$2"
  [ -d "$dir" ] || return 0
  [ ${#app_dir[@]} -gt 0 ] || return 0
  local alternatives
  alternatives="$(IFS='|'; echo "${!app_dir[*]}")"
  while IFS= read -r hit; do
    report "${hit%:*}" "$message"
  done < <(grep -rnoE "${sources[@]}" \
             "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](app/)?(${alternatives})/" "$dir" || true)
  while IFS= read -r hit; do
    report "${hit%:*}" "includes Qt Gui or Widgets through a module path, which this layer does not link"
  done < <(grep -rnoE "${sources[@]}" "^[[:space:]]*#[[:space:]]*include[[:space:]]*<Qt(Gui|Widgets)/" "$dir" || true)
}
check_outside platform "the platform layers include the application"
check_outside service "the local service includes the application"

for dir in app platform service; do
  [ -d "$dir" ] || continue
  while IFS= read -r hit; do
    report "${hit%:*}" "includes through \"..\"; name the file from the repository root"
  done < <(grep -rnoE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|[^"]*/\.\./)' "$dir" || true)
done

[ $status -eq 0 ] || echo "Layer check failed: an include crosses a floor the wrong way." >&2
exit $status
