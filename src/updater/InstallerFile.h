#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

// Naming and checking the installer the update window downloads.
namespace InstallerFile {

// The name used when the address's own name is not wanted or cannot be used safely.
inline constexpr QLatin1StringView fallbackName{"MacInstaller.dmg"};

// The name of the folder that receives installer downloads; the spelling is the one the
// updater has always used.
inline constexpr QLatin1StringView downloadFolderName{"Tesslware Downloads"};

// Where installers are downloaded unless told otherwise: "Tesslware Downloads" in the user's
// own cache folder, where no other user can put anything in its way. The download makes it
// private (see PrivateFolder) before it writes there.
QString defaultDownloadLocation();

// The installer's file name: the address's last path segment when `useActualFilename` is set
// and that segment is a plain, visible file name; otherwise fallbackName. A name from the
// network never reaches outside the download folder or hides itself there.
QString fileName(const QString& address, bool useActualFilename);

// Whether `digest` (raw bytes) is the hex digest the feed gives (letter case and surrounding
// blanks ignored).
bool digestMatches(const QByteArray& digest, const QString& hexDigest);

} // namespace InstallerFile
