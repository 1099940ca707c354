"""A /sys and a /dev as the kernel and udev lay them out, in small, for the
program to find its serial ports in (TOVIREL_TTY_CLASS_FOLDER,
TOVIREL_DEVICE_FOLDER)."""
import os


class FakeMachine:
    def __init__(self, root):
        self.root = root
        self.tty_class = self.folder("sys/class/tty")
        self.dev = self.folder("dev")
        self.by_id = self.folder("dev/serial/by-id")

    def folder(self, path):
        made = os.path.join(self.root, path)
        os.makedirs(made, exist_ok=True)
        return made

    @staticmethod
    def write(folder, name, text):
        with open(os.path.join(folder, name), "w", encoding="ascii") as file:
            file.write(text + "\n")

    def device(self, path, bus=None, driver=None):
        """A device under /sys, bound to a driver of a bus when one is named."""
        device = self.folder("sys/" + path)
        if driver:
            bound = self.folder(f"sys/bus/{bus}/drivers/{driver}")
            os.symlink(os.path.relpath(bound, device), os.path.join(device, "driver"))
        return device

    def tty(self, name, device, node=None):
        """A tty of the device and its /dev entry: a file, or a link to the
        device node given (a pseudo-terminal the program can open)."""
        entry = self.folder("sys/class/tty/" + name)
        os.symlink(os.path.relpath(device, entry), os.path.join(entry, "device"))
        if node:
            os.symlink(node, os.path.join(self.dev, name))
        else:
            open(os.path.join(self.dev, name), "w", encoding="ascii").close()
        return entry

    def ftdi_adapter(self, usb_port, tty, serial, node=None):
        """An FTDI FT232R on a USB port (1-1), with its stable name; returns that name's path."""
        usb = self.device(f"devices/pci0/usb1/{usb_port}")
        self.write(usb, "idVendor", "0403")
        self.write(usb, "product", "FT232R USB UART")
        self.write(usb, "manufacturer", "FTDI")
        self.tty(tty, self.device(f"devices/pci0/usb1/{usb_port}/{usb_port}:1.0/{tty}", "usb-serial", "ftdi_sio"), node)
        stable = os.path.join(self.by_id, f"usb-FTDI_FT232R_USB_UART_{serial}-if00-port0")
        os.symlink("../../" + tty, stable)
        return stable

    def env(self):
        return {"TOVIREL_TTY_CLASS_FOLDER": self.tty_class, "TOVIREL_DEVICE_FOLDER": self.dev}
