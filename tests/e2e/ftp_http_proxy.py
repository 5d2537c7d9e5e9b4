"""An HTTP proxy that only tunnels (CONNECT), for the FTP client's proxy case.

Prints "PORT <n>" when it listens. Asks for "Proxy-Authorization: Basic" with the
user "proxy" and the password "pw"; appends each tunnelled target to the log.

  ftp_http_proxy.py TARGETS.log
"""
import base64
import socket
import sys
import threading

log_file = sys.argv[1]
expected = "Basic " + base64.b64encode(b"proxy:pw").decode()


def pipe(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    finally:
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def handle(client):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = client.recv(1)
        if not chunk:
            client.close()
            return
        head += chunk
    lines = head.decode("latin-1").split("\r\n")
    method, target = lines[0].split(" ")[:2]
    headers = {l.split(":", 1)[0].lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
    if method != "CONNECT" or headers.get("proxy-authorization") != expected:
        client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")
        client.close()
        return
    host, port = target.rsplit(":", 1)
    upstream = socket.create_connection((host, int(port)))
    with open(log_file, "a") as log:
        log.write(target + "\n")
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(16)
print("PORT %d" % server.getsockname()[1], flush=True)
while True:
    conn, _ = server.accept()
    threading.Thread(target=handle, args=(conn,), daemon=True).start()
