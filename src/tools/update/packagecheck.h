// What an update package must pass before anything of it is written or run: its Ed25519
// signature, and entry names that keep every file inside the folder it is unpacked into.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace com { namespace vorlen { namespace pinwell { namespace update {

// True when `signatureBase64` (Base64 of 64 bytes, blanks around it allowed) is an Ed25519
// signature of `data` under `publicKeyBase64` (Base64 of 32 bytes). Anything malformed, an
// empty key included, is false.
bool signatureVerifies(const QByteArray &data, const QByteArray &signatureBase64, const QString &publicKeyBase64);

// The entry names of a ZIP archive as its central directory stores them, in archive order,
// unaltered. False when the directory cannot be read.
bool zipEntryNames(const QByteArray &archive, QStringList *names);

// A name that stays below the folder it is joined to: relative, not empty, without "." or
// ".." steps (either slash counts as a separator) and without a drive letter.
bool isContainedEntryName(const QString &name);

}}}} // namespace com::vorlen::pinwell::update
