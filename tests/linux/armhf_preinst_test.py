#!/usr/bin/env python3
"""The armhf package's preinst: ARMv6 boards are refused, everything else
installs, an emulated or image-building host included.
usage: armhf_preinst_test.py PREINST"""
import os
import subprocess
import sys
import tempfile
import unittest

PREINST = sys.argv.pop(1) if len(sys.argv) > 1 else None

PI_ZERO_W = """processor\t: 0
model name\t: ARMv6-compatible processor rev 7 (v6l)
BogoMIPS\t: 997.08
Features\t: half thumb fastmult vfp edsp java tls
CPU implementer\t: 0x41
CPU architecture: 7
CPU variant\t: 0x0
CPU part\t: 0xb76
CPU revision\t: 7

Hardware\t: BCM2835
Revision\t: 9000c1
Model\t\t: Raspberry Pi Zero W Rev 1.1
"""

PI_2 = "".join(f"""processor\t: {n}
model name\t: ARMv7 Processor rev 5 (v7l)
BogoMIPS\t: 38.40
Features\t: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm
CPU implementer\t: 0x41
CPU architecture: 7
CPU variant\t: 0x0
CPU part\t: 0xc07
CPU revision\t: 5

""" for n in range(4)) + "Hardware\t: BCM2835\nModel\t\t: Raspberry Pi 2 Model B Rev 1.1\n"

# A 64-bit kernel under a 32-bit system, as Raspberry Pi OS runs a Pi 4.
PI_4_ARM64_KERNEL = "".join(f"""processor\t: {n}
BogoMIPS\t: 108.00
Features\t: fp asimd evtstrm crc32 cpuid
CPU implementer\t: 0x41
CPU architecture: 8
CPU variant\t: 0x0
CPU part\t: 0xd08
CPU revision\t: 3

""" for n in range(4)) + "Model\t\t: Raspberry Pi 4 Model B Rev 1.4\n"

PC = """processor\t: 0
vendor_id\t: GenuineIntel
cpu family\t: 6
model\t\t: 142
model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz
flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr
"""

MISSING = None


class Preinst(unittest.TestCase):
    def run_preinst(self, action, machine, cpuinfo):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "cpuinfo")
            if cpuinfo is not None:
                with open(path, "w") as file:
                    file.write(cpuinfo)
            env = dict(os.environ, TOVIREL_PREINST_MACHINE=machine, TOVIREL_PREINST_CPUINFO=path)
            return subprocess.run([PREINST, *action.split()], env=env, capture_output=True, text=True, timeout=30)

    def test_armv6_boards_are_refused_and_every_other_host_installs(self):
        refused, installs = True, False
        cases = [
            ("Pi Zero W", "install", "armv6l", PI_ZERO_W, refused),
            ("armv6l, no cpuinfo to read", "install", "armv6l", MISSING, refused),
            ("a (v6l) processor under another machine name", "install", "armv7l", PI_ZERO_W, refused),
            ("an upgrade on a Pi Zero W", "upgrade 1.3.0 1.4.0", "armv6l", PI_ZERO_W, refused),
            ("Pi 2 or 3, 32-bit system", "install", "armv7l", PI_2, installs),
            ("Pi 4, 64-bit kernel, 32-bit system", "install", "aarch64", PI_4_ARM64_KERNEL, installs),
            ("qemu-user on a PC", "install", "armv7l", PC, installs),
            ("an image built on a PC", "install", "x86_64", PC, installs),
            ("armv7l, no cpuinfo to read", "install", "armv7l", MISSING, installs),
            ("an aborted upgrade on a Pi Zero W", "abort-upgrade 1.4.0", "armv6l", PI_ZERO_W, installs),
        ]
        for name, action, machine, cpuinfo, refusal in cases:
            with self.subTest(name):
                done = self.run_preinst(action, machine, cpuinfo)
                self.assertEqual(done.stdout, "")
                if not refusal:
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    continue
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("this board has an ARMv6 processor", done.stderr)
                self.assertIn("Raspberry Pi 2, 3, 4, 5 and Zero 2 W", done.stderr)
                self.assertIn("Raspberry Pi 2, 3, 4, 5 и Zero 2 W", done.stderr)

    def test_this_machine_installs(self):
        done = subprocess.run([PREINST, "install"], capture_output=True, text=True, timeout=30,
                              env={k: v for k, v in os.environ.items() if not k.startswith("TOVIREL_PREINST_")})
        self.assertEqual((done.returncode, done.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
