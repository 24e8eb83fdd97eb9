#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""cmake/stamp_module.py, which writes the window module's size and checksum into its stamp: its XXH64 is
the hash's own (libxxhash's, where the machine has it, and the hash's published values), a file it stamps
passes its check and fails it after any change, and a file without one stamp is refused.

Usage: test_stamp_module.py
"""
import ctypes
import ctypes.util
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "cmake", "stamp_module.py")
sys.path.insert(0, os.path.dirname(TOOL))
import stamp_module  # noqa: E402

MARK = b"vrtulnik-stamp1\0"


def unstamped(version=b"1.1.0", interface=0x0123456789ABCDEF, before=5000, after=70000):
    """A module's bytes as the link leaves them: its stamp with the size and checksum still zeros."""
    noise = random.Random(7)
    stamp = MARK + version.ljust(16, b"\0") + struct.pack("<QQQ", interface, 0, 0)
    return bytes(noise.getrandbits(8) for _ in range(before)) + stamp + bytes(
        noise.getrandbits(8) for _ in range(after))


class StampModuleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def file(self, data, name="module.so"):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def tool(self, *args):
        return subprocess.run([sys.executable, "-S", TOOL, *args], capture_output=True, text=True, timeout=60)

    def test_the_hash_is_xxh64(self):
        # The hash's published values for the empty input, and libxxhash's own for inputs around each of the
        # algorithm's block sizes (1, 4, 8 and 32 bytes) where the library is there.
        self.assertEqual(stamp_module.xxh64(b""), 0xEF46DB3751D8E999)
        name = ctypes.util.find_library("xxhash")
        if name is None:
            self.skipTest("no libxxhash to compare with")
        library = ctypes.CDLL(name)
        library.XXH64.restype = ctypes.c_uint64
        library.XXH64.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64]
        noise = random.Random(1)
        for size in [*range(0, 70), 1000, 4099, 65536 + 37]:
            data = bytes(noise.getrandbits(8) for _ in range(size))
            self.assertEqual(stamp_module.xxh64(data), library.XXH64(data, size, 0), size)

    def test_a_stamped_file_passes_its_check_and_no_change_of_it_does(self):
        data = unstamped()
        path = self.file(data)
        self.assertNotEqual(self.tool("--check", path).returncode, 0, "an unstamped file passed")
        self.assertEqual(self.tool(path).returncode, 0)
        self.assertEqual(self.tool("--check", path).returncode, 0)
        with open(path, "rb") as f:
            stamped = f.read()
        at = stamped.index(MARK)
        size, checksum = struct.unpack_from("<QQ", stamped, at + 40)
        self.assertEqual(size, len(data))
        zeroed = stamped[:at + 40] + bytes(16) + stamped[at + 56:]
        self.assertEqual(checksum, stamp_module.xxh64(zeroed))
        # Only the two numbers changed, and stamping again changes nothing.
        self.assertEqual(zeroed, data)
        self.assertEqual(self.tool(path).returncode, 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), stamped)
        for name, changed in [("a byte changed", stamped[:100] + bytes([stamped[100] ^ 1]) + stamped[101:]),
                              ("cut short", stamped[:-1]), ("a byte added", stamped + b"\0"),
                              ("the version changed", stamped.replace(b"1.1.0", b"1.1.1"))]:
            with self.subTest(name):
                result = self.tool("--check", self.file(changed, "changed.so"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("changed.so", result.stderr)

    def test_another_identity_is_written_and_stamped(self):
        path = self.file(unstamped())
        self.assertEqual(self.tool("--identity", "0.9.0", "fedcba9876543210", path).returncode, 0)
        self.assertEqual(self.tool("--check", path).returncode, 0)
        with open(path, "rb") as f:
            stamped = f.read()
        at = stamped.index(MARK)
        self.assertEqual(stamped[at + 16:at + 32], b"0.9.0".ljust(16, b"\0"))
        self.assertEqual(struct.unpack_from("<Q", stamped, at + 32)[0], 0xFEDCBA9876543210)

    def test_a_file_without_one_stamp_is_refused(self):
        for name, data in [("none", b"no stamp here" * 100), ("two", unstamped() + unstamped()),
                           ("cut in its stamp", unstamped(after=0)[:-8])]:
            with self.subTest(name):
                path = self.file(data)
                result = self.tool(path)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(path, result.stderr)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, "a refused file was changed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
