#pragma once
// Copying, moving and deleting files and folder trees as the desktop shell would,
// with deletion into the trash when asked. The flags that choose confirmations,
// progress and error windows reach the windows a program installed
// (foundation/shell_operation_ui.h); without them, or off the application's thread,
// nothing is asked. The owner window is only carried along. A declined question or a
// cancelled progress gives ERROR_CANCELLED (1223) with nothing further done. Nothing
// throws; call from any thread.
#include <QString>
#include <QStringList>
#include <cstdint>

// Flags of the operations.
constexpr std::uint32_t FOF_MULTIDESTFILES = 0x0001;
constexpr std::uint32_t FOF_SILENT = 0x0004;
constexpr std::uint32_t FOF_NOCONFIRMATION = 0x0010;
constexpr std::uint32_t FOF_ALLOWUNDO = 0x0040;  // delete into the trash
constexpr std::uint32_t FOF_FILESONLY = 0x0080;
constexpr std::uint32_t FOF_SIMPLEPROGRESS = 0x0100;
constexpr std::uint32_t FOF_NOCONFIRMMKDIR = 0x0200;
constexpr std::uint32_t FOF_NOERRORUI = 0x0400;
constexpr std::uint32_t FOF_NO_CONNECTED_ELEMENTS = 0x2000;
constexpr std::uint32_t FOFX_EARLYFAILURE = 0x00100000;

// Operations.
constexpr int FO_MOVE = 1;
constexpr int FO_COPY = 2;
constexpr int FO_DELETE = 3;
constexpr int FO_RENAME = 4;

// Operation FO_DELETE deletes Source (a file, or a folder with its tree) and
// ignores Dest; FO_COPY copies Source to Dest (the path of the copy, its folder
// created when missing); any other value moves it there. Returns 0, or the
// negative status 0x80070000 | the Windows error code.
qint32 ShellItemOperation(quintptr OwnerWindow, const QString& Source, const QString& Dest,
                          std::uint32_t Flags, int Operation);
qint32 ShellItemCopy(quintptr OwnerWindow, const QString& Source, const QString& Dest, bool Silent);
qint32 ShellItemDeleteFile(quintptr OwnerWindow, const QString& File, bool ToRecycleBin,
                           bool Silent);
qint32 ShellItemDeleteDir(quintptr OwnerWindow, const QString& Folder, bool ToRecycleBin,
                          bool Silent);

// Each name of FromList is deleted (FO_DELETE), or copied, moved or renamed
// (FO_COPY, FO_MOVE, FO_RENAME) to ToList: with FOF_MULTIDESTFILES the entry of
// ToList at the same place, else into the one folder ToList names. Stops at the
// first failure. Returns 0 or that failure's Windows error code.
int ShellFileOperation(quintptr OwnerWindow, const QStringList& FromList, const QStringList& ToList,
                       std::uint32_t Flags, int Function, const QString& ProgressTitle);
int ShellCopyFiles(quintptr OwnerWindow, const QStringList& From, const QStringList& To,
                   bool Silent, const QString& ProgressTitle);
int ShellDeleteFiles(quintptr OwnerWindow, const QStringList& Files, const QString& ProgressTitle,
                     bool Silent, bool ToRecycleBin);
int ShellDeleteDir(quintptr OwnerWindow, const QString& Folder, const QString& ProgressTitle,
                   bool Silent, bool ToRecycleBin);
