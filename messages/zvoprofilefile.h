// Profile files (".zvp"): one profile, kept without a module at hand.
//
// A file has no header and no version: it is the profile record chain
// (zvoprofilecodec.h) exactly as it goes to the module, L bytes (L may be 0),
// followed by the CRC-32 of those L bytes, 32 bits big-endian. The CRC is the
// link's (serial_crc32: reflected, polynomial 0xEDB88320) started from
// 0x30082013, so a file without records is the 4 bytes 30 08 20 13.
//
// Files are written through QSaveFile: a write that fails half-way (disk
// full, unwritable folder) leaves an existing file as it was. A file is read
// whole up to the largest size a write can give (kMaxProfileFileSize); a
// bigger one, one shorter than its checksum, one whose checksum does not
// match, or one whose records do not form a chain (zvoCheckProfileChain: a
// right checksum over foreign bytes proves nothing) is refused and nothing
// of it is used. Only regular files are read: a FIFO or a device is refused
// without waiting for it.
//
// Qt Core only; the views map the results to their messages.
#ifndef ZVO_PROFILEFILE_H
#define ZVO_PROFILEFILE_H

#include "zvoprofilecodec.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Start value of a profile file's CRC-32.
constexpr quint32 kProfileFileCrcSeed = 0x30082013u;
// Bytes of the checksum at the end of a file.
constexpr int kProfileFileCrcSize = 4;
// Largest file: the largest chain plus its checksum.
constexpr int kMaxProfileFileSize = kMaxProfileChain + kProfileFileCrcSize;

struct zvoProfileFileStatus {
    enum Code {
        Ok,
        // The file system's errors; `errorString` holds its text.
        OpenFailed,        // the file (or, when writing, its temporary file) could not be opened
        WriteFailed,       // writing or committing failed; an existing file is unchanged
        ReadFailed,        // reading failed after the open
        // The profile cannot be written; nothing was written.
        ChainTooLong,      // a chain above kMaxProfileChain bytes
        // Files that are not profile files (damaged, cut short, foreign).
        TooShort,          // fewer bytes than the checksum
        TooLong,           // more than kMaxProfileFileSize bytes
        ChecksumMismatch,  // the last 4 bytes are not the CRC of the bytes before them
        InvalidChain,      // the checksum matches, the records do not form a profile
        NotRegularFile,    // a FIFO, a device or a socket: not opened, not read
    };

    Code code = Ok;
    // Why, in words: the file system's text for OpenFailed, WriteFailed and
    // ReadFailed, a description of ours for the other faults; empty for Ok.
    QString errorString;

    bool ok() const { return code == Ok; }
    // Open, read and write failures: the file system is at fault, not the
    // file's content (the view shows errorString with the file name).
    bool isFileSystemError() const
    {
        return code == OpenFailed || code == WriteFailed || code == ReadFailed;
    }
    // The file was read but is not a valid profile file.
    bool isInvalidFile() const
    {
        return code == TooShort || code == TooLong || code == ChecksumMismatch || code == InvalidChain
               || code == NotRegularFile;
    }
};

// The CRC-32 of a profile file over `data` (the chain).
quint32 zvoProfileFileCrc(const QByteArray &data);

// The bytes of a file holding `chain`: the chain, then its CRC big-endian.
// The chain is taken as it is (see zvoWriteProfileFile for the size limit).
QByteArray zvoProfileFileBytes(const QByteArray &chain);

// Checks the bytes of a whole file: TooLong above kMaxProfileFileSize bytes,
// TooShort below 4, ChecksumMismatch when the CRC differs, InvalidChain when
// the bytes before the checksum are neither empty (a profile without points)
// nor a chain that zvoCheckProfileChain takes (every record of a known type,
// each type once, lengths within the data, linked by byte 1, nothing left
// over). On Ok, `chain` (when given) receives the bytes before the checksum;
// otherwise it is left alone.
zvoProfileFileStatus zvoCheckProfileFileBytes(const QByteArray &file, QByteArray *chain);

// Writes `chain` into the file `path`, replacing the file only once all of
// it is written. A chain above kMaxProfileChain bytes is refused
// (ChainTooLong) because no read would take its file.
zvoProfileFileStatus zvoWriteProfileFile(const QString &path, const QByteArray &chain);
// The same for a profile: its chain (zvoBuildProfileChain), then the file.
zvoProfileFileStatus zvoWriteProfileFile(const QString &path, const zvoProfile &profile);

// Reads the file `path` (at most kMaxProfileFileSize + 1 bytes are read, to
// see whether it is too long) and checks it like zvoCheckProfileFileBytes.
// Anything but a regular file is NotRegularFile, and never waited for; a
// folder or a missing file is OpenFailed.
// On Ok, `chain` receives the chain; otherwise it is left alone.
zvoProfileFileStatus zvoReadProfileFile(const QString &path, QByteArray *chain);
// The same, the chain read into `profile` (zvoParseProfileChain: maps
// missing from the file take their defaults). `profile` is changed only on Ok.
zvoProfileFileStatus zvoReadProfileFile(const QString &path, zvoProfile *profile);

// The name a save-dialog answer is written to: its extension (from the last
// '.' of the file name on) is replaced by ".zvp", a name without one gets
// ".zvp" appended. Only the last part of the path counts, so a '.' in a
// folder name is left alone. "profile.backup.dat" -> "profile.backup.zvp",
// "profile" -> "profile.zvp".
QString zvoProfileFileName(const QString &answer);

#endif
