#!/bin/sh
# Validates NOR, manufacturing data and NAND; the result line goes to /tmp/ValidateNANDResult.
