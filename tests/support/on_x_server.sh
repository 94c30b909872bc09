#!/bin/sh
# Runs a command on an X server of its own: Xvfb on a display it picks free
# (-displayfd), the command's windows on it through Qt's xcb platform, and the
# server ended when the command ends (also when it crashes, or when this
# script is killed). Without Xvfb the command runs as it is, offscreen, and
# the tests that need the server skip, saying why.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "on_x_server.sh: Xvfb is not installed" >&2
  exec "$@"
fi

folder=$(mktemp -d) || exit 1
# A screen larger than the windows the tests open (1280 x 800).
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp \
  3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
server=$!
# The server ends with this script, however it ends.
(
  exec </dev/null >/dev/null 2>&1
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  kill "$server" 2>/dev/null
) &
watch=$!

display=""
tries=0
while [ -z "$display" ] && [ $tries -lt 300 ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  display=$(sed -n '1s/^\([0-9][0-9]*\)$/\1/p' "$folder/display" 2>/dev/null)
  [ -n "$display" ] || { sleep 0.1; tries=$((tries + 1)); }
done
if [ -z "$display" ]; then
  echo "on_x_server.sh: Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  kill "$server" "$watch" 2>/dev/null
  rm -rf "$folder"
  exec "$@"
fi

# The windows paint without OpenGL, as on this server they would anyway: the
# GL libraries' thread-local storage, once unloaded, made the leak checker's
# scan of the ending process crash now and then.
DISPLAY=":$display" QT_QPA_PLATFORM=xcb PYRELLO_TEST_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$@"
status=$?
kill "$server" 2>/dev/null
# Bounded: a server that ignores the request is killed.
tries=0
while kill -0 "$server" 2>/dev/null && [ $tries -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
kill -9 "$server" "$watch" 2>/dev/null
wait 2>/dev/null
rm -rf "$folder"
exit $status
