# SPDX-License-Identifier: MIT
"""What the Python test suites share: PNG reading, an X server of their own, the environment of a run
without a display, trace records, the window's picture (xwd) and GIF clips.

A suite puts tests/support/py on sys.path and imports the module it needs, e.g.
`from vrtulnik_test import png`.
"""
