"""A settings folder of a test's own for the real Linux program
(XDG_CONFIG_HOME), and the language variables a test starts it without."""
import os
import tempfile

# What the program reads the system's language from.
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def settings_path(config):
    return os.path.join(config, "tovirel", "tovirel.ini")


def write_settings(config, text):
    os.makedirs(os.path.dirname(settings_path(config)), exist_ok=True)
    with open(settings_path(config), "w", encoding="utf-8") as file:
        file.write(text)


def settings_folder(prefix, settings=None):
    """A fresh folder for XDG_CONFIG_HOME; with `settings`, the file's text."""
    config = tempfile.mkdtemp(prefix=prefix)
    if settings is not None:
        write_settings(config, settings)
    return config


def settings_bytes(config):
    with open(settings_path(config), "rb") as file:
        return file.read()
