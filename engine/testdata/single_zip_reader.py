# Reads a single-file zip with Python's zipfile and prints "name|contents"; fails when
# the archive does not test clean or holds more than one entry.
import sys, zipfile

z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
[info] = z.infolist()
sys.stdout.buffer.write(info.filename.encode() + b"|" + z.read(info))
