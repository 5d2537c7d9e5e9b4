# Lists a zip archive as an independent reader sees it, one line per entry:
#   name|is_dir|size|unix mode (octal)|crc (hex)|extra tags (hex, comma-separated)|content hex (files up to 64 bytes)
# and, last, "entries=N zip64end=0|1". Uses only Python's zipfile and struct.
import struct
import sys
import zipfile

path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    for info in z.infolist():
        tags = []
        extra = info.extra
        at = 0
        while at + 4 <= len(extra):
            tag, size = struct.unpack_from("<HH", extra, at)
            tags.append("%04x" % tag)
            at += 4 + size
        content = ""
        if not info.is_dir() and info.flag_bits & 1 == 0 and info.file_size <= 64:
            content = z.read(info).hex()
        print("%s|%d|%d|%o|%08x|%s|%s" % (info.filename, info.is_dir(), info.file_size,
                                          info.external_attr >> 16, info.CRC, ",".join(tags), content))
data = open(path, "rb").read()
print("entries=%d zip64end=%d" % (len(z.infolist()), int(data.rfind(b"PK\x06\x06") >= 0)))
