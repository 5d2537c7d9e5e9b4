"""A scripted FTP server for the client's protocol cases, on 127.0.0.1 and a free port.

Prints "PORT <n>" when it listens and serves connections one after the other. Every
command line received is appended to the command log. Replies come from the rules
file (JSON: a list of {"command": "VERB [ARG]", "reply": "...", "close": bool,
"times": n}); the first rule whose command matches the line's start is used, "times"
times (default once). Without a rule a few commands have stock answers; LIST sends the
names of the JSON list "files" over a passive data connection.

  ftp_script_server.py RULES.json COMMANDS.log
"""
import json
import socket
import sys

rules_file, log_file = sys.argv[1], sys.argv[2]
with open(rules_file) as f:
    setup = json.load(f)
rules = setup.get("rules", [])
files = setup.get("files", [])

server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
print("PORT %d" % server.getsockname()[1], flush=True)


def stock(line, state):
    verb = line.split(" ", 1)[0].upper()
    arg = line[len(verb) + 1:]
    if verb == "USER":
        return "331 Password required."
    if verb == "PASS":
        return "230 Logged in."
    if verb == "FEAT":
        return "211-Features:\r\n UTF8\r\n211 End"
    if verb == "PWD":
        return '257 "%s" is the current directory.' % state["cwd"]
    if verb == "CWD":
        state["cwd"] = arg if arg.startswith("/") else state["cwd"].rstrip("/") + "/" + arg
        return "250 OK."
    if verb == "CDUP":
        state["cwd"] = state["cwd"].rsplit("/", 1)[0] or "/"
        return "250 OK."
    if verb == "RNFR":
        return "350 Ready for RNTO."
    if verb == "QUIT":
        return "221 Bye."
    return "200 OK."


def serve(conn):
    state = {"cwd": "/", "listener": None}
    reader = conn.makefile("rb")
    conn.sendall(b"220 Scripted server ready.\r\n")
    for raw in reader:
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        with open(log_file, "a") as log:
            log.write(line + "\n")
        verb = line.split(" ", 1)[0].upper()
        rule = next((r for r in rules if r.get("times", 1) > 0
                     and line.upper().startswith(r["command"].upper())), None)
        if verb == "PASV" and rule is None:
            state["listener"] = socket.socket()
            state["listener"].bind(("127.0.0.1", 0))
            state["listener"].listen(1)
            port = state["listener"].getsockname()[1]
            conn.sendall(("227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n"
                          % (port >> 8, port & 255)).encode())
            continue
        if rule is not None:
            rule["times"] = rule.get("times", 1) - 1
            if rule.get("reply"):
                conn.sendall((rule["reply"] + "\r\n").encode())
            if rule.get("close"):
                conn.close()
                return
            continue
        if verb in ("LIST", "MLSD") and state["listener"] is not None:
            conn.sendall(b"150 Here it comes.\r\n")
            data, _ = state["listener"].accept()
            for name in files:
                data.sendall(("-rw-r--r-- 1 u g 1 Jan 01 2020 %s\r\n" % name).encode())
            data.close()
            conn.sendall(b"226 Done.\r\n")
            continue
        conn.sendall((stock(line, state) + "\r\n").encode())
        if verb == "QUIT":
            conn.close()
            return
    conn.close()


while True:
    connection, _ = server.accept()
    try:
        serve(connection)
    except OSError:
        pass
