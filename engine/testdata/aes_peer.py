# An independent implementation of the password-based stream encryption and of the
# stored-password form, written from their descriptions, for the engine's tests.
#
#   encrypt|decrypt PASSWORD_HEX MODE      stdin -> stdout (decrypt: exit 3 wrong
#                                          verifier, 4 wrong code)
#   key MATERIAL TABLE_BYTE                prints the program key in hex
#   protect MATERIAL TABLE_BYTE FORM LEN   stdin text -> printable form; FORM "hex" or
#                                          "a85"; LEN 0: padded to 32 bytes, else cut
#                                          and padded to LEN bytes
#   reveal MATERIAL TABLE_BYTE FORM        printable form on stdin -> text
import base64, os, random, sys
from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

SIZES = {1: (16, 8), 2: (24, 12), 3: (32, 16)}


def keys(pwd, salt, klen):
    m = PBKDF2HMAC(algorithm=hashes.SHA1(), length=2 * klen + 2, salt=salt,
                   iterations=1000).derive(pwd)
    return m[:klen], m[klen:2 * klen], m[2 * klen:]


def xor(key, text):
    blocks = (len(text) + 15) // 16
    counters = b"".join(i.to_bytes(8, "little") + bytes(8) for i in range(1, blocks + 1))
    stream = Cipher(algorithms.AES(key), modes.ECB()).encryptor().update(counters)
    return bytes(a ^ b for a, b in zip(text, stream))


def code(key, text):
    h = hmac.HMAC(key, hashes.SHA1())
    h.update(text)
    return h.finalize()[:10]


def encrypt(pwd, mode, data):
    klen, slen = SIZES[mode]
    salt = os.urandom(slen)
    aes, auth, verifier = keys(pwd, salt, klen)
    body = xor(aes, data)
    return salt + verifier + body + code(auth, body)


def decrypt(pwd, mode, data):
    klen, slen = SIZES[mode]
    salt, verifier, body, mac = data[:slen], data[slen:slen + 2], data[slen + 2:-10], data[-10:]
    aes, auth, expected = keys(pwd, salt, klen)
    if verifier != expected:
        sys.exit(3)
    if mac != code(auth, body):
        sys.exit(4)
    return xor(aes, body)


def program_key(material, table):
    raw = bytes(b ^ table for b in bytes.fromhex(material))
    out = []
    for k in range(12):
        a, b = raw[2 * k], raw[2 * k + 1]
        out.append((a & 0xF0) | (b >> 4) if k % 2 else ((b & 0x0F) << 4) | (a & 0x0F))
    return bytes(out[1:1 + out[0]])


def mode_for(key):
    return 1 if len(key) < 32 else (3 if len(key) >= 48 else 2)


def prefix(n):
    return bytes([n + 33]) if n <= 222 else bytes([(n >> 8) & 0x1F, n & 0xFF])


def protect(key, text, length, form):
    if length:
        text = text[:length]
        fill = max(0, length - 1 - len(text))
    else:
        fill = max(0, 32 - len(text))
    plain = prefix(len(text)) + text + bytes(random.randint(33, 96) for _ in range(fill))
    data = encrypt(key, mode_for(key), plain)
    return data.hex().upper().encode() if form == "hex" else base64.a85encode(data)


def reveal(key, printable, form):
    data = bytes.fromhex(printable.decode()) if form == "hex" else base64.a85decode(printable)
    plain = decrypt(key, mode_for(key), data)
    if plain[0] <= 32:
        n, start = plain[0] * 256 + plain[1], 2
    else:
        n, start = plain[0] - 33, 1
    return plain[start:start + n]


op = sys.argv[1]
data = sys.stdin.buffer.read()
if op == "encrypt":
    out = encrypt(bytes.fromhex(sys.argv[2]), int(sys.argv[3]), data)
elif op == "decrypt":
    out = decrypt(bytes.fromhex(sys.argv[2]), int(sys.argv[3]), data)
else:
    key = program_key(sys.argv[2], int(sys.argv[3], 0))
    if op == "key":
        out = key.hex().encode()
    elif op == "protect":
        out = protect(key, data, int(sys.argv[5]), sys.argv[4])
    else:
        out = reveal(key, data.strip(), sys.argv[4])
sys.stdout.buffer.write(out)
