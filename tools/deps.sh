# Sourced by tools/run and tools/test: make sure the Debian packages listed
# in the given package lists are installed.
# As root, or with sudo, the missing ones are installed; otherwise the one
# line that would install them is printed and the script stops.
need_packages() {
  local missing=() pkg
  for pkg in $(grep -hv '^\s*#' "$@" | tr -s ' \t' '\n' | sort -u); do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "sudo apt-get install -y ${missing[*]}"
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
    { echo "apt-get install failed: ${missing[*]}"; exit 1; }
}
