#pragma once
// Files that other programs read while we write them (ini files, the registry
// stand-in) are replaced whole: written to a temporary file beside them and
// renamed over them, so a reader sees the old or the new content, never a part.
#include <QByteArray>
#include <QString>

// Creates missing parent folders; raises EFCreateError when the file cannot be
// written (the old content then stays as it was).
void WriteFileAtomically(const QString& Path, const QByteArray& Bytes);

// Flushes the file or folder to the disk (a folder: the names it holds);
// false when it cannot be opened or the flush fails.
bool SyncToDisk(const QString& Path);
