#pragma once
// Reads one named section of an ELF64 little-endian file (our binaries keep
// their version record in ".quorbel_version").
#include <QByteArray>
#include <QString>

#include <optional>

// The section's bytes; nullopt when the file is no such ELF file, is damaged or lacks the section.
std::optional<QByteArray> ReadElfSection(const QString& FileName, const QByteArray& SectionName);
