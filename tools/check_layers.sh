#!/usr/bin/env bash
# Fails on an include that crosses a layer the wrong way:
#   app/models (the records)  includes no other folder of app/
#   platform/ and service/    include nothing of app/
# and none of them reaches Qt Gui or Widgets through a module path (<QtWidgets/QWidget>),
# which would slip past their Core-only include folders.
#   tools/check_layers.sh [ROOT]     (ROOT: the repository, by default this script's)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# The folders of app/, as an include names them: "shell/..." or "app/shell/...".
app_dirs=()
for d in app/*/; do
  [ -d "$d" ] && app_dirs+=("$(basename "$d")")
done

status=0
report() {  # file:line:text  message
  printf '%s: %s\n' "$1" "$2" >&2
  status=1
}

# check <folder> <message> <folder names it may not include ...>
check() {
  local dir="$1" message="$2"
  shift 2
  [ -d "$dir" ] || return 0
  local alternatives
  alternatives="$(IFS='|'; echo "$*")"
  local pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](app/)?(${alternatives})/"
  while IFS= read -r hit; do
    report "$hit" "$message"
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
             "$pattern" "$dir" || true)
  while IFS= read -r hit; do
    report "$hit" "includes Qt Gui or Widgets, which this layer does not link"
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Qt(Gui|Widgets)/' "$dir" || true)
  while IFS= read -r hit; do
    report "$hit" "includes through \"..\"; name the file from the repository root"
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|[^"]*/\.\./)' "$dir" || true)
}

others=()
for d in "${app_dirs[@]}"; do
  [ "$d" = models ] || others+=("$d")
done
[ ${#others[@]} -gt 0 ] && check app/models "the records include the application above them" "${others[@]}"
if [ ${#app_dirs[@]} -gt 0 ]; then
  check platform "the platform layers include the application" "${app_dirs[@]}"
  check service "the local service includes the application" "${app_dirs[@]}"
fi

[ $status -eq 0 ] || echo "Layer check failed: an include crosses a layer the wrong way." >&2
exit $status
