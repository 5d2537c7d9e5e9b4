"""An SMTP server that misbehaves in one exchange, on 127.0.0.1 and a free port.

Prints "PORT <n>" when it listens, serves one connection and ends. It greets and answers
every command as a mail sink would, except the EHLO reply, which comes as the mode says:

  flood  "250-" lines without end (until the client goes or 400 MiB are sent)
  drip   the reply one byte at a time, a quarter of a second apart, then the rest of
         the session as usual: a client without a deadline for the whole exchange
         sends its mail after all

  smtp_fault_server.py MODE
"""
import socket
import sys
import time

mode = sys.argv[1]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
print("PORT %d" % server.getsockname()[1], flush=True)
conn, _ = server.accept()
lines = conn.makefile("rb")


def ehlo_reply():
    if mode == "flood":
        block = b"250-" + b"x" * 60 + b"\r\n"
        block *= 1024
        for _ in range(400 * 1024 * 1024 // len(block)):
            conn.sendall(block)
    else:
        for byte in b"250-fault.example.org\r\n250 8BITMIME\r\n":
            conn.sendall(bytes([byte]))
            time.sleep(0.25)


try:
    conn.sendall(b"220 fault.example.org ESMTP\r\n")
    for line in lines:
        verb = line.split(b" ", 1)[0].strip().upper()
        if verb == b"EHLO":
            ehlo_reply()
        elif verb == b"DATA":
            conn.sendall(b"354 go on\r\n")
            for body in lines:
                if body == b".\r\n":
                    break
            conn.sendall(b"250 queued\r\n")
        elif verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            break
        else:
            conn.sendall(b"250 ok\r\n")
except OSError:
    pass
