#!/bin/sh
# Switches the manufacturing mode (the device image's own; the host never runs it).
