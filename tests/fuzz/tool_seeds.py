# Writes the seeds that come from independent tools (zip, 7z, gzip, pigz, Python's
# zipfile and gzip, an independent implementation of the encryption) and the text
# seeds of the text readers into the corpus folder given as the one argument.
# Run by tests/fuzz/make_seeds with Debian's /usr/bin/python3.
import gzip, io, os, shutil, struct, subprocess, sys, tempfile, zipfile

corpus = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
aes_peer = os.path.join(here, "..", "..", "engine", "testdata", "aes_peer.py")
PASSWORD = b"fuzz password"
SEVEN_ZIP = shutil.which("7z") or shutil.which("7zz")
DATA = b"".join(b"line %d\n" % (i * 7919 % 1009) for i in range(200)) + bytes([0, 255, 16])


def put(target, name, data):
    os.makedirs(os.path.join(corpus, target), exist_ok=True)
    with open(os.path.join(corpus, target, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def tool(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def zips(work):
    os.makedirs(os.path.join(work, "src", "sub"))
    for name, data in (("a.txt", DATA), ("sub/b.bin", bytes(range(256))), ("empty", b"")):
        with open(os.path.join(work, "src", name), "wb") as f:
            f.write(data)
    src = os.path.join(work, "src")
    for name, args in (("zip-deflate.zip", ["zip", "-qr"]), ("zip-stored.zip", ["zip", "-qr0"]),
                       ("zip-crypt.zip", ["zip", "-qr", "-P", PASSWORD.decode()]),
                       ("7z-aes256.zip", [SEVEN_ZIP, "a", "-tzip", "-mem=AES256", "-p" + PASSWORD.decode()]),
                       ("7z-deflate64.zip", [SEVEN_ZIP, "a", "-tzip", "-mm=Deflate64"])):
        out = os.path.join(work, name)
        tool(args + [out, "."], src)
        put("zip", name, open(out, "rb").read())
    # Data descriptors: zip reads the data from a pipe.
    out = subprocess.run(["zip", "-q", "-", "-"], input=DATA, stdout=subprocess.PIPE, check=True)
    put("zip", "zip-stream.zip", out.stdout)
    cases = (("py-zip64.zip", dict(compression=zipfile.ZIP_DEFLATED), True),
             ("py-bzip2.zip", dict(compression=zipfile.ZIP_BZIP2), False),
             ("py-lzma.zip", dict(compression=zipfile.ZIP_LZMA), False))
    for name, kw, zip64 in cases:
        b = io.BytesIO()
        with zipfile.ZipFile(b, "w", **kw) as z:
            with z.open("big/entry.txt", "w", force_zip64=zip64) as e:
                e.write(DATA)
            z.writestr("caf\u00e9/\u00fcbung.txt", b"utf-8 name")
        put("zip", name, b.getvalue())
    # Names that must never leave a folder, and separators of other systems.
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for n in ("../up.txt", "/abs.txt", "C:\\drive.txt", "dir\\back.txt", "ok/", "a/../../b"):
            z.writestr(zipfile.ZipInfo(n), b"x")
        z.comment = b"archive comment"
    put("zip", "py-hostile-names.zip", b.getvalue())


def gzips(work):
    path = os.path.join(work, "data.txt")
    with open(path, "wb") as f:
        f.write(DATA)
    put("gz", "gzip-named.gz", subprocess.run(["gzip", "-c", path], stdout=subprocess.PIPE, check=True).stdout)
    put("gz", "gzip-n9.gz", subprocess.run(["gzip", "-9nc", path], stdout=subprocess.PIPE, check=True).stdout)
    put("gz", "pigz.gz", subprocess.run(["pigz", "-c", path], stdout=subprocess.PIPE, check=True).stdout)
    put("gz", "py-empty.gz", gzip.compress(b"", mtime=0))
    put("gz", "py-two-members.gz", gzip.compress(b"first\n", mtime=1) + gzip.compress(b"second\n", mtime=2))
    # Extra field, name and comment by hand, with the header CRC flag.
    body = gzip.compress(DATA, mtime=5)[10:]
    header = b"\x1f\x8b\x08\x1e" + struct.pack("<I", 5) + b"\x00\x03"
    header += struct.pack("<H", 8) + b"AB\x04\x00wxyz" + b"n\xe4me\x00" + b"comment\x00"
    header += struct.pack("<H", __import__("zlib").crc32(header) & 0xFFFF)
    put("gz", "py-all-fields.gz", header + body)


def encs():
    def encrypt(mode, data):
        return subprocess.run(["/usr/bin/python3", aes_peer, "encrypt", PASSWORD.hex(), str(mode)],
                              input=data, stdout=subprocess.PIPE, check=True).stdout
    for mode in (1, 2, 3):
        flags = 0x43 + 8 * mode
        put("enc", "peer-aes%d.enc" % mode, b"QXE" + bytes([flags]) + struct.pack("<IH", 1700000000, 0x20) + encrypt(mode, DATA))
    put("enc", "peer-short-header.enc", b"QXE" + bytes([0x42 + 8]) + encrypt(1, b"abc"))
    put("enc", "peer-bare.enc", encrypt(1, b"bare stream"))


def texts():
    ini = "[Unicode]\r\nEncoding=UTF-16LE\r\n[Global]\r\nDestination=/backup\r\nCount=0x7FFFFFFF\r\nNeg=$FFFFFFFF\r\n" \
          "; comment\r\nno equals sign\r\n[global]\r\nDestination=second\r\n[Dir000]\r\nSource = /home \r\n"
    put("ini", "utf16le.ini", b"\xff\xfe" + ini.encode("utf-16-le"))
    put("ini", "utf16be.ini", b"\xfe\xff" + ini.encode("utf-16-be") + b"\x00")
    put("ini", "utf8-bom.ini", b"\xef\xbb\xbf" + ini.replace("\r\n", "\r").encode())
    put("ini", "plain.ini", "before\n[A]\nk=v\n[B\n=\n[]\nx=1=2\n\xff\n")
    task = "[Global]\nDestination=/backup/%date%\nDestMode=2\nCompress=1\nCompressAsZip=1\nZipSize=1000000\n" \
           "FileFilter=*.tmp;*.bak\nDirCount=3\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=/home/user\n" \
           "[Dir001]\nSource=:LABEL:/photos\nSubDirs=2\n[Dir002]\nSource=relative\\path\n"
    put("task_file", "user-task.buj", b"\xff\xfe" + task.encode("utf-16-le"))
    put("task_file", "gap-in-sections.buj", "[Global]\nDirCount=5\n[Dir001]\nSource=/a\n[Dir004]\nSource=/b\n")
    put("ftp_listing", "unix.txt", "total 12\ndrwxr-xr-x 2 user group 4096 Jan  3 12:34 folder\n"
        "-rw-r--r-- 1 user group 123456 Mar 14  2019 file name.txt\nlrwxrwxrwx 1 u g 7 Feb 29 01:02 link -> target\n"
        "-rw-r--r-- 1 user group 1 Jan 1 00:00 ..\n")
    put("ftp_listing", "dos.txt", "01-02-24  03:04PM       <DIR>          Folder\n12-31-99  11:59AM              1234 file.txt\n")
    put("ftp_listing", "mlsd.txt", "type=dir;modify=20240102030405;perm=el; sub\n"
        "type=file;size=99;modify=20240102030405.123; name with spaces\ntype=cdir; .\ntype=file;size=x; bad\n")
    put("reply", "ftp-session", "220 ready\r\n331 password\r\n230 in\r\n"
        "227 Entering Passive Mode (127,0,0,1,4,1)\r\n257 \"/a \"\"b\"\"\" created\r\n")
    put("reply", "ftp-features", "211-Features:\r\n MLSD\r\n UTF8\r\n211 End\r\n"
        "229 Entering Extended Passive Mode (|||6446|)\r\n")
    put("reply", "smtp-session", "220 host ESMTP\r\n250-host\r\n250-SIZE 1000\r\n"
        "250-AUTH PLAIN LOGIN CRAM-MD5\r\n250 STARTTLS\r\n334 PDxyPg==\r\n354 go\r\n")
    mark = "\n--kv-part--\n"
    put("smtp_reply", "session", mark.join(["220 host ESMTP\r\n", "250-host\r\n250-SIZE 1000\r", "\n250 AUTH PLAIN\r\n",
                                             "334 PDxyPg==\r\n354 go\r\n", "250 ok\r\n221 bye\r\n"]))
    put("smtp_reply", "flood", "220 host\r\n" + "250-x\r\n" * 1001 + "250 end\r\n")
    put("smtp_reply", "drip", mark.join("220-a\r\nno code\n250 b\n"))
    put("zip_names", "plain", "dir/plain.txt")
    put("zip_names", "latin1", b"d\xe4ta\\caf\xe8.txt")
    put("zip_names", "dos", b"\x81ber \x15 1\x14")
    put("zip_names", "utf8", "Gr\u00fc\u00dfe \u2603 \u00a7")
    put("mask", "star-dot-star.txt", "*.*\nnoext\nfile.txt\n.hidden\n")
    put("mask", "sets.txt", "[a-f]?[!0-9]*.TXT\nab1x.txt\nAbcd.txt\nz.txt\n")
    put("mask", "list.txt", "*.tmp;*.bak;[x\nx.tmp\n")
    put("regex", "backtracking.txt", "(a+)+$\n" + "a" * 40 + "!\n")
    put("regex", "classes.txt", "^\\d{2,}[[:alpha:]]+(?i)X$\n12abcx\n\xc3\xa4\n")
    put("regex", "invalid.txt", "(unclosed[\nsubject\n")
    put("placeholders", "dates.txt", "/backup/%date%_%time%/%yaw%-%yam%-%year%")
    put("placeholders", "cycles.txt", "%d#7%%w#52%%m#12%%v#3%%v#0%%d#x%")
    put("placeholders", "env.txt", "%evar(HOME)%/%HOME%/%dest%/%drive%/%volume%/%taskname%/%")


with tempfile.TemporaryDirectory() as work:
    zips(work)
    gzips(work)
encs()
texts()
