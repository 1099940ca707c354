"""A running program's standard output and error read as they are written:
a full pipe would stop it."""
import threading


def collect_lines(process, out_lines, err_lines):
    """Starts the threads that add each line to its list; returns them, to join."""
    readers = [threading.Thread(target=lambda stream=stream, lines=lines: lines.extend(stream), daemon=True)
               for stream, lines in ((process.stdout, out_lines), (process.stderr, err_lines))]
    for reader in readers:
        reader.start()
    return readers
