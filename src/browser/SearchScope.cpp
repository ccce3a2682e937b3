/*
 * Stores the scope as the word "all" or "this" under SettingKey, and reads it back through the
 * settings store.
 */
#include "SearchScope.h"

#include "TesselSettings.h"

namespace {

const QString allText = QStringLiteral("all");
const QString thisText = QStringLiteral("this");

} // namespace

namespace SearchScope {

Scope load(TesselSettings& settings) {
    // A missing key defaults to "this". Any stored text other than "all", in any letter case, also
    // reads as this release.
    const QString stored = settings.Lookup(QString::fromLatin1(SettingKey), thisText).toString();
    return stored.compare(allText, Qt::CaseInsensitive) == 0 ? Scope::AllReleases
                                                             : Scope::ThisRelease;
}

void save(TesselSettings& settings, Scope scope) {
    // Writes the words in lowercase, which load reads back without regard to case.
    settings.setValue(QString::fromLatin1(SettingKey),
                      scope == Scope::AllReleases ? allText : thisText);
}

} // namespace SearchScope
