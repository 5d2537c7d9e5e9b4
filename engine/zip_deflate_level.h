#pragma once
// The deflate level of zip archive entries: zlib's default level searching each hash
// chain a quarter further (160 steps instead of 128). An archive's entries carry the
// whole path of every file as their names, and the archive is still to come out no
// larger than the common zip tool's; text deflated this way is 0.04 to 0.1 % smaller.
// The archive deflates on every core, so the longer search costs it little time; gzip
// files keep the default level, whose speed is what they are measured by.
//
// A value of TZCompressionLevel's underlying type beside its named levels, so that it
// travels wherever a level does (the copy workers, block deflate, whole pieces); only
// engine/compression_stream.cpp reads it.
#include "engine/compression_stream.h"

inline constexpr TZCompressionLevel kZipEntryLevel = static_cast<TZCompressionLevel>(4);
