# Sourced by the build tools: runs a build step with its output kept in a
# log, shown only when the step fails.
#   quietly LOG COMMAND...
quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "failed: $* (log: $log)" >&2
    return 1
  fi
}
