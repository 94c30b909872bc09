#!/bin/sh
# Runs a test program in a user and mount namespace of its own, where its tests
# may mount small file systems. Where this machine allows no such namespace,
# the program runs as it is and those tests skip.
if unshare --user --map-root-user --mount -- true 2>/dev/null; then
  exec unshare --user --map-root-user --mount -- "$@"
fi
exec "$@"
