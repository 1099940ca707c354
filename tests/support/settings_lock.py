"""The address of the lock the Linux program holds on its settings file: a
socket in the abstract namespace named from the file's path (FNV-1a, as
settings/instance_name.cpp hashes it) and the user's id."""
import os


def instance_name(settings_path):
    hashed = 0xcbf29ce484222325
    for byte in settings_path.encode():
        hashed = ((hashed ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"tovirel-{hashed:016x}"


def lock_address(settings_path, uid=None):
    return "\0" + instance_name(settings_path) + f"-{os.getuid() if uid is None else uid}"
