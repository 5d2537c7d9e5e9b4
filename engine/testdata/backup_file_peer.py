# An independent reader of the compressed-and-encrypted gzip files (".gze") and the
# encrypted single files (".enc"), written from their descriptions, for the engine's
# tests.
#
#   gze PASSWORD_HEX < file    -> the plaintext; stderr: "name|mtime|keymode|csize|usize"
#   enc PASSWORD_HEX MODE < file -> the plaintext; stderr: "time|attr|keymode"
#                                 (MODE is used only for a file without header)
# Exit 3: wrong verifier, 4: wrong authentication code, 5: malformed file.
import struct, sys, zlib
from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

SIZES = {1: (16, 8), 2: (24, 12), 3: (32, 16)}


def decrypt(pwd, mode, data):
    """salt | verifier | AES-CTR data | first 10 bytes of HMAC-SHA1 over the data"""
    klen, slen = SIZES[mode]
    salt, verifier, body, mac = data[:slen], data[slen:slen + 2], data[slen + 2:-10], data[-10:]
    m = PBKDF2HMAC(algorithm=hashes.SHA1(), length=2 * klen + 2, salt=salt,
                   iterations=1000).derive(pwd)
    if verifier != m[2 * klen:]:
        sys.exit(3)
    h = hmac.HMAC(m[klen:2 * klen], hashes.SHA1())
    h.update(body)
    if mac != h.finalize()[:10]:
        sys.exit(4)
    blocks = (len(body) + 15) // 16
    counters = b"".join(i.to_bytes(8, "little") + bytes(8) for i in range(1, blocks + 1))
    stream = Cipher(algorithms.AES(m[:klen]), modes.ECB()).encryptor().update(counters)
    return bytes(a ^ b for a, b in zip(body, stream))


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(5)


def read_gze(pwd, data):
    if data[:2] != b"\x1f\x8b" or data[2] != 8:
        fail("no gzip signature")
    flg, mtime, xfl, os_byte = data[3], *struct.unpack("<IBB", data[4:10])
    if not flg & 0x20 or not flg & 0x04:
        fail("not an encrypted body")
    pos = 10
    xlen, = struct.unpack("<H", data[pos:pos + 2])
    pos += 2
    extra, pos = data[pos:pos + xlen], pos + xlen
    csize = usize = None
    mode = None
    i = 0
    while i + 4 <= len(extra):
        sid, slen = extra[i:i + 2], struct.unpack("<H", extra[i + 2:i + 4])[0]
        body = extra[i + 4:i + 4 + slen]
        if sid == b"\x01\x00":
            csize, usize = struct.unpack("<QQ", body)
        elif sid == b"QX":
            mode, = struct.unpack("<H", body)
        i += 4 + slen
    name = b""
    if flg & 0x08:
        end = data.index(b"\x00", pos)
        name, pos = data[pos:end], end + 1
    name = name.decode("utf-8" if os_byte != 0 else "latin-1")
    stream = data[pos:len(data) - 8]
    if csize != len(stream):
        fail("compressed size %r, body %d" % (csize, len(stream)))
    crc, isize = struct.unpack("<II", data[-8:])
    if crc != 0:
        fail("crc of an encrypted body must be 0")
    deflated = decrypt(pwd, mode, stream)
    plain = zlib.decompress(deflated, -15)
    if usize != len(plain) or isize != len(plain) % 2**32:
        fail("sizes")
    sys.stderr.write("%s|%d|%d|%d|%d" % (name, mtime, mode, csize, usize))
    return plain


def read_enc(pwd, mode, data):
    time, attr = 0, 0xFFFF
    if data[:3] == b"QXE" and data[3] & 0xE6 == 0x42:
        mode = (data[3] >> 3) & 3
        if data[3] & 1:
            time, attr = struct.unpack("<IH", data[4:10])
            data = data[10:]
        else:
            data = data[4:]
    sys.stderr.write("%d|%d|%d" % (time, attr, mode))
    return decrypt(pwd, mode, data)


data = sys.stdin.buffer.read()
pwd = bytes.fromhex(sys.argv[2])
if sys.argv[1] == "gze":
    out = read_gze(pwd, data)
else:
    out = read_enc(pwd, int(sys.argv[3]), data)
sys.stdout.buffer.write(out)
