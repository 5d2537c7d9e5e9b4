#pragma once
// Protection of the passwords and other secrets that settings and task files store.
//
// A text becomes: a length prefix, the text's bytes, random filler characters up to
// a fixed length; all of it encrypted as one TEncryption stream (salt, verifier,
// data, code) under the program key; written as Ascii85 or as upper-case hexadecimal
// digits. Reading reverses it and never raises: a wrong key or damaged text gives an
// empty result, which callers take for an empty password.
//
// All texts are bytes: callers convert to and from UTF-8 themselves. All functions
// may be called from any thread.
#include <QByteArray>

#include "foundation/registry.h"

// The key material that the program key is built from: 48 hexadecimal digits. It is
// a setting rather than a constant of the program, so that an installation can choose
// its own; every installation that shares settings and task files must use the same.
inline constexpr char kDefaultKeyMaterial[] = "446F2E819E7B1884391DA9D9B15EB2B1238C9B4CE3707604";

// The key material in use; kDefaultKeyMaterial until the program's start-up loads the
// configured value (before any stored password is read or written). An empty value
// restores the default.
QByteArray ProgramKeyMaterial();
void SetProgramKeyMaterial(const QByteArray& material);

// The setting: the value "KeyMaterial" of the key "Software\Korvane6" in the registry
// stand-in, the user's file before the machine's. Makes it the key material in use;
// without a value of 48 hexadecimal digits the default stays. Returns whether a
// configured value was taken.
bool LoadProgramKeyMaterial(const TRegistryStandIn& registry = TRegistryStandIn());

// The key built from key material: byte 0 of the unscrambled material is the key's
// length (at most 11), the key follows. Empty material gives an empty key.
QByteArray UnscrambleKey(const QByteArray& material);
// UnscrambleKey(ProgramKeyMaterial()).
QByteArray ProgramKey();

// The printable form of prefix(prefixLength) + text, encrypted under key (unencrypted
// with an empty key), as hexadecimal digits when hex, else Ascii85.
QByteArray EncodeCryptText(const QByteArray& key, const QByteArray& text, int prefixLength,
                           bool hex);
// The text behind a printable form, or empty when decoding or authentication fails.
QByteArray DecodeCryptText(const QByteArray& key, const QByteArray& printable, bool hex);

// The text cut to `length` bytes, padded with filler so that prefix and text make
// `length` bytes; empty for an empty text. Settings and task files store passwords
// with length 64 in Ascii85.
QByteArray EncryptToLength(const QByteArray& key, const QByteArray& text, int length, bool hex);
// The text padded with filler to 32 bytes when shorter; empty for an empty text. Task
// files store protected commands this way in hexadecimal.
QByteArray EncryptString(const QByteArray& key, const QByteArray& text, bool hex);
// Empty for an empty input, else DecodeCryptText.
QByteArray DecryptString(const QByteArray& key, const QByteArray& printable, bool hex);
QByteArray DecryptText(const QByteArray& key, const QByteArray& printable, bool hex);
