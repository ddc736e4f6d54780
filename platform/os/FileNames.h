#pragma once
// File names as the program's stored values and outside files write them: any
// case, "\" or "/" between folders. Every file is looked up without regard to
// case before it is opened or created.
#include <QString>


// The path with every component that exists in its on-disk spelling; the exact
// spelling wins, components that do not exist stay as given. Two entries that
// differ only in case, neither spelled exactly, raise EInOutError.
QString ResolvePathNoCase(const QString& Path);
// True and the on-disk path when the file or folder exists in any case.
bool FindFileNoCase(const QString& Path, QString& Found);
bool FileExistsNoCase(const QString& Path);

// Joins stored path pieces, accepting "\" and "/" in them, into a platform path.
QString JoinPath(const QString& Base, const QString& Rel);
QString JoinPath(const QString& Base, const QString& Rel1, const QString& Rel2);
// "\" and "/" of a stored value turned into the platform's separator.
QString NativePath(const QString& Stored);

// The last component of a name taken from outside (split at "\" and "/");
// false for "", ".", ".." and names with control characters.
bool SafeBaseName(const QString& Name, QString& Result);
