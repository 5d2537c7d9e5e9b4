#pragma once
// Digests of a stream (MD5, SHA-1, SHA-256), computed in large chunks, with an
// optional progress handler and a flag that stops the computation.
#include <QIODevice>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

// Algorithm numbers; any other number is taken as MD5.
constexpr int kHashMd5 = 0;
constexpr int kHashSha1 = 1;
constexpr int kHashSha256 = 2;

// Set by a progress handler or another thread to stop HashFromStream; cleared by
// HashFromStream when it starts and tested before every chunk.
extern std::atomic<bool> HashAbort;

// Progress phases: 0 once before the first chunk (value: the stream size),
// 3 after every read (the bytes just read), 2 after that (the stream position),
// 1 once at the end (the stream size).
using THashProgress = std::function<void(std::uint8_t phase, qint64 value)>;

// Hashes stream from its position to its end, reading ChunkSize bytes at a time.
// Digest receives lower-case hexadecimal digits, two per byte, or empty text when
// HashAbort was set. A read that delivers nothing before the end (a stream that
// shrank or failed) ends the loop, and the digest then covers what was read.
// Runs on the calling thread; the handler is called on it.
void HashFromStream(int Algorithm, QIODevice& Stream, qint64 ChunkSize, QString& Digest,
                    const THashProgress& Progress = nullptr);
