# Sourced by the test scripts: starts a virtual X display for the editor
# tests when none is set, exports DISPLAY, and stops it when the shell exits.
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
    lumbra_display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$lumbra_display_file" 2>/dev/null &
    lumbra_xvfb_pid=$!
    trap 'kill "$lumbra_xvfb_pid" 2>/dev/null; rm -f "$lumbra_display_file"' EXIT

    for _ in $(seq 50); do
        [[ -s "$lumbra_display_file" ]] && break
        sleep 0.1
    done

    if [[ -s "$lumbra_display_file" ]]; then
        export DISPLAY=":$(head -n1 "$lumbra_display_file")"
        echo "started Xvfb on $DISPLAY"
    else
        echo "Xvfb did not start: tests that need a display will be skipped"
    fi
fi
