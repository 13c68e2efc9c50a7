#!/bin/sh
# The host device answers this script with a fake (host/devcmd).
exit 0
