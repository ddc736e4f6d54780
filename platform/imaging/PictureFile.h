#pragma once
// Picture and layout files are replaced, never deleted first: the new content
// goes to a temporary file beside the target and is renamed over it only
// after every byte was written, so a failed save keeps the old file.
#include <QByteArray>
#include <QString>

// Creates missing parent folders; raises EFCreateError naming the file when
// the write fails, leaving the old file as it was and no temporary file.
void ReplacePictureFile(const QString& FileName, const QByteArray& Bytes);

// Tests make the writes of this process fail after Bytes bytes, as a full
// disk would; a negative value ends that.
void FailPictureWritesAfterForTest(qint64 Bytes);
