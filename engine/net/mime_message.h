#pragma once
// Composition of one Internet mail message in the form it is transmitted: headers,
// text parts, attachments.
//
// Text parts are always UTF-8. A text part goes as "7bit" when it is plain ASCII, as
// "8bit" only when the receiver accepts 8-bit data (the server offers 8BITMIME), and
// as quoted-printable otherwise; a line longer than SMTP allows forces
// quoted-printable too. Header texts that are not plain ASCII become encoded words
// (UTF-8, base64); attachment file names are given both as an encoded word (name=)
// and in the parameter form for non-ASCII values (filename*=utf-8''...).
//
// A header value that holds a line break is refused: it could smuggle in headers or
// recipients. Pure functions; any thread.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The kind of the message's text.
enum class TContentType : std::uint8_t {
  ctAscii = 0,  // one plain-text part (sent as UTF-8 all the same)
  ctHtml = 1,   // an HTML part, with the plain text as its alternative when there is one
  ctUtf8 = 2    // one plain-text part in UTF-8
};

enum class TMessagePriority : std::uint8_t {
  mpHighest = 0,
  mpHigh = 1,
  mpNormal = 2,
  mpLow = 3,
  mpLowest = 4
};

struct TMailAddress {
  QString Name;     // display name, may be empty
  QString Address;  // "user@host"
  friend bool operator==(const TMailAddress&, const TMailAddress&) = default;
};

struct TMailHeader {
  QString Name;
  QString Value;
};

// Everything a message is made of.
struct TMailContent {
  TMailAddress From;
  QList<TMailAddress> To;
  QList<TMailAddress> Cc;
  QList<TMailAddress> Bcc;  // checked like the others, but never part of the message
  QString Subject;
  QStringList Body;
  QStringList HTMLBody;
  TContentType ContentType = TContentType::ctAscii;
  TMessagePriority Priority = TMessagePriority::mpNormal;
  QList<TMailHeader> ExtraHeaders;
  // "file name" or "file name|content type" (see AttachmentContentType).
  QStringList Attachments;
  QDateTime Date;
  QString Domain;  // right-hand side of the Message-ID
};

struct TComposedMessage {
  QByteArray Data;        // CR LF line ends, not yet dot-stuffed
  bool EightBit = false;  // a part went as "8bit": the transfer must announce 8BITMIME
};

// The addresses of a comma-separated list; items are "user@host", "<user@host>" or
// "Name <user@host>" (a name may be quoted). Empty items are skipped.
QList<TMailAddress> ParseAddressList(const QString& text);

// Content type of an attachment: typePart empty gives the type known for the file
// name's extension ("application/octet-stream" when none), a typePart holding "/" is
// taken as it is, any other typePart becomes "application/" + typePart.
QString AttachmentContentType(const QString& fileName, const QString& typePart);

// A header name is printable ASCII without blank or colon; a header value holds no
// CR and no LF.
bool IsValidHeaderName(const QString& name);
bool IsValidHeaderValue(const QString& value);

// Composes content. eightBitAllowed: the receiver accepts 8-bit text. On failure (a
// header value with a line break, an attachment that cannot be read) returns false
// with a translated reason in error.
bool ComposeMessage(const TMailContent& content, bool eightBitAllowed, TComposedMessage& out,
                    QString& error);
