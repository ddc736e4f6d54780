#pragma once
// Page checksums for the table files. SQLite keeps none, so a flipped bit in
// a page read as a wrong value without any error. Every connection of the
// engine opens its files through a file layer of ours: in a file whose
// header reserves 8 bytes at the end of each page, a page is sealed with the
// checksum of the rest of it when it is written, and a page read whole whose
// checksum does not match fails with SQLITE_IOERR_DATA, which the engine
// raises as a damaged file. A file of the older layout, made before there
// were checksums, has no reserved bytes; it reads and writes as it is and
// the engine converts it at its first write. A file whose recorded layout
// has checksums but whose header lacks the reserve is damaged, never
// converted: the engine refuses it before it reads a row.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace EngineSql {

// The bytes each page keeps for its checksum.
constexpr int ChecksumBytes = 8;

// The name of the file layer every engine connection opens its files with;
// registered with SQLite at the first call.
const char* ChecksumVfsName();

// Writes the checksum of a page into its last ChecksumBytes; whether a page
// holds the checksum of its content.
void SealPage(unsigned char* Page, int PageSize);
bool PageSealed(const unsigned char* Page, int PageSize);

// The file change counter as SQLite itself last read it under a lock, or
// wrote it, in the file of Schema. SQLite rereads it with every lock it
// takes outside a transaction, before it reads a page, so after a statement
// it names the commit whose rows the statement read: when Serial advanced
// during the statement, or when the file's lock was held throughout (no
// other station commits while it is). False for a file outside the layer.
struct SeenCounter {
    uint32_t Counter = 0;
    uint64_t Serial = 0;  // grows with every counter seen, in any file
    bool Locked = false;  // the file holds a lock now
};
bool LastSeenCounter(sqlite3* Db, const char* Schema, SeenCounter& Out);

// Whether the file of Schema keeps page checksums, from its header.
bool HasChecksums(sqlite3* Db, const char* Schema);

// Makes a new file, before anything is written into it, keep page checksums.
void RequestChecksums(sqlite3* Db, const char* Schema);

// Rewrites the file of Schema with page checksums, in a transaction of its
// own (VACUUM, which keeps every row id). Returns SQLite's result code.
int AddChecksums(sqlite3* Db, const char* Schema);

// Makes a new file that receives the pages of From's file (the backup API's
// copy) seal them as that file does, even when a page is written before the
// page 1 that says so.
void TakeLayoutOf(sqlite3* Db, const char* Schema, sqlite3* From, const char* FromSchema);

// The numbers of the pages of Schema's file whose checksum does not match,
// read past the check; none for a file without checksums. The caller holds
// a read lock on the file.
std::vector<uint32_t> PagesFailingChecksum(sqlite3* Db, const char* Schema);

// The same for the bytes of a whole file that SQLite cannot open, read
// without a lock: page 1 may be the damaged one.
std::vector<uint32_t> PagesFailingChecksum(const unsigned char* File, size_t Size);

}  // namespace EngineSql
