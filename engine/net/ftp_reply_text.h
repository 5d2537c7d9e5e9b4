#pragma once
// What the FTP client reads out of the text of a server's reply: the data port of a
// passive-mode reply and the folder of a folder reply. Pure functions of the text, so
// that whatever a server sends can be checked without a connection.
#include <QString>
#include <cstdint>
#include <optional>

// The port of a 227 reply ("Entering Passive Mode (h1,h2,h3,h4,p1,p2)") or, with
// extended, of a 229 reply ("(|||port|)" with any one delimiter). Nothing when the
// text holds no such group, or when a number is out of its range (a byte above 255, a
// port above 65535) or the port is 0: such a reply names no port the client can use.
// The address a 227 reply names is not read: data goes to the control connection's host.
std::optional<std::uint16_t> PassivePort(const QString& text, bool extended);

// The folder of a 257 reply: the text between its first double quote and the closing
// one, with doubled quotes read as one; empty when there is no quote.
QString QuotedReplyPath(const QString& text);
