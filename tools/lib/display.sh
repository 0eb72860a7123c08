# Sourced by the tools: a private virtual display (Xvfb) for programs run without one.
#
#   start_virtual_display [FIRST_NUMBER] [GEOMETRY]
#
# Sets DISPLAY and XVFB_PID (empty when no display could be started); stop_virtual_display ends it.

start_virtual_display() {
  local first=${1:-90} geometry=${2:-1280x1024x24} n
  XVFB_PID=""
  for n in $(seq "$first" $((first + 50))); do
    [[ -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    XVFB_PID=""
  done
  return 1
}

stop_virtual_display() {
  [[ -n "${XVFB_PID:-}" ]] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
