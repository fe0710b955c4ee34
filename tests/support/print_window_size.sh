#!/bin/sh
# Run by the telnet daemon in the line tests. The daemon starts its program as
# soon as the terminal type is in and sets the window size when our NAWS
# arrives, which may be later on a busy machine; so wait for the size itself
# (at most 10 s) before printing it, rather than racing the daemon.
i=0
while [ "$(stty size)" = "0 0" ] && [ "$i" -lt 1000 ]; do
  sleep 0.01
  i=$((i + 1))
done
stty size
