#pragma once
// Picture files are replaced, never deleted first: the new content goes to a
// temporary file beside the target and is renamed over it only after every
// byte was written, so a failed save keeps the old picture.
#include <QByteArray>
#include <QString>

// An existing file is found without regard to case. Creates missing parent
// folders; raises EFCreateError naming the file when the write fails, leaving
// the old file as it was and no temporary file.
void ReplacePictureFile(const QString& FileName, const QByteArray& Bytes);
