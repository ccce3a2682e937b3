#pragma once

#include <QString>

// Naming and checking the installer the update window downloads.
namespace InstallerFile {

// The name used when the address's own name is not wanted or cannot be used safely.
inline constexpr QLatin1StringView fallbackName{"MacInstaller.dmg"};

// The installer's file name: the address's last path segment when `useActualFilename` is set
// and that segment is a plain, visible file name; otherwise fallbackName. A name from the
// network never reaches outside the download folder or hides itself there.
QString fileName(const QString& address, bool useActualFilename);

// Whether the file's SHA-256 is the given hex digest (letter case and surrounding blanks
// ignored). A file that cannot be read matches nothing.
bool matchesSha256(const QString& file, const QString& hexDigest);

} // namespace InstallerFile
