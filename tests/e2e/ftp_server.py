"""An FTP server for the client's end-to-end tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" when it listens. Options:
  --root DIR          the folder of the user "user" (password "secret")
  --tls MODE          none, explicit (AUTH TLS offered) or implicit (TLS from the start)
  --cert F --key F    the server certificate and key for TLS
  --cmdlog F          every command received is appended to F (verb and argument)
  --drop KIND         the first RETR or STOR ("retr", "stor") breaks off the control
                      and data connections after 1 MiB; "list" breaks them off at the
                      first listing (LIST, NLST, MLSD), "listpath" at the first listing
                      that names its folder, "cwd" at the first CWD given in a folder
                      below the user's root
  --exit-after-drop   and the server ends with it, so that reconnecting fails
  --anonymous         the anonymous user may write to the same folder (benchmarks)
  --refuse NAME       every STOR of a file named NAME is answered 550
  --refuse-rename NAME every RNFR of a file named NAME is answered 550
  --refuse-times      every command that sets a file's time (MFMT, MDTM with a time,
                      SITE UTIME) is answered 550, as a server that may not set them
"""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

DROP_AFTER = 1 << 20

args = argparse.ArgumentParser()
args.add_argument("--root", required=True)
args.add_argument("--tls", default="none")
args.add_argument("--cert")
args.add_argument("--key")
args.add_argument("--cmdlog")
args.add_argument("--drop")
args.add_argument("--exit-after-drop", action="store_true")
args.add_argument("--anonymous", action="store_true")
args.add_argument("--refuse")
args.add_argument("--refuse-rename")
args.add_argument("--refuse-times", action="store_true")
opts = args.parse_args()

pending_drop = [opts.drop]


class DroppingFile:
    def __init__(self, f, channel):
        self._f, self._channel, self._count, self._dropped = f, channel, 0, False

    def _count_and_drop(self, n):
        self._count += n
        if self._count >= DROP_AFTER and not self._dropped:
            self._dropped = True
            channel = self._channel

            def drop():
                channel.close()
                if opts.exit_after_drop:
                    os._exit(0)
            channel.ioloop.call_later(0, drop)

    def write(self, data):
        self._count_and_drop(len(data))
        return self._f.write(data)

    def read(self, size=-1):
        data = self._f.read(size)
        self._count_and_drop(len(data))
        return data

    def __getattr__(self, name):
        return getattr(self._f, name)


class DroppingFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        kind = "retr" if "r" in mode else "stor"
        if pending_drop[0] == kind:
            pending_drop[0] = None
            return DroppingFile(f, self.cmd_channel)
        return f


def make_handler(base):
    class Handler(base):
        use_sendfile = False
        abstracted_fs = DroppingFS

        def pre_process_command(self, line, cmd, arg):
            if opts.cmdlog:
                with open(opts.cmdlog, "a") as log:
                    log.write((cmd + " " + (arg or "")).rstrip() + "\n")
            if self._drops_at(cmd, arg):
                pending_drop[0] = None
                self.close()
                if opts.exit_after_drop:
                    os._exit(0)
                return
            if cmd == "STOR" and opts.refuse and os.path.basename(arg or "") == opts.refuse:
                self.respond("550 Refused by the test.")
                return
            if cmd == "RNFR" and opts.refuse_rename and os.path.basename(arg or "") == opts.refuse_rename:
                self.respond("550 Renaming refused by the test.")
                return
            if opts.refuse_times and self._sets_time(cmd, arg or ""):
                self.respond("550 Times may not be set here.")
                return
            return super().pre_process_command(line, cmd, arg)

        @staticmethod
        def _sets_time(cmd, arg):
            if cmd == "MFMT":
                return True
            if cmd == "MDTM":  # the setting form: a time before the name
                first = arg.split(" ", 1)[0]
                return " " in arg and len(first) >= 14 and first[:14].isdigit()
            return cmd == "SITE" and arg.upper().startswith("UTIME")

        def _drops_at(self, cmd, arg):
            if pending_drop[0] == "list":
                return cmd in ("LIST", "NLST", "MLSD")
            if pending_drop[0] == "listpath":
                return cmd in ("LIST", "NLST", "MLSD") and bool(arg)
            if pending_drop[0] == "cwd":
                return cmd == "CWD" and self.authenticated and self.fs.cwd != "/"
            return False
    return Handler


if opts.tls == "none":
    handler = make_handler(FTPHandler)
else:
    base = make_handler(TLS_FTPHandler)

    class Handler(base):
        certfile = opts.cert
        keyfile = opts.key
        if opts.tls == "implicit":
            def handle(self):
                self.secure_connection(self.ssl_context)
                self._pbsz = False
                base.handle(self)
    handler = Handler

authorizer = DummyAuthorizer()
authorizer.add_user("user", "secret", opts.root, perm="elradfmwMT")
if opts.anonymous:
    authorizer.add_anonymous(opts.root, perm="elradfmwMT")
handler.authorizer = authorizer
handler.timeout = 600
server = FTPServer(("127.0.0.1", 0), handler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=False)
