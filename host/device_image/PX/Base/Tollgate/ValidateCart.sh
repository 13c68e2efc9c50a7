#!/bin/sh
# The host device answers this script with a fake (host/platform/devcmd).
exit 0
