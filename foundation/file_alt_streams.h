#pragma once
// Whether a folder keeps alternate data streams: the file system that holds it (or,
// for a folder not made yet, its nearest existing parent) takes user.* extended
// attributes. Asked of the file system itself, without writing anything. Any thread.
#include <QString>

bool KeepsAltStreams(const QString& folder);
