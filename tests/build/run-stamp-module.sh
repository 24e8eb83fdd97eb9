#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest entry: the window module's stamping tool (cmake/stamp_module.py); $1 (the program) is not used.
exec python3 "$(dirname "$0")/test_stamp_module.py"
