#pragma once
// The rules of the FTP settings, proxy and folder dialogs: the port a kind of TLS
// proposes, the time offset in whole hours, the remote folder's delimiters, the proxy's
// kinds and port, and the addresses and results of the folder browser. Pure functions on
// QtCore.
#include <QString>

#include "engine/net/ftp_settings.h"
#include "foundation/string_utils.h"

// The port after the kind of TLS was changed to mode: 21 for none, 990 for TLS from the
// start, the current port for the two explicit kinds.
int FtpPortFor(int mode, int currentPort);
// A typed port of 0 means the standard port.
int FtpPortTyped(int port);

// The offset field shows whole hours (truncated); it is stored in minutes.
int OffsetHours(int minutes);
int OffsetMinutes(int hours);
// The whole hours of the computer's current offset from UTC.
int LocalUtcOffsetHours();

// The remote folder as stored: every "\" becomes "/".
QString RemoteDirectory(const QString& typed);
// The case the names get: upper before lower; only backups change it.
TTextChange FtpCaseMode(bool upper, bool lower, bool backup);

// The proxy field: "server:port" while a proxy is used and named, else empty.
QString ProxyText(bool used, const TFtpProxyParams& proxy);
// The item of "Connection method" for a kind (kinds 0 and 1 show the first item) and back.
int ProxyMethodIndex(TFtpProxyType mode);
TFtpProxyType ProxyMethodOf(int index);
// A proxy port typed as text: true with port for an integer of 0 to 65535.
bool ParseProxyPort(const QString& text, int& port);

// The address shown over the folder tree: "ftp" or "ftps", "://", the host (in brackets
// for IPv6), ":", the port and the folder with a leading "/".
QString FtpBaseAddress(int secureMode, const QString& host, int port, bool ipv6,
                       const QString& folder);
// The folder above root: its last part dropped (a trailing "/" first); "/" at the top.
QString FtpParentFolder(const QString& root);
// The browser's result: root with one trailing "/", then the chosen relative path.
QString FtpChosenFolder(const QString& root, const QString& relative);
