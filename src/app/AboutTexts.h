#pragma once

#include <QString>

// What the About window says. Kept apart from the window so each text is checked on its own.
namespace AboutTexts {

// Three lines: the version numbers, the build date and the version of Qt the program runs on.
QString versionText(const QString& qtVersion);
// The copyright line; its year range ends with `currentYear`.
QString copyrightLine(int currentYear);
// The licences of the two web libraries every documentation page carries.
QString licenceNotice();

} // namespace AboutTexts
