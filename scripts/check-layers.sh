#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that includes run one way between the source folders:
#   Platform/            nothing of ours
#   RKKit/               Platform/, RKKit/
#   Library/             Platform/, Library/ (the index of the user's music)
#   Application/Browser/ RKKit/, Platform/, Application/Browser/, and of the nodes only Node.h;
#                        the application's browser (CVBrowserView.cpp) also the root it shows
#   Application/         anything (Library/ too) but the browser, which only Node.cpp and the window (MainWindow
#                        and its MainController) may include
#   Service/             Service/ only (its own program), and Platform/TerminationSignals.h
# and that the includes between the application's parts have no loop: a file and its header are
# one part, the browser folder is one part, the banner and its accessible interface are one,
# and the one sanctioned way back, Node.cpp's calls to its browser, is left out (tsort finds
# the loops).
# Prints every include that breaks a rule or closes a loop and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() { # folder-glob, allowed-regex, description
  local files=$1 allowed=$2 rule=$3
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    echo "layers: $line  ($rule)"
    status=1
  done < <(grep -HnE '^#include "(Application|RKKit|Platform|Service|Library)/' $files 2>/dev/null | grep -vE "#include \"($allowed)" || true)
}

check "Platform/*.h Platform/*.cpp" 'Platform/' 'Platform includes nothing of ours'
check "RKKit/*.h RKKit/*.cpp RKKit/RKExtensions/*.h RKKit/RKExtensions/*.cpp" 'Platform/|RKKit/' 'the kit builds on Platform only'
check "Library/*.h Library/*.cpp" 'Platform/|Library/' 'the music index builds on Platform only'
check "$(ls Application/Browser/*.h Application/Browser/*.cpp | grep -v '^Application/Browser/CVBrowserView\.cpp$')" 'Platform/|RKKit/|Application/Browser/|Application/Node\.h' 'the browser knows the node base only'
check "Application/Browser/CVBrowserView.cpp" 'Platform/|RKKit/|Application/Browser/|Application/Node\.h|Application/MainNode\.h' 'the application browser knows the node base and its root'
nodes=$(ls Application/*.h Application/*.cpp | grep -vE '^Application/(Node\.cpp|MainWindow\.(h|cpp)|MainController\.(h|cpp))$')
check "$nodes" 'Platform/|RKKit/|Library/|Application/[A-Za-z]+\.h' 'only Node.cpp and the window include the browser'
check "Service/*.h Service/*.cpp" 'Service/|Platform/TerminationSignals\.h' 'the service is a program of its own'
# The part a file belongs to: its path without the extension, the browser folder, or the banner
# with its accessible interface.
part() {
  case $1 in
    Application/Browser/*) echo Application/Browser ;;
    Application/AdViewAccessible.*) echo Application/AdView ;;
    *) echo "${1%.*}" ;;
  esac
}
edges=$(
  for f in Application/*.h Application/*.cpp Application/Browser/*.h Application/Browser/*.cpp; do
    from=$(part "$f")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(Application\/[^"]*\)".*/\1/p' "$f" | while read -r inc; do
      to=$(part "$inc")
      [ "$from" = "$to" ] && continue
      [ "$f" = Application/Node.cpp ] && [ "$to" = Application/Browser ] && continue
      echo "$from $to"
    done
  done
)
if loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) && [ -z "$loops" ]; then
  :
else
  echo "layers: the application's includes run in a loop:"
  printf '%s\n' "$loops" | sed 's/^/layers:   /'
  status=1
fi

[ $status -eq 0 ] && echo "layers: every include follows the rules and none runs in a loop"
exit $status
