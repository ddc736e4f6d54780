#include "platform/engine/sqlite/ChecksumVfs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

namespace EngineSql {

namespace {

constexpr int HeaderBytes = 100;
constexpr int ReservedByteAt = 20;

// A little-endian word, as the file keeps it on any machine; read with one
// load, which the summing loop needs to run at speed.
uint32_t Word(const unsigned char* P)
{
    uint32_t W;
    std::memcpy(&W, P, sizeof W);
    if constexpr (std::endian::native == std::endian::big)
        W = __builtin_bswap32(W);
    return W;
}

void PutWord(unsigned char* P, uint32_t W)
{
    for (int i = 0; i < 4; ++i)
        P[i] = static_cast<unsigned char>(W >> (8 * i));
}

// Two sums over the page's 32-bit words, stored in 8 bytes: the plain sum,
// which any single flipped bit changes (it cannot overflow 64 bits, and a
// flip moves it by less than 2^32), and the sum of the running sums taken
// after every 64 bytes, which also changes when stretches trade places or
// two flips cancel in the plain sum. Both start at one, so a page of zeros,
// as a crash can leave in a file, does not pass. Summed in stretches of 64
// bytes, the compiler adds many words at once: every page read pays this.
void Checksum(const unsigned char* Page, int PageSize, unsigned char* Out)
{
    constexpr int Stretch = 64;
    const int Count = PageSize - ChecksumBytes;
    uint64_t Sum = 1, Running = 1;
    int i = 0;
    for (; i + Stretch <= Count; i += Stretch) {
        uint64_t Part = 0;
        for (int j = 0; j < Stretch; j += 4)
            Part += Word(Page + i + j);
        Sum += Part;
        Running += Sum;
    }
    for (; i + 4 <= Count; i += 4) {
        Sum += Word(Page + i);
        Running += Sum;
    }
    PutWord(Out, static_cast<uint32_t>(Sum));
    PutWord(Out + 4, static_cast<uint32_t>(Running ^ (Running >> 32)));
}

bool ValidPageSize(int Size)
{
    return Size >= 512 && Size <= 65536 && (Size & (Size - 1)) == 0;
}

bool IsHeader(const void* Bytes, int Amount)
{
    return Amount >= HeaderBytes && std::memcmp(Bytes, "SQLite format 3", 16) == 0;
}

int HeaderPageSize(const unsigned char* Header)
{
    const int Size = Header[16] << 8 | Header[17];
    return Size == 1 ? 65536 : Size;
}

// A file of the engine as SQLite opens it: the file of the real layer
// follows this one in the same allocation.
struct PageFile {
    sqlite3_file Base;
    sqlite3_file* Real;
    int PageSize;
    bool MainDb;        // journals and temporary files carry no checksums
    bool Checksummed;   // the layout of the header last seen
    bool Converting;    // pages of both layouts are read while the file is rewritten
    int LockLevel;      // as SQLite last set it through this layer
    uint32_t Counter;   // the change counter SQLite last read under a lock, or wrote
    uint64_t CounterSerial;
    // The file's size by the 16 bytes from the change counter on, which
    // SQLite reads with every lock it takes (see FileSize).
    uint64_t Locks;                      // shared locks taken so far
    uint64_t VersionLock;                // the lock the bytes below were read under
    unsigned char Version[16];
    bool SizeKnown;
    unsigned char SizeVersion[16];
    sqlite3_int64 Size;
};

// Counts every change counter seen, so a caller can tell whether one was
// seen since it last looked. Connections may live on several threads.
std::atomic<uint64_t> CountersSeen{0};

uint32_t BigEndian(const unsigned char* P)
{
    return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | P[3];
}

constexpr int CounterAt = 24;

void SeeCounter(PageFile* P, const unsigned char* Bytes)
{
    P->Counter = BigEndian(Bytes);
    P->CounterSerial = ++CountersSeen;
}

sqlite3_vfs* RealVfs = nullptr;
sqlite3_vfs Layer;
extern const sqlite3_io_methods Methods;

PageFile* Of(sqlite3_file* F)
{
    return reinterpret_cast<PageFile*>(F);
}

const sqlite3_io_methods* RealMethods(sqlite3_file* F)
{
    return Of(F)->Real->pMethods;
}

void Learn(PageFile* P, const unsigned char* Header)
{
    if (ValidPageSize(HeaderPageSize(Header)))
        P->PageSize = HeaderPageSize(Header);
    P->Checksummed = Header[ReservedByteAt] == ChecksumBytes;
}

bool WholePage(const PageFile* P, int Amount, sqlite3_int64 Offset)
{
    return P->PageSize > 0 && Amount == P->PageSize && Offset % Amount == 0;
}

int Close(sqlite3_file* F)
{
    return RealMethods(F)->xClose(Of(F)->Real);
}

int Read(sqlite3_file* F, void* Buffer, int Amount, sqlite3_int64 Offset)
{
    PageFile* P = Of(F);
    const int Rc = P->Real->pMethods->xRead(P->Real, Buffer, Amount, Offset);
    if (!P->MainDb || Rc != SQLITE_OK)
        return Rc;
    const auto* Bytes = static_cast<const unsigned char*>(Buffer);
    // Only the header read at the open and page 1 read whole tell the
    // layout: a larger read (the copy's, without a lock) may meet a page 1
    // that was written but never committed.
    if (Offset == 0 && !P->Converting && IsHeader(Bytes, Amount) &&
        (Amount == HeaderBytes || Amount == HeaderPageSize(Bytes)))
        Learn(P, Bytes);
    // SQLite's own reads of the counter under a lock: the 16 bytes from it
    // that it compares with every new lock, or page 1 read whole. A read
    // without a lock (the copy's, the engine's own look at the header) may
    // meet a commit under way and tells nothing here.
    if (P->LockLevel >= SQLITE_LOCK_SHARED && Offset == CounterAt && Amount == 16) {
        std::memcpy(P->Version, Bytes, sizeof P->Version);
        P->VersionLock = P->Locks;
    }
    if (P->LockLevel >= SQLITE_LOCK_SHARED &&
        ((Offset == CounterAt && Amount == 16) ||
         (Offset == 0 && Amount > HeaderBytes && IsHeader(Bytes, Amount) && Amount == HeaderPageSize(Bytes))))
        SeeCounter(P, Bytes + (CounterAt - Offset));
    if (P->Checksummed && !P->Converting && WholePage(P, Amount, Offset) && !PageSealed(Bytes, Amount))
        return SQLITE_IOERR_DATA;
    return SQLITE_OK;
}

int Write(sqlite3_file* F, const void* Buffer, int Amount, sqlite3_int64 Offset)
{
    PageFile* P = Of(F);
    P->SizeKnown = false;
    if (P->MainDb) {
        const auto* Bytes = static_cast<const unsigned char*>(Buffer);
        // Page 1 written tells the layout of the pages after it, also while
        // a rollback writes the old layout back over a conversion.
        if (Offset == 0 && IsHeader(Bytes, Amount)) {
            Learn(P, Bytes);
            SeeCounter(P, Bytes + CounterAt);
        }
        if (P->Checksummed && WholePage(P, Amount, Offset)) {
            // SQLite's own page stays as it is: the checksum goes into a copy.
            thread_local std::vector<unsigned char> Sealed;
            Sealed.assign(Bytes, Bytes + Amount);
            SealPage(Sealed.data(), Amount);
            return P->Real->pMethods->xWrite(P->Real, Sealed.data(), Amount, Offset);
        }
    }
    return P->Real->pMethods->xWrite(P->Real, Buffer, Amount, Offset);
}

int Truncate(sqlite3_file* F, sqlite3_int64 Size)
{
    Of(F)->SizeKnown = false;
    return RealMethods(F)->xTruncate(Of(F)->Real, Size);
}

int Sync(sqlite3_file* F, int Flags)
{
    return RealMethods(F)->xSync(Of(F)->Real, Flags);
}

// SQLite asks for the file's size with every lock it takes outside a
// transaction, right after it read the 16 bytes from the change counter on
// to see whether its page cache still holds. Every commit changes those
// bytes, and a crashed writer's pages are rolled back before they are read,
// so under a shared lock with the same bytes as when the size was last
// asked the file is the same commit, of the same size: the cache SQLite
// keeps by those bytes rests on the same rule. Any write or truncation
// through this file, and any lock above shared, asks the file again.
bool SizeStillKnown(const PageFile* P)
{
    return P->MainDb && P->SizeKnown && P->LockLevel == SQLITE_LOCK_SHARED && P->VersionLock == P->Locks &&
           std::memcmp(P->SizeVersion, P->Version, sizeof P->Version) == 0;
}

int FileSize(sqlite3_file* F, sqlite3_int64* Size)
{
    PageFile* P = Of(F);
    if (SizeStillKnown(P)) {
        *Size = P->Size;
        return SQLITE_OK;
    }
    const int Rc = P->Real->pMethods->xFileSize(P->Real, Size);
    P->SizeKnown = false;
    if (Rc == SQLITE_OK && P->MainDb && P->LockLevel == SQLITE_LOCK_SHARED && P->VersionLock == P->Locks) {
        P->Size = *Size;
        std::memcpy(P->SizeVersion, P->Version, sizeof P->Version);
        P->SizeKnown = true;
    }
    return Rc;
}

int Lock(sqlite3_file* F, int Level)
{
    PageFile* P = Of(F);
    const int Before = P->LockLevel;
    const int Rc = P->Real->pMethods->xLock(P->Real, Level);
    if (Rc != SQLITE_OK)
        return Rc;
    P->LockLevel = Level;
    if (Before < SQLITE_LOCK_SHARED && Level >= SQLITE_LOCK_SHARED)
        ++P->Locks;
    if (Level > SQLITE_LOCK_SHARED)
        P->SizeKnown = false;
    return Rc;
}

int Unlock(sqlite3_file* F, int Level)
{
    // Taken as let go even when the call fails: a lock that may be gone
    // vouches for nothing.
    Of(F)->LockLevel = Level;
    return RealMethods(F)->xUnlock(Of(F)->Real, Level);
}

int CheckReservedLock(sqlite3_file* F, int* Out)
{
    return RealMethods(F)->xCheckReservedLock(Of(F)->Real, Out);
}

int FileControl(sqlite3_file* F, int Op, void* Arg)
{
    return RealMethods(F)->xFileControl(Of(F)->Real, Op, Arg);
}

int SectorSize(sqlite3_file* F)
{
    return RealMethods(F)->xSectorSize(Of(F)->Real);
}

int DeviceCharacteristics(sqlite3_file* F)
{
    return RealMethods(F)->xDeviceCharacteristics(Of(F)->Real);
}

int ShmMap(sqlite3_file* F, int Region, int Size, int Extend, void volatile** Out)
{
    const sqlite3_io_methods* M = RealMethods(F);
    return M->iVersion >= 2 ? M->xShmMap(Of(F)->Real, Region, Size, Extend, Out) : SQLITE_IOERR;
}

int ShmLock(sqlite3_file* F, int Offset, int Count, int Flags)
{
    const sqlite3_io_methods* M = RealMethods(F);
    return M->iVersion >= 2 ? M->xShmLock(Of(F)->Real, Offset, Count, Flags) : SQLITE_IOERR;
}

void ShmBarrier(sqlite3_file* F)
{
    const sqlite3_io_methods* M = RealMethods(F);
    if (M->iVersion >= 2)
        M->xShmBarrier(Of(F)->Real);
}

int ShmUnmap(sqlite3_file* F, int Delete)
{
    const sqlite3_io_methods* M = RealMethods(F);
    return M->iVersion >= 2 ? M->xShmUnmap(Of(F)->Real, Delete) : SQLITE_OK;
}

// A table file is never mapped: a page read from a mapping would pass no check.
int Fetch(sqlite3_file* F, sqlite3_int64 Offset, int Amount, void** Out)
{
    const sqlite3_io_methods* M = RealMethods(F);
    if (Of(F)->MainDb || M->iVersion < 3) {
        *Out = nullptr;
        return SQLITE_OK;
    }
    return M->xFetch(Of(F)->Real, Offset, Amount, Out);
}

int Unfetch(sqlite3_file* F, sqlite3_int64 Offset, void* Page)
{
    const sqlite3_io_methods* M = RealMethods(F);
    if (Of(F)->MainDb || M->iVersion < 3)
        return SQLITE_OK;
    return M->xUnfetch(Of(F)->Real, Offset, Page);
}

const sqlite3_io_methods Methods = {3,         Close,     Read,        Write,    Truncate,    Sync,     FileSize,
                                    Lock,      Unlock,    CheckReservedLock, FileControl, SectorSize,
                                    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* F, int Flags, int* OutFlags)
{
    PageFile* P = Of(F);
    std::memset(P, 0, sizeof(PageFile));
    P->Real = reinterpret_cast<sqlite3_file*>(P + 1);
    P->MainDb = (Flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int Rc = RealVfs->xOpen(RealVfs, Name, P->Real, Flags, OutFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    P->Base.pMethods = P->Real->pMethods ? &Methods : nullptr;
    return Rc;
}

int Delete(sqlite3_vfs*, const char* Name, int SyncDir)
{
    return RealVfs->xDelete(RealVfs, Name, SyncDir);
}

// SQLite looks for a WAL file beside the database with every lock it takes
// outside a transaction, a system call per statement, so it can read a WAL
// database's newest page 1 from the WAL right away. The engine keeps every
// table in a rollback journal and turns a file found in WAL mode back at its
// open. A file in WAL mode says so in its header (bytes 18 and 19 are 2,
// written in a rollback-journal commit before the WAL holds anything), and
// SQLite opens the WAL as soon as it reads that header with the first page,
// before any other page and before it uses the page it read: a WAL that
// another program started is still found, one read later.
int Access(sqlite3_vfs*, const char* Name, int Flags, int* Out)
{
    constexpr std::string_view Suffix = "-wal";
    if (Flags == SQLITE_ACCESS_EXISTS && Name) {
        const std::string_view N(Name);
        if (N.size() > Suffix.size() && N.substr(N.size() - Suffix.size()) == Suffix) {
            *Out = 0;
            return SQLITE_OK;
        }
    }
    return RealVfs->xAccess(RealVfs, Name, Flags, Out);
}

int FullPathname(sqlite3_vfs*, const char* Name, int Size, char* Out)
{
    return RealVfs->xFullPathname(RealVfs, Name, Size, Out);
}

void* DlOpen(sqlite3_vfs*, const char* Name)
{
    return RealVfs->xDlOpen(RealVfs, Name);
}

void DlError(sqlite3_vfs*, int Size, char* Out)
{
    RealVfs->xDlError(RealVfs, Size, Out);
}

using Symbol = void (*)();
Symbol DlSym(sqlite3_vfs*, void* Handle, const char* Name)
{
    return RealVfs->xDlSym(RealVfs, Handle, Name);
}

void DlClose(sqlite3_vfs*, void* Handle)
{
    RealVfs->xDlClose(RealVfs, Handle);
}

int Randomness(sqlite3_vfs*, int Size, char* Out)
{
    return RealVfs->xRandomness(RealVfs, Size, Out);
}

int Sleep(sqlite3_vfs*, int Microseconds)
{
    return RealVfs->xSleep(RealVfs, Microseconds);
}

int CurrentTime(sqlite3_vfs*, double* Out)
{
    return RealVfs->xCurrentTime(RealVfs, Out);
}

int GetLastError(sqlite3_vfs*, int Size, char* Out)
{
    return RealVfs->xGetLastError ? RealVfs->xGetLastError(RealVfs, Size, Out) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* Out)
{
    return RealVfs->xCurrentTimeInt64(RealVfs, Out);
}

const char* const LayerName = "quorbel-checksums";

void Register()
{
    RealVfs = sqlite3_vfs_find(nullptr);
    Layer = sqlite3_vfs{};
    Layer.iVersion = 2;
    Layer.szOsFile = static_cast<int>(sizeof(PageFile)) + RealVfs->szOsFile;
    Layer.mxPathname = RealVfs->mxPathname;
    Layer.zName = LayerName;
    Layer.xOpen = Open;
    Layer.xDelete = Delete;
    Layer.xAccess = Access;
    Layer.xFullPathname = FullPathname;
    Layer.xDlOpen = DlOpen;
    Layer.xDlError = DlError;
    Layer.xDlSym = DlSym;
    Layer.xDlClose = DlClose;
    Layer.xRandomness = Randomness;
    Layer.xSleep = Sleep;
    Layer.xCurrentTime = CurrentTime;
    Layer.xGetLastError = GetLastError;
    Layer.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&Layer, 0);
}

PageFile* LayerFile(sqlite3* Db, const char* Schema)
{
    sqlite3_file* F = nullptr;
    if (sqlite3_file_control(Db, Schema, SQLITE_FCNTL_FILE_POINTER, &F) != SQLITE_OK || !F || F->pMethods != &Methods)
        return nullptr;
    return Of(F);
}

// The header as the file holds it, read past the layer.
bool ReadHeader(PageFile* P, unsigned char* Header)
{
    return P->Real->pMethods->xRead(P->Real, Header, HeaderBytes, 0) == SQLITE_OK && IsHeader(Header, HeaderBytes);
}

}  // namespace

void SealPage(unsigned char* Page, int PageSize)
{
    Checksum(Page, PageSize, Page + PageSize - ChecksumBytes);
}

bool PageSealed(const unsigned char* Page, int PageSize)
{
    unsigned char Expected[ChecksumBytes];
    Checksum(Page, PageSize, Expected);
    return std::memcmp(Expected, Page + PageSize - ChecksumBytes, ChecksumBytes) == 0;
}

const char* ChecksumVfsName()
{
    static const bool Registered = (Register(), true);
    (void)Registered;
    return LayerName;
}

bool LastSeenCounter(sqlite3* Db, const char* Schema, SeenCounter& Out)
{
    PageFile* P = LayerFile(Db, Schema);
    if (!P || P->CounterSerial == 0)
        return false;
    Out.Counter = P->Counter;
    Out.Serial = P->CounterSerial;
    Out.Locked = P->LockLevel >= SQLITE_LOCK_SHARED;
    return true;
}

bool HasChecksums(sqlite3* Db, const char* Schema)
{
    PageFile* P = LayerFile(Db, Schema);
    unsigned char Header[HeaderBytes];
    return P && ReadHeader(P, Header) && Header[ReservedByteAt] == ChecksumBytes;
}

void RequestChecksums(sqlite3* Db, const char* Schema)
{
    int Reserve = ChecksumBytes;
    sqlite3_file_control(Db, Schema, SQLITE_FCNTL_RESERVE_BYTES, &Reserve);
}

int AddChecksums(sqlite3* Db, const char* Schema)
{
    PageFile* P = LayerFile(Db, Schema);
    if (!P)
        return SQLITE_MISUSE;
    RequestChecksums(Db, Schema);
    // Every page VACUUM writes belongs to the new layout, also one written
    // to make room in the cache before page 1 is; the old pages it reads
    // have no checksums yet.
    P->Converting = true;
    P->Checksummed = true;
    const std::string Sql = std::string("VACUUM \"") + Schema + "\"";
    const int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    P->Converting = false;
    // Converted, or rolled back after a failure.
    unsigned char Header[HeaderBytes];
    if (ReadHeader(P, Header))
        Learn(P, Header);
    return Rc;
}

void TakeLayoutOf(sqlite3* Db, const char* Schema, sqlite3* From, const char* FromSchema)
{
    PageFile* P = LayerFile(Db, Schema);
    PageFile* Source = LayerFile(From, FromSchema);
    unsigned char Header[HeaderBytes];
    if (P && Source && ReadHeader(Source, Header))
        Learn(P, Header);
}

std::vector<uint32_t> PagesFailingChecksum(sqlite3* Db, const char* Schema)
{
    std::vector<uint32_t> Failing;
    PageFile* P = LayerFile(Db, Schema);
    unsigned char Header[HeaderBytes];
    sqlite3_int64 Size = 0;
    if (!P || !ReadHeader(P, Header) || Header[ReservedByteAt] != ChecksumBytes ||
        P->Real->pMethods->xFileSize(P->Real, &Size) != SQLITE_OK)
        return Failing;
    const int PageSize = HeaderPageSize(Header);
    if (!ValidPageSize(PageSize))
        return Failing;
    constexpr int PagesPerRead = 64;
    std::vector<unsigned char> Pages(static_cast<size_t>(PageSize) * PagesPerRead);
    const sqlite3_int64 Count = Size / PageSize;
    for (sqlite3_int64 First = 0; First < Count; First += PagesPerRead) {
        const int N = static_cast<int>(std::min<sqlite3_int64>(PagesPerRead, Count - First));
        if (P->Real->pMethods->xRead(P->Real, Pages.data(), N * PageSize, First * PageSize) != SQLITE_OK)
            break;
        for (int i = 0; i < N; ++i)
            if (!PageSealed(Pages.data() + static_cast<size_t>(i) * PageSize, PageSize))
                Failing.push_back(static_cast<uint32_t>(First + i + 1));
    }
    return Failing;
}

std::vector<uint32_t> PagesFailingChecksum(const unsigned char* File, size_t Size)
{
    std::vector<uint32_t> Failing;
    if (Size < size_t(HeaderBytes) || !IsHeader(File, HeaderBytes) || File[ReservedByteAt] != ChecksumBytes)
        return Failing;
    const int PageSize = HeaderPageSize(File);
    if (!ValidPageSize(PageSize))
        return Failing;
    for (size_t Page = 0; (Page + 1) * size_t(PageSize) <= Size; ++Page)
        if (!PageSealed(File + Page * size_t(PageSize), PageSize))
            Failing.push_back(static_cast<uint32_t>(Page + 1));
    return Failing;
}

}  // namespace EngineSql
