#pragma once
// An FTP destination (or the FTP source of a tool task) and its INI sections: the
// connection in a section named by the caller ("Ftp" in every task file) and the
// proxy always in [Proxy] of the same file.
#include <QString>
#include <cstdint>

#include "engine/net/ftp_settings.h"

class TUnicodeIniFile;

// The defaults; Caption is left as it is. TimeOffset becomes the local time zone's
// current offset from UTC in minutes.
void InitFtpParams(TFtpParams& params);
// Reads the section and [Proxy] into params; keys that are missing give the
// defaults, two of which depend on the values params held before the call.
void ReadFtpParams(const TUnicodeIniFile& ini, const QString& section, TFtpParams& params);
// Erases the section (keeping its place) and writes it; [Proxy] is overwritten key
// by key, so that its other keys stay.
void WriteFtpParams(TUnicodeIniFile& ini, const QString& section, const TFtpParams& params);
// "ftp://host:port/folder" ("ftps" with TLS, the host in brackets with IPv6); empty
// without a host.
QString FtpParamsToUrl(const TFtpParams& params, const QString& folder);
QString FtpUrl(const TFtpParams& params);
// FtpUrl of the section "Ftp" of an open file.
QString ReadFtpUrl(const TUnicodeIniFile& ini);
// FtpUrl of the section "Ftp" of a task file.
QString GetTaskFtpUrl(const QString& taskFile);
// A missing file gives InitFtpParams; otherwise the section "Ftp" is read into
// params as it stands (callers initialise it first).
void LoadFtpParams(const QString& fileName, TFtpParams& params);

// Stored form of TimeOffset: the offset shifted by 720 minutes, bit 4096 set when
// the offset is applied.
std::int32_t EncodeTimeOffset(std::int32_t offset, bool use);
void DecodeTimeOffset(std::int32_t stored, std::int32_t& offset, bool& use);
