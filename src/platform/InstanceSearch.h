#pragma once

#include <QString>

#include <variant>

// A search that an editor asks Lorebook to show: `lorebook --search TERMS [--release NAME]`, or
// the address lorebook:search?q=TERMS[&release=NAME] that the desktop hands to the program.
// Both come from outside, so what they may hold is checked here, in one place, by the start
// that reads them and again by the running instance that receives them.
struct InstanceSearch {
    QString terms;
    // The local release to search, by its name (the release file's name without ".sqlite");
    // empty for the browser window used last.
    QString release;

    friend bool operator==(const InstanceSearch&, const InstanceSearch&) = default;
};

namespace InstanceSearchRules {

// Far more than anyone types into the search field, far less than could slow a search down.
inline constexpr qsizetype maximumTermsLength = 512;
// A file name's usual limit.
inline constexpr qsizetype maximumReleaseLength = 255;
// An address is read only up to this length.
inline constexpr qsizetype maximumAddressLength = 4096;

// Why the search cannot be shown, or empty when it can. The terms need a visible character; a
// release name, when there is one, only ever chooses among the local releases, so it is a plain
// name: no folder separator, no leading dot (".", "..", the program's hidden partial files),
// no control character, no invisible mark (a direction override, a zero-width space).
QString problem(const InstanceSearch& search);

// Whether a command-line argument is an address of this program rather than a file.
bool isAddress(const QString& argument);

// The search an address asks for, or why the address is refused.
std::variant<InstanceSearch, QString> fromAddress(const QString& address);

} // namespace InstanceSearchRules
