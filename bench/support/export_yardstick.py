#!/usr/bin/env python3
"""The account export's yardstick: Python's zipfile writing the entries of an
archive again, stored (ZIP_STORED), with a SHA-256 of each, and the file flushed
to disk (fsync).

usage: export_yardstick.py ARCHIVE WORK_DIR

The first call takes the entries out of ARCHIVE into WORK_DIR/entries (not
timed); every call then reads them back in 1 MiB pieces, hashes them and
writes them in ARCHIVE's order to WORK_DIR/yardstick.zip, and prints the
seconds that took.
"""
import hashlib
import os
import sys
import time
import zipfile


def main():
    archive, work = sys.argv[1], sys.argv[2]
    entries_dir = os.path.join(work, 'entries')
    with zipfile.ZipFile(archive) as source:
        names = source.namelist()
        if not os.path.isdir(entries_dir):
            source.extractall(entries_dir)
    out = os.path.join(work, 'yardstick.zip')

    start = time.perf_counter()
    digests = {}
    with open(out, 'wb') as raw:
        with zipfile.ZipFile(raw, 'w', zipfile.ZIP_STORED) as z:
            for name in names:
                digest = hashlib.sha256()
                with open(os.path.join(entries_dir, name), 'rb') as f, z.open(name, 'w') as w:
                    while chunk := f.read(1 << 20):
                        digest.update(chunk)
                        w.write(chunk)
                digests[name] = digest.hexdigest()
        raw.flush()
        os.fsync(raw.fileno())
    print('%.6f' % (time.perf_counter() - start))


if __name__ == '__main__':
    main()
