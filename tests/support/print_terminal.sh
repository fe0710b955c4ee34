#!/bin/sh
# Run by the telnet daemon in the line tests: prints the terminal type and
# the window size the daemon was given, then stays until the test answers.
# The daemon starts its program as soon as the terminal type is in and sets
# the window size when our NAWS arrives, which may be later on a busy
# machine; so wait for the size itself (at most 10 s) rather than racing the
# daemon. And a program that ends at once may lose its last words to the
# daemon, which can see it end before it has read them; so wait for the
# test's line, which it sends once it has the words.
i=0
while [ "$(stty size)" = "0 0" ] && [ "$i" -lt 1000 ]; do
  sleep 0.01
  i=$((i + 1))
done
echo "TERM=$TERM"
stty size
read -r answer
